/*
 * Holds the POSIX pieces the platforms share. monotonic_now is the clock that deadlines are given
 * in. PosixWait owns a signalfd for SIGTERM and SIGINT and a timerfd, and polls them together with
 * the display connection, turning signals into close requests. Descriptor closes without
 * disturbing errno, so a call_failed made afterwards still names the reason.
 */
#include "view/posix_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "view/tell_user.h"

void prepare_process() {
    prctl(PR_SET_TIMERSLACK, 1UL);
    signal(SIGPIPE, SIG_IGN);
}

Micros monotonic_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // E.g. 3 s and 250000999 ns give 3250000 µs; the part below a microsecond is dropped.
    return static_cast<Micros>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void write_stderr(const char* text) {
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void lost_the_display() {
    write_stderr("quilmorant: lost the connection to the display\n");
    _exit(1);
}

// _exit skips destructors, atexit handlers and stdio flushing.
void PosixPlatform::end_process() { _exit(0); }

FatalError call_failed(const std::string& call) { return FatalError(call + " failed: " + std::strerror(errno)); }

Descriptor::~Descriptor() {
    const int error = errno;
    if (fd_ >= 0) close(fd_);
    errno = error;
}

namespace {

// SIGTERM and SIGINT blocked, and a descriptor to read them from.
int close_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Blocked before the signalfd is made, so a signal arriving between the two stays pending for
    // the descriptor instead of ending the process.
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) throw call_failed("sigprocmask");
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) throw call_failed("signalfd");
    return fd;
}

int deadline_timer() {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) throw call_failed("timerfd_create");
    return fd;
}

}  // namespace

PosixWait::PosixWait(EventQueue& queue) : queue_(queue), signals_(close_signals()), timer_(deadline_timer()) {}

bool PosixWait::wait(int connection, Micros deadline) {
    const bool sleep = deadline > monotonic_now();
    if (sleep) {
        // An absolute deadline: it wakes within the timer slack.
        itimerspec at{};
        // The deadline converts back exactly: 3250000 µs is {3 s, 250000000 ns} on the same
        // monotonic clock.
        at.it_value = {static_cast<time_t>(deadline / 1'000'000), static_cast<long>(deadline % 1'000'000) * 1000};
        if (timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME, &at, nullptr) != 0) throw call_failed("timerfd_settime");
    }
    pollfd fds[3] = {{connection, POLLIN, 0}, {signals_.get(), POLLIN, 0}, {timer_.get(), POLLIN, 0}};
    const timespec look{0, 0};
    // While sleeping, all three are polled with no time-out and the timer ends the wait; past the
    // deadline the timer is not armed, so only the connection and the signals are checked, without
    // blocking.
    if (ppoll(fds, sleep ? 3 : 2, sleep ? nullptr : &look, nullptr) < 0) {
        if (errno == EINTR) return false;
        throw call_failed("ppoll on the display connection");
    }
    if (fds[2].revents != 0) {
        std::uint64_t expirations = 0;
        // Reading the expiration count clears its readiness, so the next poll does not end at
        // once.
        const ssize_t ignored = read(timer_.get(), &expirations, sizeof expirations);
        (void)ignored;
    }
    if (fds[1].revents != 0) read_signals();
    return fds[0].revents != 0;
}

void PosixWait::read_signals() {
    signalfd_siginfo info;
    while (read(signals_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        queue_.post({WindowEvent::Kind::close_request});
}

void tell_user(UserStream stream, const std::string& text) {
    std::fputs(text.c_str(), stream == UserStream::out ? stdout : stderr);
}

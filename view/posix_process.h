#pragma once
// What the platforms on a POSIX system share: the process's set-up, the
// clock, messages that must get out however the program is ending, and the
// one wait between the main loop's steps, on the display's connection, the
// close signals and a timer.

#include <string>
#include <utility>

#include "core/event_queue.h"
#include "core/fatal_error.h"
#include "core/platform.h"
#include "view/desktop_host.h"

// Once, as a platform opens: timer slack of 1 ns, so that waits end within
// microseconds of their deadline; SIGPIPE ignored, so that a write to a
// display server that has gone reaches the platform's own error handling
// instead of ending the process silently.
void prepare_process();

// The monotonic clock in microseconds (CLOCK_MONOTONIC).
Micros monotonic_now();

// Writes `text` to stderr with one write(2): safe where stdio is not, in an
// I/O error handler that is about to _exit.
void write_stderr(const char* text);

// The display server has gone: says so on stderr and ends with status 1.
[[noreturn]] void lost_the_display();

// A system call's failure, for a FatalError: "CALL failed: " and errno's
// reason.
FatalError call_failed(const std::string& call);

// A descriptor the program opened, closed when its owner goes. The close
// keeps errno, so that a failure's message still gives the reason of the
// call that failed before it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The wait between steps. SIGTERM and SIGINT are blocked and read from a
// descriptor instead of interrupting whatever runs; each becomes a close
// request in the queue. The deadline is a timer of its own, since a poll's
// time-out may run late by a millisecond a second.
class PosixWait {
public:
    // Throws FatalError naming the call that failed.
    explicit PosixWait(EventQueue& queue);
    PosixWait(const PosixWait&) = delete;
    PosixWait& operator=(const PosixWait&) = delete;

    // Sleeps until `connection` has something to read, a close signal
    // arrives or `deadline` passes, whichever is first; a deadline already
    // past only looks. Posts the close signals; returns whether the
    // connection is readable.
    bool wait(int connection, Micros deadline);

    // Posts a close request for each close signal that has arrived; never
    // blocks.
    void read_signals();

private:
    EventQueue& queue_;
    Descriptor signals_;
    Descriptor timer_;
};

// What every platform on a POSIX host does alike: its clock is
// monotonic_now(), and its end is at once, with status 0, the display
// server freeing the window as the connection closes.
class PosixPlatform : public DesktopPlatform {
public:
    Micros now() override { return monotonic_now(); }
    [[noreturn]] void end_process() override;
};

// Watches one program's window on an X server, for the whole-program figures.
//
//   window_probe --name PREFIX --first A.rec --second B.rec [--at X,Y]
//                [--pointer X,Y [--drive]] [--counters FILE] [--server-pid PID]
//                [--busy-server] [--seconds S] -- COMMAND ARGS...
//
// Starts COMMAND and reports, in one key=value line: when its window (the
// first top-level whose name starts with PREFIX) appeared, when the picture
// of record A and then of record B was on screen at (X, Y) of the window
// (milliseconds from the exec; when A was replaced before it was seen, its
// time is B's), and the shared libraries it has mapped then. It then sets the
// pace as a user would: the pointer moved to POINTER (window pixels); with
// --drive also a click there, a move one pixel down (mouse-drive mode's
// pace) and a typed '+' (running on at that pace). With --busy-server a
// second client grabs the whole screen from the server over and over while
// the span is measured. Over a span of about S seconds it reports the
// processor time the program and the server (PID) used, how many images the
// program put on screen and when (PutImage, ShmPutImage, CopyArea and
// ClearArea requests, seen by the server's RECORD extension with the server's
// millisecond clock), the loop's own tick and present counts read from the
// program's counter file FILE, and the program's peak resident memory. The
// program is killed at the end. With S = 0 it is killed once the two
// pictures have shown, and the report ends with the libraries.
//
// With a counter file the span runs from one change of the tick count to
// another, each timed within a millisecond, so that a pace of one tick a
// second is measured to well under a tenth of a percent in a few seconds.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/record_file.h"
#include "view/counter_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "window_probe: %s\n", why.c_str());
    std::exit(1);
}

RecordFile load(const char* path) {
    RecordFile record;
    if (std::string wrong = read_record_file(path, record); !wrong.empty()) die(wrong);
    return record;
}

Window find_window(Display* d, Window parent, const std::string& prefix) {
    Window root_return, parent_return, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name != nullptr) {
            if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) {
                XWindowAttributes a;
                if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) found = children[i];
            }
            XFree(name);
        }
        if (found == 0) found = find_window(d, children[i], prefix);
    }
    if (children) XFree(children);
    return found;
}

int error_ignored(Display*, XErrorEvent*) { return 0; }

bool shows(Display* d, Window w, int x, int y, const Picture& p) {
    XImage* image = XGetImage(d, w, x, y, 149, 350, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool same = true;
    for (int py = 0; py < 350 && same; ++py)
        for (int px = 0; px < 149 && same; ++px)
            same = ((XGetPixel(image, px, py) & 0xFFFFFF) == 0xFFFFFF) == p.is_white(px, py);
    XDestroyImage(image);
    return same;
}

// Time on a processor, all threads, from the scheduler's nanosecond counts
// (the clock ticks of /proc/PID/stat are too coarse for an idle player).
double cpu_seconds(pid_t pid) {
    double ns = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double on_cpu = 0;
        if (schedstat >> on_cpu) ns += on_cpu;
    }
    return ns * 1e-9;
}

long peak_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The file names of the shared objects in the process's address space, the
// dynamic loader included, comma-separated.
std::string mapped_libraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> names;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string name = std::filesystem::path(line.substr(slash)).filename().string();
        if (name.find(".so") != std::string::npos) names.insert(name);
    }
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
    return list;
}

void sleep_for_us(long us) {
    const timespec ts{us / 1'000'000, (us % 1'000'000) * 1000};
    nanosleep(&ts, nullptr);
}

// Image requests seen in the span: when each reached the server (its clock,
// milliseconds), while `counting` is set.
bool counting = false;
std::vector<unsigned long> image_times;
void count_request(XPointer, XRecordInterceptData* data) {
    if (data->category == XRecordFromClient && counting) image_times.push_back(data->server_time);
    XRecordFreeData(data);
}

// The program's loop counters, as it keeps them in its counter file
// (view/counter_file.h): ticks, then presents.
struct Counts {
    double at_ms = 0;      // when the tick count changed, from the probe's start
    double within_ms = 0;  // how far at_ms may be off either way
    std::uint64_t ticks = 0;
    std::uint64_t presents = 0;
};

class CounterFile {
public:
    explicit CounterFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) die("cannot open the counter file " + path);
        struct stat file {};
        if (fstat(fd, &file) != 0 || file.st_size != static_cast<off_t>(counter_file::size))
            die("the counter file " + path + " is not " + std::to_string(counter_file::size) + " bytes long");
        void* mapping = mmap(nullptr, counter_file::size, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (mapping == MAP_FAILED) die("cannot map the counter file " + path);
        bytes_ = static_cast<const char*>(mapping);
        if (std::string_view(bytes_, counter_file::header_size) != counter_file::header)
            die("the counter file " + path + " does not start with its header");
    }
    std::uint64_t ticks() const { return word_at(counter_file::ticks_at); }
    std::uint64_t presents() const { return word_at(counter_file::presents_at); }

    // Polls each millisecond until the tick count changes, then until the
    // batch of ticks that changed it is complete; the change is timed at the
    // middle of the last poll before it and the first after. `between` runs
    // at each poll.
    template <typename Between>
    Counts next_change(Clock::time_point t0, double give_up_ms, Between between) const {
        const std::uint64_t before = ticks();
        double polled_ms = ms_since(t0);
        for (;;) {
            sleep_for_us(1000);
            between();
            const double now_ms = ms_since(t0);
            if (ticks() != before) {
                std::uint64_t seen = ticks();
                for (;;) {
                    sleep_for_us(100);
                    const std::uint64_t again = ticks();
                    if (again == seen) break;
                    seen = again;
                }
                return {(polled_ms + now_ms) / 2, (now_ms - polled_ms) / 2, seen, presents()};
            }
            polled_ms = now_ms;
            if (now_ms > give_up_ms) die("the tick count stopped changing");
        }
    }

private:
    // Read anew each time: the program writes them while the probe polls.
    std::uint64_t word_at(std::size_t offset) const {
        return *reinterpret_cast<const volatile std::uint64_t*>(bytes_ + offset);
    }

    const char* bytes_ = nullptr;
};

// A second client that keeps the server busy: it grabs the whole screen over
// and over until it is killed.
pid_t start_screen_grabber() {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) _exit(1);
    const Window root = DefaultRootWindow(d);
    const auto width = static_cast<unsigned>(DisplayWidth(d, 0)), height = static_cast<unsigned>(DisplayHeight(d, 0));
    for (;;) {
        if (XImage* image = XGetImage(d, root, 0, 0, width, height, AllPlanes, ZPixmap)) XDestroyImage(image);
    }
}

void point(Display* d, Window w, int x, int y) {
    XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
    XSync(d, False);
}

}  // namespace

int main(int argc, char** argv) {
    std::string prefix, counter_path;
    const char *first = nullptr, *second = nullptr;
    int at_x = 0, at_y = 0, pointer_x = -1, pointer_y = -1;
    pid_t server = 0;
    bool drive = false, busy = false;
    double seconds = 10;
    int command = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            command = i + 1;
            break;
        }
        if (a == "--drive") {
            drive = true;
            continue;
        }
        if (a == "--busy-server") {
            busy = true;
            continue;
        }
        if (i + 1 >= argc) die("missing value for " + a);
        const char* v = argv[++i];
        if (a == "--name")
            prefix = v;
        else if (a == "--first")
            first = v;
        else if (a == "--second")
            second = v;
        else if (a == "--at")
            std::sscanf(v, "%d,%d", &at_x, &at_y);
        else if (a == "--pointer")
            std::sscanf(v, "%d,%d", &pointer_x, &pointer_y);
        else if (a == "--counters")
            counter_path = v;
        else if (a == "--server-pid")
            server = std::stoi(v);
        else if (a == "--seconds")
            seconds = std::stod(v);
        else
            die("unknown option " + a);
    }
    if (command == 0 || command >= argc || prefix.empty() || !first || !second) die("usage: see the source");
    if (drive && pointer_x < 0) die("--drive needs --pointer");
    const RecordFile record_a = load(first), record_b = load(second);
    const Picture &picture_a = record_a.picture, &picture_b = record_b.picture;
    prctl(PR_SET_TIMERSLACK, 1UL);  // the polls that time the counters' changes

    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) die("cannot open the display");
    XSetErrorHandler(error_ignored);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, DisplayWidth(d, 0) - 1, DisplayHeight(d, 0) - 1);
    XSync(d, False);

    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[command], argv + command);
        _exit(127);
    }
    pid_t grabber = 0;
    auto give_up = [&](const char* why) {
        kill(pid, SIGKILL);
        if (grabber != 0) kill(grabber, SIGKILL);
        die(why);
    };
    Window w = 0;
    while ((w = find_window(d, DefaultRootWindow(d), prefix)) == 0)
        if (ms_since(t0) > 10000) give_up("no window appeared");
    const double window_ms = ms_since(t0);
    // A first picture that is replaced within a few milliseconds may come and
    // go between two looks; then the second one's time bounds it from above.
    bool second_seen = false;
    while (!shows(d, w, at_x, at_y, picture_a) && !(second_seen = shows(d, w, at_x, at_y, picture_b)))
        if (ms_since(t0) > 10000) give_up("the first picture never showed");
    const double first_ms = ms_since(t0);
    while (!second_seen && !shows(d, w, at_x, at_y, picture_b))
        if (ms_since(t0) > 15000) give_up("the second picture never showed");
    const double second_ms = second_seen ? first_ms : ms_since(t0);
    const std::string libraries = mapped_libraries(pid);
    if (seconds <= 0) {
        const long peak = peak_kib(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::printf("window_ms=%.1f first_ms=%.1f second_ms=%.1f peak_kib=%ld libraries=%s\n", window_ms, first_ms,
                    second_ms, peak, libraries.c_str());
        return 0;
    }

    if (pointer_x >= 0) point(d, w, pointer_x, pointer_y);
    if (drive) {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        point(d, w, pointer_x, pointer_y + 1);
        const KeyCode plus = XKeysymToKeycode(d, XK_KP_Add);
        if (plus == 0) give_up("the server's keymap has no keypad +");
        XTestFakeKeyEvent(d, plus, True, CurrentTime);
        XTestFakeKeyEvent(d, plus, False, CurrentTime);
        XSync(d, False);
    }
    if (busy) grabber = start_screen_grabber();

    // Count the program's image requests over the measured span.
    Display* record_display = XOpenDisplay(nullptr);
    int major = 0, event = 0, error = 0;
    XRecordRange* ranges[3] = {XRecordAllocRange(), XRecordAllocRange(), XRecordAllocRange()};
    ranges[0]->core_requests = XRecordRange8{X_ClearArea, X_CopyArea};
    ranges[1]->core_requests = XRecordRange8{X_PutImage, X_PutImage};
    int range_count = 2;
    if (XQueryExtension(d, "MIT-SHM", &major, &event, &error)) {
        const auto opcode = static_cast<unsigned char>(major);
        ranges[2]->ext_requests.ext_major = XRecordRange8{opcode, opcode};
        ranges[2]->ext_requests.ext_minor = XRecordRange16{3, 3};  // ShmPutImage
        range_count = 3;
    }
    XRecordClientSpec client = w;
    XRecordContext context = XRecordCreateContext(d, XRecordFromServerTime, &client, 1, ranges, range_count);
    XSync(d, False);
    if (context == 0 || !XRecordEnableContextAsync(record_display, context, count_request, nullptr))
        give_up("the X server's RECORD extension is not available");
    auto take_requests = [&] { XRecordProcessReplies(record_display); };

    // Let the new pace and the busy server settle before the span starts.
    for (const auto settle = Clock::now(); ms_since(settle) < 500;) {
        take_requests();
        sleep_for_us(1000);
    }

    const CounterFile* counters = nullptr;
    if (!counter_path.empty()) counters = new CounterFile(counter_path);
    constexpr double longest_pause_ms = 2000;
    // With a counter file: every change of the tick count in the span, the
    // first and the last on its bounds.
    std::vector<Counts> changes;
    auto next_change = [&] { return counters->next_change(t0, ms_since(t0) + longest_pause_ms, take_requests); };
    const Counts start = counters != nullptr ? next_change() : Counts{ms_since(t0), 0, 0, 0};
    changes.push_back(start);
    const double cpu_before = cpu_seconds(pid), server_before = server != 0 ? cpu_seconds(server) : 0;
    counting = true;
    while (ms_since(t0) < start.at_ms + seconds * 1000) {
        if (counters != nullptr) {
            changes.push_back(next_change());
        } else {
            take_requests();
            sleep_for_us(1000);
        }
    }
    const Counts end = counters != nullptr ? changes.back() : Counts{ms_since(t0), 0, 0, 0};
    take_requests();
    counting = false;
    const double cpu = cpu_seconds(pid) - cpu_before;
    const double server_cpu = server != 0 ? cpu_seconds(server) - server_before : 0;
    const double span_s = (end.at_ms - start.at_ms) / 1000;
    const long peak = peak_kib(pid);
    if (grabber != 0) {
        kill(grabber, SIGKILL);
        waitpid(grabber, nullptr, 0);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XRecordDisableContext(d, context);
    XSync(d, False);

    // The pace as the screen shows it: intervals between the first and the
    // last image of the span, and the one furthest from their mean.
    double screen_per_s = NAN, screen_spread_ms = NAN;
    if (image_times.size() >= 2) {
        const double mean_ms =
            static_cast<double>(image_times.back() - image_times.front()) / static_cast<double>(image_times.size() - 1);
        screen_per_s = 1000 / mean_ms;
        screen_spread_ms = 0;
        for (std::size_t i = 1; i < image_times.size(); ++i)
            screen_spread_ms = std::max(screen_spread_ms,
                                        std::abs(static_cast<double>(image_times[i] - image_times[i - 1]) - mean_ms));
    }
    // The tick rate: the least-squares slope of the count against the time
    // of its changes. Where ticks run in batches, one a refresh, a count
    // stands for the ticks due by a moment somewhere in a tick's length;
    // over hundreds of changes that averages out, where two ends would not.
    // A change timed loosely, the probe itself kept from running on a busy
    // machine, is left out.
    std::vector<Counts> timed;
    for (const Counts& c : changes)
        if (c.within_ms <= 1.5) timed.push_back(c);
    if (timed.size() < 2) timed = changes;
    double ticks_per_s = NAN;
    if (timed.size() >= 2) {
        const auto n = static_cast<double>(timed.size());
        double mean_t = 0, mean_c = 0;
        for (const Counts& c : timed) {
            mean_t += c.at_ms / n;
            mean_c += static_cast<double>(c.ticks - start.ticks) / n;
        }
        double tt = 0, tc = 0;
        for (const Counts& c : timed) {
            tt += (c.at_ms - mean_t) * (c.at_ms - mean_t);
            tc += (c.at_ms - mean_t) * (static_cast<double>(c.ticks - start.ticks) - mean_c);
        }
        ticks_per_s = 1000 * tc / tt;
    }
    std::printf(
        "window_ms=%.1f first_ms=%.1f second_ms=%.1f cpu_s=%.5f server_cpu_s=%.5f seconds=%.4f images=%zu "
        "screen_per_s=%.5f screen_spread_ms=%.1f ticks=%llu presents=%llu ticks_per_s=%.4f changes=%zu timed=%zu "
        "peak_kib=%ld "
        "libraries=%s\n",
        window_ms, first_ms, second_ms, cpu, server_cpu, span_s, image_times.size(), screen_per_s, screen_spread_ms,
        static_cast<unsigned long long>(end.ticks - start.ticks),
        static_cast<unsigned long long>(end.presents - start.presents), ticks_per_s, changes.size(), timed.size(), peak,
        libraries.c_str());
    return 0;
}

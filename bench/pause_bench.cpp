// How late the platform wakes from a sleep, and what sleeping costs, on the
// real platform, the one the program would open (Wayland at WAYLAND_DISPLAY,
// else X11 at DISPLAY). Needs a display (the scripts start their own).
//
// The main loop keeps its pace on a schedule, so a late wake does not slow
// it (tools/run-whole-program-bench.sh measures the pace); it delays the
// ticks run then, and the picture they show. For each delay count this runs
// sleeps of floor(k) + 1 microseconds back to back and prints how far past
// its deadline each one woke, and the processor time used per second of
// sleeping. Last, the peak resident memory of a process that has opened the
// window and decoded all 54 frames, as the program does.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/pause.h"
#include "frames/image_holders.h"
#include "frames/stored_records.h"
#include "view/open_platform.h"

namespace {

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace

int main() {
    ImageHolders holders(stored_records());
    EventQueue queue;
    const std::unique_ptr<DesktopPlatform> opened = open_platform({1}, queue);
    DesktopPlatform& platform = *opened;
    for (int holder = 1; holder <= 54; ++holder) {
        platform.present(holders.picture(holder));
        platform.read_input();
        queue.take();
    }
    const long resident_kib = peak_resident_kib();

    struct Row {
        float k;
        int repeats;
    };
    const Row rows[] = {{0, 20000}, {100, 5000}, {14100, 200}, {80000, 40}, {1000000, 4}};
    std::printf("%10s %8s %12s %12s %12s %12s %12s\n", "k", "sleeps", "nominal_us", "late_median", "late_99%",
                "late_max", "cpu_per_s");
    for (const Row& row : rows) {
        const Micros nominal = pause_length(row.k);
        std::vector<double> late;
        const double cpu_before = cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < row.repeats; ++i) {
            const Micros deadline = platform.now() + nominal;
            for (platform.wait_for_input(deadline); !queue.empty(); platform.wait_for_input(deadline)) queue.take();
            late.push_back(static_cast<double>(platform.now() - deadline));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu_share = (cpu_seconds() - cpu_before) / wall;
        std::sort(late.begin(), late.end());
        std::printf("%10.0f %8d %12lld %12.0f %12.0f %12.0f %11.3f%%\n", static_cast<double>(row.k), row.repeats,
                    static_cast<long long>(nominal), late[late.size() / 2], late[late.size() * 99 / 100], late.back(),
                    100 * cpu_share);
    }
    std::printf("peak resident memory after start-up: %.1f MiB\n", static_cast<double>(resident_kib) / 1024);
    return 0;
}

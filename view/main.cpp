// The entry point: reads the command line, opens the window and runs the
// program on it until the exit sequence ends the process.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/event_queue.h"
#include "core/fatal_error.h"
#include "core/main_loop.h"
#include "frames/image_holders.h"
#include "frames/stored_records.h"
#include "view/command_line.h"
#include "view/desktop_host.h"
#include "view/form1.h"
#include "view/open_platform.h"

namespace {

// QUILMORANT_COUNTERS=FILE: the main loop counts its ticks and presents in
// FILE, mapped shared, so that a benchmark can read them while the program
// runs without stopping it. Unset: null, and the form counts in its own.
// The file holds the ticks, then the presents, each a 64-bit count in the
// machine's byte order.
static_assert(sizeof(LoopCounters) == 16 && offsetof(LoopCounters, presents) == 8);

LoopCounters* shared_loop_counters() {
    const char* path = std::getenv("QUILMORANT_COUNTERS");
    if (path == nullptr) return nullptr;
    const auto failed = [path](const char* call, int error) {
        return FatalError(std::string(call) + " on the counter file \"" + path + "\" failed: " + std::strerror(error));
    };
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw failed("open", errno);
    if (ftruncate(fd, sizeof(LoopCounters)) != 0) {
        const int error = errno;
        close(fd);
        throw failed("ftruncate", error);
    }
    void* mapping = mmap(nullptr, sizeof(LoopCounters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int error = errno;
    close(fd);  // the mapping keeps the file open
    if (mapping == MAP_FAILED) throw failed("mmap", error);
    return new (mapping) LoopCounters{};
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine command = read_command_line({argv + 1, argv + argc});
    if (command.action == CommandLine::Action::print_and_succeed) {
        std::fputs(command.text.c_str(), stdout);
        return 0;
    }
    if (command.action == CommandLine::Action::fail_with_usage) {
        std::fputs(command.text.c_str(), stderr);
        return 2;
    }
    try {
        LoopCounters* const counters = shared_loop_counters();
        ImageHolders holders(stored_records());
        EventQueue queue;
        const std::unique_ptr<DesktopPlatform> platform = open_platform({command.scale}, queue);
        Form1 form(*platform, queue, holders, counters);
        run_on_desktop(*platform, form);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quilmorant: %s\n", e.what());
        return 1;
    }
}

// The entry point: reads the command line, opens the window and runs the
// program on it until the exit sequence ends the process.

#include <cstdio>
#include <memory>

#include "core/event_queue.h"
#include "core/fatal_error.h"
#include "core/main_loop.h"
#include "frames/image_holders.h"
#include "frames/stored_records.h"
#include "view/command_line.h"
#include "view/counter_file.h"
#include "view/desktop_host.h"
#include "view/form1.h"
#include "view/open_platform.h"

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

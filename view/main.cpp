// The entry point: reads the command line, opens the window and runs the
// program on it until the exit sequence ends the process.

#include <memory>
#include <string>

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
#include "view/tell_user.h"

int main(int argc, char** argv) {
    // argv[0], the program's name, is left out of what read_command_line sees.
    const CommandLine command = read_command_line({argv + 1, argv + argc});
    if (command.action == CommandLine::Action::print_and_succeed) {
        tell_user(UserStream::out, command.text);
        return 0;
    }
    // A usage error exits with status 2, apart from status 1 for a failure after the command line
    // was read.
    if (command.action == CommandLine::Action::fail_with_usage) {
        tell_user(UserStream::error, command.text);
        return 2;
    }
    try {
        // Made in dependency order: the form keeps references to the platform, queue and holders,
        // so each is made before it and outlives it.
        LoopCounters* const counters = shared_loop_counters();
        ImageHolders holders(stored_records());
        EventQueue queue;
        const std::unique_ptr<DesktopPlatform> platform = open_platform({command.scale}, queue);
        Form1 form(*platform, queue, holders, counters);
        run_on_desktop(*platform, form);
    } catch (const std::exception& e) {
        tell_user(UserStream::error, std::string("quilmorant: ") + e.what() + "\n");
        return 1;
    }
}

#pragma once
// The command line: nothing, --scale N, --help or --version. Anything else
// is an error.

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { animate, print_and_succeed, fail_with_usage };
    Action action;
    std::string text;  // what to print: on stdout to succeed, on stderr to fail
    int scale = 0;     // --scale N, 1..8; 0 when not given (the desktop's own)
};

CommandLine read_command_line(const std::vector<std::string>& arguments);

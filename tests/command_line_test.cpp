// What the command line asks for, and the one-line errors for what it
// cannot take.

#include "view/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Each case gives the arguments, the expected action and scale, and a fragment of the printed
// text. A scale of 0 is expected for --help, --version and every failure, and also with no
// arguments at all.
TEST(CommandLine, WhatEachLineAsksFor) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        int scale;
        std::string says;  // a part of what it prints
    };
    const Case cases[] = {
        {{}, Action::animate, 0, ""},
        {{"--scale", "2"}, Action::animate, 2, ""},
        {{"--scale=8"}, Action::animate, 8, ""},
        {{"--scale", "1"}, Action::animate, 1, ""},
        {{"--help"}, Action::print_and_succeed, 0, "--scale N"},
        {{"--version"}, Action::print_and_succeed, 0, "quilmorant "},
        {{"--scale"}, Action::fail_with_usage, 0, "--scale needs a whole number 1..8"},
        {{"--scale", "0"}, Action::fail_with_usage, 0, "not '0'"},
        {{"--scale", "9"}, Action::fail_with_usage, 0, "not '9'"},
        {{"--scale", "-1"}, Action::fail_with_usage, 0, "not '-1'"},
        {{"--scale", "1.5"}, Action::fail_with_usage, 0, "not '1.5'"},
        {{"--scale", "2x"}, Action::fail_with_usage, 0, "not '2x'"},
        {{"--scale", ""}, Action::fail_with_usage, 0, "not ''"},
        {{"--scale="}, Action::fail_with_usage, 0, "not ''"},
        {{"--scale", "12"}, Action::fail_with_usage, 0, "not '12'"},
        {{"--scale", "2", "3"}, Action::fail_with_usage, 0, "unexpected argument '3'"},
        {{"--help", "a", "b"}, Action::fail_with_usage, 0, "unexpected argument 'a'"},
        {{"-h"}, Action::fail_with_usage, 0, "unexpected argument '-h'"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Brackets around each argument make an empty one visible in a failure message, as in
        // [--scale][].
        for (const std::string& a : c.args) line += "[" + a + "]";
        const CommandLine got = read_command_line(c.args);
        EXPECT_EQ(got.action, c.action) << line;
        EXPECT_EQ(got.scale, c.scale) << line;
        // An empty fragment always matches, since find("") returns 0, so those cases check only
        // action and scale.
        EXPECT_NE(got.text.find(c.says), std::string::npos) << line << " printed " << got.text;
        // A usage failure must be a single line starting with the program's name; rfind from
        // position 0 tests only that prefix.
        if (c.action == Action::fail_with_usage) {
            EXPECT_EQ(got.text.rfind("quilmorant: ", 0), 0U) << line;
            EXPECT_EQ(std::count(got.text.begin(), got.text.end(), '\n'), 1) << line << ": one line";
        }
    }
}

}  // namespace

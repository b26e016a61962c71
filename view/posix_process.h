#pragma once
// What both platforms need of the process itself: the clock, messages that
// must get out however the program is ending, and SIGTERM and SIGINT turned
// into close requests.

#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "core/platform.h"

// The monotonic clock in microseconds (CLOCK_MONOTONIC).
Micros monotonic_now();

// Writes `text` to stderr with one write(2): safe where stdio is not, in an
// I/O error handler that is about to _exit.
void write_stderr(const char* text);

// A system call's failure, for a FatalError: "CALL failed: " and errno's
// reason.
FatalError call_failed(const std::string& call);

// Blocks SIGTERM and SIGINT and returns a descriptor they arrive on, for the
// pause to sleep on, instead of handlers that interrupt whatever runs. Throws
// FatalError naming the call that failed.
int open_close_signals();

// One close request for each signal that has arrived on `fd`; never blocks.
void read_close_signals(int fd, EventQueue& out);

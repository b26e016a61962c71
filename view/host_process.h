#pragma once
// What the entry point asks of the operating system it runs on: the counter
// file a benchmark reads, and a way to tell the user something.
// view/posix_host_process.cpp answers on Linux,
// view/win32/win32_host_process.cpp on Windows.

#include <string>

#include "core/main_loop.h"

// QUILMORANT_COUNTERS=FILE: the main loop counts its ticks and presents in
// FILE, mapped shared, so that a benchmark can read them while the program
// runs without stopping it. Unset: null, and the form counts in its own.
// The file holds the ticks, then the presents, each a 64-bit count in the
// machine's byte order. Throws FatalError naming the file and the call that
// failed.
LoopCounters* shared_loop_counters();

// Puts `text` before the user: on the standard output or error, or, where the
// program has neither (a Windows program started from its icon), in a
// message box.
enum class UserStream { out, error };
void tell_user(UserStream stream, const std::string& text);

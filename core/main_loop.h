#pragma once
// The main loop: tick, pause, pump, for ever, on an exact schedule.
//
// Tick i + 1 falls due pause_length(k) after tick i fell due, k as it stood
// when that pause began, so what a tick, a present and a pump cost comes out
// of the next pause instead of adding to it. The loop sleeps until the next
// tick falls due, input arrives or the next screen refresh comes, whichever
// is first; when ticks fall due faster than the screen refreshes, it runs
// those that have fallen due one after another when it wakes. Input is
// handled after the last tick that fell due before it arrived, which is
// where the pump at the end of that tick's pause would have handled it, so
// every handler sees what it would in a loop that ticks, waits and pumps one
// tick at a time. The screen gets the latest tick's picture at most once a
// refresh, and before any sleep longer than a refresh.

#include <cstdint>

#include "core/animation_state.h"
#include "core/platform.h"
#include "frames/frame_table.h"

// What the loop has done, for the benchmark to read while it runs.
struct LoopCounters {
    std::uint64_t ticks = 0;
    std::uint64_t presents = 0;
};

// Falling further behind than this (the process was stopped, the machine
// slept) restarts the schedule from now instead of running the missed ticks
// in a burst.
inline constexpr Micros far_behind = 250'000;

// Called by start-up once the frame table is full; `shown_at` is when frame
// 0 was presented. Returns only by an exception (a fatal error, or a test's
// fake platform ending the run); the exit sequence ends the process.
void run_main_loop(AnimationState& state, const FrameTable& frames, Platform& platform, EventHandlers& handlers,
                   LoopCounters& counters, Micros shown_at);

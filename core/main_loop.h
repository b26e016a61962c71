#pragma once
// The main loop: tick, pause, pump, for ever, on an exact schedule, run one
// step at a time by whatever hosts the program.
//
// Tick i + 1 falls due pause_length(k) after tick i fell due, k as it stood
// when that pause began, so what a tick, a present and a pump cost comes out
// of the next pause instead of adding to it. A step runs every tick that has
// fallen due, one after another, then hands out the input that has arrived:
// input is handled after the last tick that fell due before it arrived,
// which is where the pump at the end of that tick's pause would have handled
// it, so every handler sees what it would in a loop that ticks, waits and
// pumps one tick at a time. The screen gets a picture at most once a refresh,
// and before any wait longer than a refresh: the latest tick's frame, or,
// from 9 ticks since the last present on, the blend of all their frames
// (core/tick_blend.h); not at all when that would change nothing on screen.
//
// A desktop host calls step() in a loop around its platform's wait (see
// view/desktop_host.h); a page calls it from its timer, its input and its
// animation-frame callbacks. Either way the step never waits itself.

#include <cstdint>
#include <limits>

#include "core/animation_state.h"
#include "core/event_queue.h"
#include "core/platform.h"
#include "core/tick_blend.h"
#include "frames/frame_table.h"

// What the loop has done, for the benchmark to read while it runs.
struct LoopCounters {
    std::uint64_t ticks = 0;
    // Refreshes at which the screen was brought up to date with the ticks:
    // handed a picture, or left alone since it already showed it.
    std::uint64_t presents = 0;
};

// Falling further behind than this (the process was stopped, the machine
// slept, a page was hidden) restarts the schedule from now instead of
// running the missed ticks in a burst.
inline constexpr Micros far_behind = 250'000;

// What step() returns once the program has ended: no wake is wanted.
inline constexpr Micros never = std::numeric_limits<Micros>::max();

class MainLoop {
public:
    MainLoop(AnimationState& state, const FrameTable& frames, Platform& platform, EventQueue& queue,
             EventHandlers& handlers, LoopCounters& counters)
        : state_(state),
          frames_(frames),
          platform_(platform),
          queue_(queue),
          handlers_(handlers),
          counters_(counters) {}

    // Start-up, once the frame table is full: frame 0 went on screen at
    // `shown_at`. The first tick falls due at the first step.
    void begin(Micros shown_at);

    // One pass at `now`: the ticks that have fallen due, the events waiting
    // in the queue, and the latest picture if its refresh has come. Returns
    // when the loop next wants to run (input wants it sooner), or `never`
    // once the exit sequence has run.
    Micros step(Micros now);

private:
    AnimationState& state_;
    const FrameTable& frames_;
    Platform& platform_;
    EventQueue& queue_;
    EventHandlers& handlers_;
    LoopCounters& counters_;

    bool begun_ = false;
    bool scheduled_ = false;  // the first step sets `due_`
    Micros due_ = 0;          // when the next tick falls due
    Micros next_frame_ = 0;   // the earliest next present
    TickBlend blend_;         // the ticks' frames not yet presented
};

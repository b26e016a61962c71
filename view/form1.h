#pragma once
// The program's one window, Form1: it owns the animation state, the frame
// table and the main loop for the life of the process, takes its input from
// the event queue its platform posts to,
// routes its drawing area's events to their handlers, and reaches the screen
// through its platform.

#include "core/animation_state.h"
#include "core/event_queue.h"
#include "core/main_loop.h"
#include "core/platform.h"
#include "frames/frame_table.h"
#include "frames/image_holders.h"

struct Form1 final : EventHandlers {
    // The loop counts in `shared_counters` when given (a benchmark reads them
    // there while the program runs), else in the form's own.
    Form1(Platform& platform, EventQueue& queue, ImageHolders& holders, LoopCounters* shared_counters = nullptr)
        : platform(platform),
          queue(queue),
          holders(holders),
          counters(shared_counters ? *shared_counters : own_counters) {}

    Platform& platform;
    EventQueue& queue;
    ImageHolders& holders;
    AnimationState state{};
    FrameTable frames{};
    LoopCounters own_counters{};
    LoopCounters& counters;
    MainLoop loop{state, frames, platform, queue, *this, counters};

    // The window is shown: start-up, which loads the frames and begins the
    // main loop. Then the host runs the loop's steps.
    void activate();

    // One step of the main loop; returns when the next is wanted, or `never`
    // once the program has ended.
    Micros step(Micros now) { return loop.step(now); }

    bool ended() const { return queue.closed(); }

    // Picture1's KeyPress, Click, MouseMove and DblClick, and the window's
    // close request (view/event_routing.cpp).
    void handle(const WindowEvent& event) override;
};

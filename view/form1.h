#pragma once
// The program's one window, Form1: it owns the animation state and the frame
// table for the life of the process, routes its drawing area's events to
// their handlers, and reaches the screen through its platform.

#include "core/animation_state.h"
#include "core/main_loop.h"
#include "core/platform.h"
#include "frames/frame_table.h"
#include "frames/image_holders.h"

struct Form1 final : EventHandlers {
    // The loop counts in `shared_counters` when given (a benchmark reads them
    // there while the program runs), else in the form's own.
    Form1(Platform& platform, ImageHolders& holders, LoopCounters* shared_counters = nullptr)
        : platform(platform), holders(holders), counters(shared_counters ? *shared_counters : own_counters) {}

    Platform& platform;
    ImageHolders& holders;
    AnimationState state{};
    FrameTable frames{};
    LoopCounters own_counters{};
    LoopCounters& counters;

    // The window is shown: start-up and the main loop. Returns only by an
    // exception.
    void activate();

    // Picture1's KeyPress, Click, MouseMove and DblClick, and the window's
    // close request (view/event_routing.cpp).
    void handle(const WindowEvent& event) override;
};

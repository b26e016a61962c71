#pragma once
// What the animation core asks of the window system: the clock, the screen,
// the input and the end of the process. Each platform folder of view/
// implements it; the tests have a fake with a clock of its own. Nothing here
// names a display system, and nothing in core/ includes view/.
//
// The core drives and a platform only answers: a platform posts its input to
// the program's one event queue, which it is given when it is opened, and
// the core's main loop takes it from there; the host that runs the program
// (a desktop loop around the platform's wait, or a page's callbacks) calls
// the loop's step.

#include <cstdint>

#include "core/event_queue.h"
#include "core/screen_picture.h"
#include "core/window_event.h"

// A moment on the monotonic clock, or a length of time, in microseconds.
using Micros = std::int64_t;

class Platform {
public:
    virtual ~Platform() = default;

    // The main loop, once each step: the monotonic clock.
    virtual Micros now() = 0;

    // The main loop, once each step: how long one refresh of the screen the
    // window is on lasts. Cheap; no round trip to the display server.
    virtual Micros refresh_period() = 0;

    // Start-up (frame 0) and the main loop (at most once a refresh): puts
    // `picture` in the drawing area, 1:1 at its inner top-left corner,
    // clipped, and sends it on to the screen: a frame in black and white, or
    // grey levels (the blend of many ticks) as greys from black to white.
    // Grey levels are valid only during the call. Presenting what is already
    // shown may skip the drawing.
    virtual void present(const ScreenPicture& picture) = 0;

    // The event pump, before it hands events out: posts every event that has
    // arrived, oldest first, to the queue the platform was opened with (it
    // may post at other moments too, as its events come in). Never blocks.
    virtual void read_input() = 0;

    // The exit sequence, first: clears the window's own drawing surface (the
    // drawing area is not affected).
    virtual void clear_window() = 0;

    // The exit sequence, last. A desktop platform ends the process with
    // status 0 at once and does not return. A host that cannot end its
    // process (a page) returns; the exit sequence has closed the event queue,
    // so no handler runs after it and the main loop's step never runs again.
    virtual void end_process() = 0;
};

// The window's event handlers as the event pump reaches them; view/ routes
// each event to the handler of the element it is for.
class EventHandlers {
public:
    virtual void handle(const WindowEvent& event) = 0;

protected:
    ~EventHandlers() = default;
};

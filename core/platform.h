#pragma once
// What the animation core asks of the window system: the clock, the screen,
// the event queue and the end of the process. view/x11/ implements it on an
// X server and view/wayland/ on a Wayland compositor; the tests have a fake
// with a clock of its own. Nothing here names a display server, and nothing
// in core/ includes view/.

#include <cstdint>
#include <span>

#include "frames/picture.h"

// A moment on the monotonic clock, or a length of time, in microseconds.
using Micros = std::int64_t;

// One input event in the program's own terms: which handler it is for and
// what that handler is given.
struct WindowEvent {
    enum class Kind : std::uint8_t {
        key_press,      // a typed character, `code` its ANSI code; Esc is 27
        click,          // the left button pressed and released over the drawing area
        dbl_click,      // the second press of a double-click over the drawing area
        mouse_move,     // the pointer moved; `x`, `y` in the drawing area's units
        close_request,  // the window manager or a signal asked the program to quit
    };
    Kind kind;
    std::int16_t code = 0;
    float x = 0;
    float y = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The main loop, once each time it wakes: the monotonic clock.
    virtual Micros now() = 0;

    // The main loop, once each time it wakes: how long one refresh of the
    // screen the window is on lasts. Cheap; no round trip to the server.
    virtual Micros refresh_period() = 0;

    // Start-up (frame 0) and the main loop (at most once a refresh): puts
    // `picture` in the drawing area, 1:1 at its inner top-left corner,
    // clipped, and sends it to the screen. Does not wait for the server.
    // Presenting the picture already shown may skip the drawing.
    virtual void present(const Picture& picture) = 0;

    // The main loop, between ticks: sleeps until `deadline` or until input
    // arrives, whichever comes first, without spinning. Returns true when
    // input is waiting for take_events() (also when it was waiting before
    // the call), false when the deadline came first. Repaints the window
    // itself when the server asks for it while sleeping.
    virtual bool sleep_until(Micros deadline) = 0;

    // The event pump (start-up after each frame it loads; the main loop
    // after input arrived): every event that has arrived, oldest first, taken
    // off the queue. Reads the connection once, without blocking. The span
    // stays valid until the next call.
    virtual std::span<const WindowEvent> take_events() = 0;

    // The exit sequence: clears the window's own drawing surface (the drawing
    // area is not affected), then ends the process with status 0 at once.
    virtual void clear_window() = 0;
    [[noreturn]] virtual void end_process() = 0;
};

// The window's event handlers as the event pump reaches them; view/ routes
// each event to the handler of the element it is for. A handler may end the
// process (the exit sequence) and then does not return.
class EventHandlers {
public:
    virtual void handle(const WindowEvent& event) = 0;

protected:
    ~EventHandlers() = default;
};

#pragma once
// One input event in the program's own terms: which handler it is for and
// what that handler is given. Every platform turns its own events into these.

#include <cstdint>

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

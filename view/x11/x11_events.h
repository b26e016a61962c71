#pragma once
// The one place where X events become the program's own: which of them are
// input for the drawing area, and what the platform must do about the rest.
// Plain data in, plain data out, so it is tested with made-up events and no
// display. Keys arrive already looked up: Xlib's XLookupString needs the
// server's keymap, so the platform calls it and hands over what it typed.

#include <X11/Xlib.h>

#include <cstdint>
#include <string_view>

#include "core/platform.h"
#include "view/pointer_tracker.h"

class X11Events {
public:
    // What an event asks of the platform besides any input it carried.
    enum class Effect { none, repaint, mapped, keymap_changed, configured };

    X11Events(Window window, Atom wm_protocols, Atom wm_delete_window, int scale)
        : window_(window), wm_protocols_(wm_protocols), wm_delete_window_(wm_delete_window), pointer_(scale) {}

    // Appends to `out` the input `event` carries (possibly none). A KeyPress
    // carries none here; see typed().
    Effect translate(const XEvent& event, EventQueue& out);

    // What a key typed, as XLookupString gave it: one KeyPress per character,
    // its code the Latin-1 byte (Esc 27, the keypad's "+" as '+').
    static void typed(std::string_view bytes, EventQueue& out);

private:
    Window window_;
    Atom wm_protocols_;
    Atom wm_delete_window_;
    PointerTracker pointer_;
};

#pragma once
// How often the monitor under the window refreshes, from RandR. Kept apart
// from the rest of the X11 layer: RandR's headers declare an X type named
// Picture, which the program's frames already are.

#include <X11/Xlib.h>

#include <cstdint>

// RandR's event base once its screen-change events are selected on the root
// window, or -1 when the server has no RandR.
int watch_screen_changes(Display* display);

// Takes in a screen-change event (event type base + RRScreenChangeNotify);
// false for any other event.
bool take_screen_change(int event_base, XEvent& event);

// The refresh period, in microseconds, of the monitor whose area holds the
// window's centre; 0 when RandR cannot tell (no RandR, no monitor there). A
// few round trips: for start-up, a move, a change of screens; never per
// present.
std::int64_t refresh_period_under(Display* display, Window window, int width, int height, int event_base);

#pragma once
// The pointer as the drawing area sees it, the same on every display server:
// which moves belong to the area, and which presses make a Click or a
// DblClick. Each platform feeds it its pointer events in window coordinates
// (at the window's scale) and passes on what it appends.

#include <cstdint>

#include "core/platform.h"

class PointerTracker {
public:
    enum class Button : std::uint8_t { left, middle, right };

    // `reach` is how far apart, in pixels at scale 1, the two presses of a
    // double-click may be: 4 for a mouse; a finger's taps land less exactly.
    explicit PointerTracker(int scale, double reach = 4) : scale_(scale), reach_(reach) {}

    // A move: a MouseMove in the area's units while the pointer is over the
    // inner area, or anywhere while a button pressed over it is held (the
    // platform keeps such moves coming while the button is down). The
    // pointer coming over the window is a move too, at the point of entry.
    // The pointer reported where the window last saw it is no move: an X
    // server sends the crossing and then the motion that made it, and a
    // compositor enters the window again when its hidden cursor shows.
    void motion(double x, double y, EventQueue& out);

    // A press, at the server's time in milliseconds. The second left press
    // over the area within 500 ms and the reach (4 pixels at scale 1) of the
    // first is a DblClick.
    void press(Button button, double x, double y, std::uint32_t time_ms, EventQueue& out);

    // A press that the window system has already classed, by its own
    // double-click time and distance (Win32 does): `second` when it is the
    // second press of a double-click, which is a DblClick when the first
    // press was a left press over the area too.
    void classed_press(Button button, double x, double y, bool second, EventQueue& out);

    // A release: a left press and release both over the area make a Click,
    // unless the press was a DblClick's.
    void release(Button button, double x, double y, EventQueue& out);

    // Whether a button pressed over the area is still held, so that the
    // platform keeps the pointer's moves coming from outside the window.
    bool holding() const { return held_ != 0; }

    // The pointer left the window with no button held, or the seat lost its
    // pointer: nothing pressed is held any more.
    void forget_buttons() {
        held_ = 0;
        left_press_over_area_ = false;
    }

private:
    // A press, `second` when it falls close enough to the last left press
    // to be a double-click's; true when it may begin a double-click itself.
    bool take_press(Button button, double x, double y, bool second, EventQueue& out);

    void seen_at(double x, double y) {
        seen_ = true;
        seen_x_ = x;
        seen_y_ = y;
    }
    static std::uint8_t bit(Button b) { return static_cast<std::uint8_t>(1U << static_cast<unsigned>(b)); }

    int scale_;
    double reach_;
    std::uint8_t held_ = 0;  // buttons pressed over the area, still down
    bool left_press_over_area_ = false;
    // The last left press over the area that could begin a double-click.
    bool have_last_press_ = false;
    std::uint32_t last_press_ms_ = 0;
    double last_x_ = 0, last_y_ = 0;
    // Where the window last saw the pointer, by any event.
    bool seen_ = false;
    double seen_x_ = 0, seen_y_ = 0;
};

#pragma once
// The page's keyboard and pointer events in the program's own terms: which of
// them are input for the drawing area, and which the page keeps from the
// browser. Plain data in, plain data out, so it is tested natively with
// made-up events; the page's script hands over the fields it reads from each
// DOM event.

#include <cstdint>
#include <string_view>

#include "core/event_queue.h"
#include "view/pointer_tracker.h"

namespace web_input {

// A keydown, by its `key` value. Only Esc is input here: it never types a
// character, so no keypress follows it. True when the event was input, and
// the page then cancels the browser's own use of the key (Esc stops a page
// loading). Any other keydown is left alone: cancelling it would cancel the
// keypress that types its character.
bool key_down(std::string_view key, EventQueue& out);

// A keypress: the character typed, its code as `charCode` gives it (the
// keypad's "+" types '+', as the main keyboard's does). Every Latin-1
// character is input (the handler ignores those it has no use for), and the
// page cancels the browser's use of it: space scrolls no page, "/" starts no
// quick find. True when it was input.
bool key_press(std::uint32_t char_code, EventQueue& out);

// One Pointer Event as the page's script reads it.
struct PointerSample {
    enum class Type : std::uint8_t { mouse, pen, touch };
    Type type = Type::mouse;
    bool primary = true;   // isPrimary: the mouse, the first finger, the pen
    int button = -1;       // `button`: the one that changed, -1 for none
    unsigned buttons = 0;  // `buttons`: those held after the event
    double x = 0;          // CSS pixels from the canvas's top-left corner
    double y = 0;
    double time_ms = 0;  // the event's timeStamp
};

// The pointers over the canvas: the mouse, the pen and touch, each followed
// through the drawing area's pointer rules. Coordinates are CSS pixels,
// the window's own pixels at scale 1 whatever the device pixel ratio.
class Pointers {
public:
    // pointerover: entering is a move, at the point of entry.
    void over(const PointerSample& p, EventQueue& out);
    // pointermove, which also reports a second button pressed or released
    // while another is held.
    void move(const PointerSample& p, EventQueue& out);
    // pointerdown. True when the page should capture the pointer, so that
    // its moves keep coming from beyond the canvas until the release.
    bool down(const PointerSample& p, EventQueue& out);
    // pointerup.
    void up(const PointerSample& p, EventQueue& out);
    // pointercancel: the browser took the pointer (a touch it turned into a
    // gesture); its press will never be released here.
    void cancel(const PointerSample& p);

private:
    // One of each: a finger's double tap lands less precisely than a mouse's
    // double-click, so touch and pen allow more room between the two.
    struct Device {
        explicit Device(double reach) : tracker(1, reach) {}
        PointerTracker tracker;
        bool moved = false;  // a move has been posted, at (x, y)
        double x = 0;
        double y = 0;
    };
    Device* device_of(const PointerSample& p);
    void motion(Device& d, const PointerSample& p, EventQueue& out);
    void press(Device& d, const PointerSample& p, int button, EventQueue& out);
    void release(Device& d, const PointerSample& p, int button, EventQueue& out);

    Device mouse_{4};
    Device contact_{16};
};

}  // namespace web_input

#pragma once
// The one place where window messages become the program's own events, and
// where the window's scale follows from the monitor's density. Plain numbers
// in, events out: no <windows.h>, so it is tested with made-up messages on
// any machine. The message numbers are the system's own; the platform checks
// each against <windows.h> when it is built.

#include <cstdint>

#include "core/event_queue.h"
#include "view/pointer_tracker.h"

namespace win32_message {
inline constexpr std::uint32_t close = 0x0010;
inline constexpr std::uint32_t query_end_session = 0x0011;
inline constexpr std::uint32_t end_session = 0x0016;
inline constexpr std::uint32_t character = 0x0102;  // WM_CHAR
inline constexpr std::uint32_t mouse_move = 0x0200;
inline constexpr std::uint32_t left_down = 0x0201;
inline constexpr std::uint32_t left_up = 0x0202;
inline constexpr std::uint32_t left_double = 0x0203;
inline constexpr std::uint32_t right_down = 0x0204;
inline constexpr std::uint32_t right_up = 0x0205;
inline constexpr std::uint32_t right_double = 0x0206;
inline constexpr std::uint32_t middle_down = 0x0207;
inline constexpr std::uint32_t middle_up = 0x0208;
inline constexpr std::uint32_t middle_double = 0x0209;
inline constexpr std::uint32_t capture_changed = 0x0215;
}  // namespace win32_message

// The scale for a monitor of `dpi` dots per inch: dpi / 96 to the nearest
// whole number, halves up, 1..8.
int scale_for_dpi(unsigned dpi);

// One refresh of a display that states `hertz` (a whole number, as the
// system gives it), in microseconds; 0 when it states none (0 or 1).
// The system states 59.94 Hz as 59: a rate one below a multiple of 30 is
// taken as that multiple / 1.001.
std::int64_t refresh_period_for(unsigned hertz);

class Win32Input {
public:
    // A message as the window procedure receives it.
    struct Message {
        std::uint32_t id;
        std::uint64_t wparam = 0;
        std::int64_t lparam = 0;
    };

    // What the window procedure does besides posting events.
    struct Answer {
        bool handled = false;  // return `result` instead of the default processing
        std::int64_t result = 0;
    };

    Win32Input(int scale, EventQueue& queue) : pointer_(scale), queue_(queue) {}

    // Posts the input `message` carries (possibly none).
    Answer translate(const Message& message);

    // The window now has `scale`: pointer positions are read at it from here on.
    void rescale(int scale) { pointer_ = PointerTracker(scale); }

    // Whether a button pressed over the area is held, so that the window
    // must capture the pointer to hear its moves beyond the window.
    bool holding() const { return pointer_.holding(); }

private:
    // Moves where the pointer stands still (the system sends them as
    // windows come and go around it) are none of the user's: the tracker
    // passes on no report of the pointer where the window last saw it.
    PointerTracker pointer_;
    EventQueue& queue_;
};

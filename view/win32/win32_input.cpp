#include "view/win32/win32_input.h"

#include <algorithm>

namespace msg = win32_message;
using Button = PointerTracker::Button;

int scale_for_dpi(unsigned dpi) { return std::clamp(static_cast<int>((dpi + 48) / 96), 1, 8); }

std::int64_t refresh_period_for(unsigned hertz) {
    if (hertz <= 1) return 0;
    const std::int64_t rate = hertz;
    if ((rate + 1) % 30 == 0) return (1'001'000 + (rate + 1) / 2) / (rate + 1);
    return (1'000'000 + rate / 2) / rate;
}

namespace {

// A pointer message's position in client pixels: two signed 16-bit halves,
// negative beyond the top or left edge while the pointer is captured.
int low_x(std::int64_t lparam) { return static_cast<std::int16_t>(lparam & 0xFFFF); }
int high_y(std::int64_t lparam) { return static_cast<std::int16_t>((lparam >> 16) & 0xFFFF); }

}  // namespace

Win32Input::Answer Win32Input::translate(const Message& m) {
    const Answer handled{true, 0};
    const int x = low_x(m.lparam), y = high_y(m.lparam);
    switch (m.id) {
        case msg::character:
            // A UTF-16 unit; below 256 it is the Latin-1 character, which
            // is what every key of the table types.
            if (m.wparam > 0 && m.wparam < 256)
                queue_.post({WindowEvent::Kind::key_press, static_cast<std::int16_t>(m.wparam)});
            return handled;
        case msg::mouse_move: pointer_.motion(x, y, queue_); return handled;
        case msg::left_down: pointer_.classed_press(Button::left, x, y, false, queue_); return handled;
        case msg::left_double: pointer_.classed_press(Button::left, x, y, true, queue_); return handled;
        case msg::right_down:
        case msg::right_double: pointer_.classed_press(Button::right, x, y, false, queue_); return handled;
        case msg::middle_down:
        case msg::middle_double: pointer_.classed_press(Button::middle, x, y, false, queue_); return handled;
        case msg::left_up: pointer_.release(Button::left, x, y, queue_); return handled;
        case msg::right_up: pointer_.release(Button::right, x, y, queue_); return handled;
        case msg::middle_up: pointer_.release(Button::middle, x, y, queue_); return handled;
        case msg::capture_changed:
            // Another window took the pointer: what was held will be
            // released there.
            pointer_.forget_buttons();
            return handled;
        case msg::close: queue_.post({WindowEvent::Kind::close_request}); return handled;
        case msg::query_end_session: return {true, 1};  // the session may end
        case msg::end_session:
            if (m.wparam != 0) queue_.post({WindowEvent::Kind::close_request});
            return handled;
        default: return {};
    }
}

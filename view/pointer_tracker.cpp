/*
 * Turns one platform's raw pointer events into MouseMove, Click and DblClick. Every event records
 * where the pointer was seen. held_ keeps a bit for each button pressed over the inner area, which
 * lets moves outside it through. press and classed_press differ only in who judges the
 * double-click, and both go through take_press, which keeps the last left press that may begin
 * one.
 */
#include "view/pointer_tracker.h"

#include <cmath>

#include "view/drawing_area.h"

namespace da = drawing_area;

namespace {

constexpr std::uint32_t double_click_ms = 500;

}  // namespace

void PointerTracker::motion(double x, double y, EventQueue& out) {
    const bool moved = !seen_ || x != seen_x_ || y != seen_y_;
    seen_at(x, y);
    if (!moved) return;
    // Off the inner area a move still counts while a button pressed over it is held; its units
    // then lie outside the area's range.
    if (!da::in_inner_area(x, y, scale_) && held_ == 0) return;
    const da::Units at = da::units_at(x, y, scale_);
    out.post({WindowEvent::Kind::mouse_move, 0, at.x, at.y});
}

void PointerTracker::press(Button button, double x, double y, std::uint32_t time_ms, EventQueue& out) {
    seen_at(x, y);
    // The server's clock wraps; unsigned arithmetic keeps the gap right.
    const double reach = reach_ * scale_;
    const bool close_to_last =
        time_ms - last_press_ms_ <= double_click_ms && std::abs(x - last_x_) <= reach && std::abs(y - last_y_) <= reach;
    // Only a press that may begin a double-click restarts the clock; a DblClick or a press off the
    // area leaves it.
    if (take_press(button, x, y, close_to_last, out)) last_press_ms_ = time_ms;
}

void PointerTracker::classed_press(Button button, double x, double y, bool second, EventQueue& out) {
    seen_at(x, y);
    take_press(button, x, y, second, out);
}

bool PointerTracker::take_press(Button button, double x, double y, bool second, EventQueue& out) {
    if (!da::in_inner_area(x, y, scale_)) return false;
    held_ |= bit(button);
    if (button != Button::left) return false;
    if (second && have_last_press_) {
        // The DblClick, not a Click; a third press starts afresh.
        out.post({WindowEvent::Kind::dbl_click});
        have_last_press_ = false;
        left_press_over_area_ = false;
        return false;
    }
    have_last_press_ = true;
    last_x_ = x;
    last_y_ = y;
    left_press_over_area_ = true;
    return true;
}

void PointerTracker::release(Button button, double x, double y, EventQueue& out) {
    seen_at(x, y);
    held_ &= static_cast<std::uint8_t>(~bit(button));
    if (button != Button::left) return;
    if (left_press_over_area_ && da::in_inner_area(x, y, scale_)) out.post({WindowEvent::Kind::click});
    left_press_over_area_ = false;
}

#include "view/wayland/wayland_input.h"

#include <xkbcommon/xkbcommon.h>

namespace {

// Linux's input codes (linux/input-event-codes.h): xkb numbers keys 8 above
// evdev; the pointer's first three buttons.
constexpr std::uint32_t evdev_to_xkb = 8;
constexpr std::uint32_t btn_left = 0x110;
constexpr std::uint32_t btn_right = 0x111;
constexpr std::uint32_t btn_middle = 0x112;

bool area_button(std::uint32_t button, PointerTracker::Button& out) {
    switch (button) {
        case btn_left: out = PointerTracker::Button::left; return true;
        case btn_middle: out = PointerTracker::Button::middle; return true;
        case btn_right: out = PointerTracker::Button::right; return true;
        default: return false;
    }
}

}  // namespace

WaylandInput::WaylandInput(int scale) : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)), pointer_(scale) {}

WaylandInput::~WaylandInput() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

bool WaylandInput::set_keymap(std::string_view text) {
    if (context_ == nullptr) return false;
    // wl_keyboard's keymap is a C string; its size counts the final NUL.
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return take_keymap(xkb_keymap_new_from_buffer(context_, text.data(), text.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool WaylandInput::set_keymap_from_names(const char* layout, const char* variant) {
    if (context_ == nullptr) return false;
    const xkb_rule_names names{nullptr, nullptr, layout, variant, nullptr};
    return take_keymap(xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool WaylandInput::take_keymap(xkb_keymap* keymap) {
    stop_repeat();
    xkb_state* state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
    if (state == nullptr) xkb_keymap_unref(keymap);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = state != nullptr ? keymap : nullptr;
    state_ = state;
    return state != nullptr;
}

void WaylandInput::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                             std::uint32_t group) {
    if (state_ != nullptr) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

void WaylandInput::repeat_info(std::int32_t rate, std::int32_t delay) {
    rate_ = rate > 0 ? rate : 0;
    delay_ = delay > 0 ? delay : 0;
    if (rate_ == 0) stop_repeat();
}

void WaylandInput::keyboard_enter() { stop_repeat(); }

void WaylandInput::keyboard_leave() { stop_repeat(); }

void WaylandInput::keyboard_gone() { stop_repeat(); }

void WaylandInput::type(std::uint32_t key, EventQueue& out) const {
    if (state_ == nullptr) return;
    const std::uint32_t code = xkb_state_key_get_utf32(state_, key + evdev_to_xkb);
    // The handlers take single-byte codes: what lies beyond Latin-1 types nothing.
    if (code != 0 && code <= 0xFF) out.post({WindowEvent::Kind::key_press, static_cast<std::int16_t>(code)});
}

void WaylandInput::key(std::uint32_t key, bool pressed, Micros now, EventQueue& out) {
    if (!pressed) {
        if (key == repeating_) stop_repeat();
        return;
    }
    type(key, out);
    if (state_ != nullptr && rate_ > 0 && xkb_keymap_key_repeats(keymap_, key + evdev_to_xkb) != 0) {
        repeating_ = key;
        repeat_at_ = now + Micros{delay_} * 1000;
    } else {
        // A new press that does not repeat ends the old key's repeat, as a
        // hardware keyboard's would.
        stop_repeat();
    }
}

void WaylandInput::repeat_due(Micros now, EventQueue& out) {
    if (repeat_at_ == no_repeat || now < repeat_at_) return;
    type(repeating_, out);
    const Micros period = 1'000'000 / rate_;
    // After a stall (the process was stopped), one repeat, not a burst.
    repeat_at_ = repeat_at_ + period > now ? repeat_at_ + period : now + period;
}

void WaylandInput::pointer_enter(double x, double y, EventQueue& out) {
    // Coming over the window is a move at the point of entry; an enter where
    // the window last saw the pointer is none (see PointerTracker::motion).
    pointer_motion(x, y, out);
}

void WaylandInput::pointer_leave() {
    // The compositor keeps a pressed button's pointer on the window until the
    // release, so a leave with a button held means a grab took it away.
    pointer_.forget_buttons();
}

void WaylandInput::pointer_motion(double x, double y, EventQueue& out) {
    x_ = x;
    y_ = y;
    pointer_.motion(x, y, out);
}

void WaylandInput::pointer_button(std::uint32_t button, bool pressed, std::uint32_t time_ms, EventQueue& out) {
    PointerTracker::Button which{};
    if (!area_button(button, which)) return;
    if (pressed)
        pointer_.press(which, x_, y_, time_ms, out);
    else
        pointer_.release(which, x_, y_, out);
}

void WaylandInput::pointer_gone() { pointer_.forget_buttons(); }

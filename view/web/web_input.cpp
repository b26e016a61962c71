#include "view/web/web_input.h"

namespace web_input {

bool key_down(std::string_view key, EventQueue& out) {
    // "Esc" is what older browsers call it.
    if (key != "Escape" && key != "Esc") return false;
    out.post({WindowEvent::Kind::key_press, 27});
    return true;
}

bool key_press(std::uint32_t char_code, EventQueue& out) {
    // The handler takes ANSI codes; a character beyond Latin-1 has none, and
    // none of the program's keys is among them.
    if (char_code == 0 || char_code > 0xFF) return false;
    out.post({WindowEvent::Kind::key_press, static_cast<std::int16_t>(char_code)});
    return true;
}

namespace {

// The DOM's button numbers: 0 the main button (a finger's or a pen's contact
// too), 1 the middle, 2 the secondary; back, forward and a pen's eraser
// press nothing the drawing area knows.
bool area_button(int button, PointerTracker::Button& out) {
    switch (button) {
        case 0: out = PointerTracker::Button::left; return true;
        case 1: out = PointerTracker::Button::middle; return true;
        case 2: out = PointerTracker::Button::right; return true;
        default: return false;
    }
}

// The bit of `buttons` that holds DOM button `button`: the order differs.
unsigned held_bit(int button) {
    switch (button) {
        case 0: return 1;
        case 1: return 4;
        case 2: return 2;
        default: return button >= 0 && button < 31 ? 1U << static_cast<unsigned>(button) : 0;
    }
}

}  // namespace

Pointers::Device* Pointers::device_of(const PointerSample& p) {
    // A second finger on the canvas is not a second pointer of the program's.
    if (!p.primary) return nullptr;
    return p.type == PointerSample::Type::mouse ? &mouse_ : &contact_;
}

void Pointers::motion(Device& d, const PointerSample& p, EventQueue& out) {
    // The browser announces a pointer coming over the canvas and then moves
    // it to the same point; a pointer that comes back where it left off has
    // not moved either (the canvas appeared under it again).
    if (d.moved && p.x == d.x && p.y == d.y) return;
    const auto before = out.size();
    d.tracker.motion(p.x, p.y, out);
    if (out.size() == before) return;
    d.moved = true;
    d.x = p.x;
    d.y = p.y;
}

void Pointers::press(Device& d, const PointerSample& p, int button, EventQueue& out) {
    PointerTracker::Button which{};
    if (area_button(button, which))
        d.tracker.press(which, p.x, p.y, static_cast<std::uint32_t>(static_cast<std::int64_t>(p.time_ms)), out);
}

void Pointers::release(Device& d, const PointerSample& p, int button, EventQueue& out) {
    PointerTracker::Button which{};
    if (area_button(button, which)) d.tracker.release(which, p.x, p.y, out);
}

void Pointers::over(const PointerSample& p, EventQueue& out) {
    if (Device* d = device_of(p)) motion(*d, p, out);
}

void Pointers::move(const PointerSample& p, EventQueue& out) {
    Device* d = device_of(p);
    if (d == nullptr) return;
    if (p.button < 0) {
        motion(*d, p, out);
        return;
    }
    // A button that changed while another is held: no move, a press or a release.
    if ((p.buttons & held_bit(p.button)) != 0)
        press(*d, p, p.button, out);
    else
        release(*d, p, p.button, out);
}

bool Pointers::down(const PointerSample& p, EventQueue& out) {
    Device* d = device_of(p);
    if (d == nullptr) return false;
    press(*d, p, p.button, out);
    return d->tracker.holding();
}

void Pointers::up(const PointerSample& p, EventQueue& out) {
    if (Device* d = device_of(p)) release(*d, p, p.button, out);
}

void Pointers::cancel(const PointerSample& p) {
    if (Device* d = device_of(p)) d->tracker.forget_buttons();
}

}  // namespace web_input

#pragma once
// The one place where a Wayland seat's keyboard and pointer events become
// the program's own input. Plain values in, WindowEvents out, so it is
// tested with made-up event sequences and no compositor: the platform
// passes on what wl_keyboard and wl_pointer send, as they send it.
//
// Keys become character codes through the seat's keymap and the modifiers
// the compositor reports (Esc 27, the keypad's "+" as '+', Latin-1 for the
// rest). The compositor does not repeat keys: a held key repeats here, at
// the seat's rate and delay, on the clock the platform passes in.

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/platform.h"
#include "view/pointer_tracker.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

class WaylandInput {
public:
    static constexpr Micros no_repeat = std::numeric_limits<Micros>::max();

    // `scale`: the window's --scale; pointer positions are in its surface
    // coordinates.
    explicit WaylandInput(int scale);
    ~WaylandInput();
    WaylandInput(const WaylandInput&) = delete;
    WaylandInput& operator=(const WaylandInput&) = delete;

    // ---- keyboard (evdev key codes, as wl_keyboard sends them) ----
    // An xkb keymap in text form; false (and keys type nothing) when it does
    // not compile.
    bool set_keymap(std::string_view text);
    // A keymap from rules, model, layout, variant and options names, as the
    // tests and a seat without its own keymap use.
    bool set_keymap_from_names(const char* layout, const char* variant = nullptr);
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    // rate: repeats a second (0: keys do not repeat); delay in milliseconds.
    void repeat_info(std::int32_t rate, std::int32_t delay);
    // Keys held at enter were pressed elsewhere: they type nothing.
    void keyboard_enter();
    void keyboard_leave();
    void key(std::uint32_t key, bool pressed, Micros now, EventQueue& out);
    // When the held key next repeats, or no_repeat.
    Micros repeat_deadline() const { return repeat_at_; }
    // Types the held key once for each repeat that has fallen due by `now`.
    void repeat_due(Micros now, EventQueue& out);
    // The seat lost its keyboard.
    void keyboard_gone();

    // ---- pointer (surface coordinates; Linux button codes) ----
    void pointer_enter(double x, double y, EventQueue& out);
    void pointer_leave();
    void pointer_motion(double x, double y, EventQueue& out);
    void pointer_button(std::uint32_t button, bool pressed, std::uint32_t time_ms, EventQueue& out);
    // The seat lost its pointer.
    void pointer_gone();

private:
    // Keys type through `keymap` from now on, or, when it is null or has no
    // state, through none; false then.
    bool take_keymap(xkb_keymap* keymap);
    void type(std::uint32_t key, EventQueue& out) const;
    void stop_repeat() { repeat_at_ = no_repeat; }

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::int32_t rate_ = 25;  // wl_keyboard's default until repeat_info comes
    std::int32_t delay_ = 600;
    std::uint32_t repeating_ = 0;  // the evdev code of the key that repeats
    Micros repeat_at_ = no_repeat;

    PointerTracker pointer_;
    double x_ = 0, y_ = 0;  // wl_pointer.button carries no position
};

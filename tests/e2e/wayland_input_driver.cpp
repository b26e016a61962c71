// The end-to-end tests' hands on a Wayland seat: one virtual keyboard and one
// virtual pointer for the whole session, so that no key arrives inside a new
// keyboard's enter and is lost. Reads commands from stdin, one a line, and
// answers each with "ok" once the compositor has handled it:
//   key CODE            press and release an evdev key
//   keydown CODE / keyup CODE
//   mods MASK           the depressed modifiers (1: Shift)
//   unplug / plug       the keyboard and pointer go, and come anew
//   move X Y W H        the pointer to (X, Y) of a W x H layout (logical pixels)
//   down BUTTON / up BUTTON / click BUTTON   Linux button codes (272 left)
// Exits when stdin closes; status 1 and a line on stderr when the
// compositor lacks the protocols or goes away.

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    const std::string which = interface;
    if (which == wl_seat_interface.name && g.seat == nullptr)
        g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (which == zwp_virtual_keyboard_manager_v1_interface.name)
        g.keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (which == zwlr_virtual_pointer_manager_v1_interface.name)
        g.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener{on_global, on_global_remove};

std::uint32_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1'000'000);
}

int fail(const char* what) {
    std::fprintf(stderr, "wayland_input_driver: %s\n", what);
    return 1;
}

// The US layout, handed to the compositor as the keyboard's keymap.
bool send_us_keymap(zwp_virtual_keyboard_v1* keyboard) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{nullptr, nullptr, "us", nullptr, nullptr};
    xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool sent = false;
    if (text != nullptr) {
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                           static_cast<std::uint32_t>(size));
            sent = true;
        }
        if (fd >= 0) close(fd);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return fail("cannot connect to the compositor");
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &g);
    if (wl_display_roundtrip(display) < 0) return fail("the compositor went away");
    if (g.seat == nullptr || g.keyboards == nullptr || g.pointers == nullptr)
        return fail("the compositor offers no seat, virtual keyboard or virtual pointer");

    zwp_virtual_keyboard_v1* keyboard = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    const auto plug = [&] {
        keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
        return send_us_keymap(keyboard);
    };
    if (!plug()) return fail("cannot make a keymap");
    if (wl_display_roundtrip(display) < 0) return fail("the compositor went away");
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::uint32_t code = 0;
        if (command == "key" || command == "keydown" || command == "keyup") {
            words >> code;
            if (command != "keyup") zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
            if (command != "keydown") zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (command == "mods") {
            // The compositor takes a virtual keyboard's modifiers as said,
            // not from its modifier keys.
            words >> code;
            zwp_virtual_keyboard_v1_modifiers(keyboard, code, 0, 0, 0);
        } else if (command == "unplug") {
            zwp_virtual_keyboard_v1_destroy(keyboard);
            zwlr_virtual_pointer_v1_destroy(pointer);
        } else if (command == "plug") {
            if (!plug()) return fail("cannot make a keymap");
        } else if (command == "move") {
            double x = 0, y = 0, w = 1, h = 1;
            words >> x >> y >> w >> h;
            // Hundredths of a logical pixel.
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), static_cast<std::uint32_t>(std::lround(x * 100)),
                                                    static_cast<std::uint32_t>(std::lround(y * 100)),
                                                    static_cast<std::uint32_t>(std::lround(w * 100)),
                                                    static_cast<std::uint32_t>(std::lround(h * 100)));
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (command == "down" || command == "up" || command == "click") {
            words >> code;
            if (command != "up") {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_PRESSED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            if (command != "down") {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_RELEASED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else {
            std::cout << "unknown command: " << line << std::endl;
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return fail("the compositor went away");
        std::cout << "ok" << std::endl;
    }
    wl_display_disconnect(display);
    return 0;
}

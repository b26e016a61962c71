#include "view/x11/x11_events.h"

namespace {

// X's buttons 1, 2 and 3; the wheel's 4 to 7 and the rest press nothing the
// drawing area knows.
bool area_button(unsigned int button, PointerTracker::Button& out) {
    switch (button) {
        case Button1: out = PointerTracker::Button::left; return true;
        case Button2: out = PointerTracker::Button::middle; return true;
        case Button3: out = PointerTracker::Button::right; return true;
        default: return false;
    }
}

}  // namespace

X11Events::Effect X11Events::translate(const XEvent& ev, EventQueue& out) {
    PointerTracker::Button button{};
    switch (ev.type) {
        case MotionNotify: pointer_.motion(ev.xmotion.x, ev.xmotion.y, out); return Effect::none;
        // Coming over the window, also by its mapping under the pointer.
        case EnterNotify: pointer_.motion(ev.xcrossing.x, ev.xcrossing.y, out); return Effect::none;
        case ButtonPress:
            if (area_button(ev.xbutton.button, button))
                pointer_.press(button, ev.xbutton.x, ev.xbutton.y, static_cast<std::uint32_t>(ev.xbutton.time), out);
            return Effect::none;
        case ButtonRelease:
            if (area_button(ev.xbutton.button, button)) pointer_.release(button, ev.xbutton.x, ev.xbutton.y, out);
            return Effect::none;
        case LeaveNotify:
            // Another client grabbed the pointer: the release of what was held
            // will never reach this window.
            if (ev.xcrossing.mode == NotifyGrab) pointer_.forget_buttons();
            return Effect::none;
        case ClientMessage:
            if (ev.xclient.window == window_ && ev.xclient.message_type == wm_protocols_ && ev.xclient.format == 32 &&
                static_cast<Atom>(ev.xclient.data.l[0]) == wm_delete_window_)
                out.post({WindowEvent::Kind::close_request});
            return Effect::none;
        case Expose:
            // Repaint once the last of a series has come.
            return ev.xexpose.count == 0 ? Effect::repaint : Effect::none;
        case MapNotify: return ev.xmap.window == window_ ? Effect::mapped : Effect::none;
        case MappingNotify: return Effect::keymap_changed;
        case ConfigureNotify: return ev.xconfigure.window == window_ ? Effect::configured : Effect::none;
        default: return Effect::none;
    }
}

void X11Events::typed(std::string_view bytes, EventQueue& out) {
    for (const char c : bytes) {
        const auto code = static_cast<std::int16_t>(static_cast<unsigned char>(c));
        if (code != 0) out.post({WindowEvent::Kind::key_press, code});
    }
}

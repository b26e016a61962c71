// X events in the program's terms, from made-up events: no display. (The
// pointer's own rules are pointer_tracker_test's; this is the mapping of X's
// events onto them, and what the platform is asked to do.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/drawing_area.h"
#include "view/x11/x11_events.h"

namespace {

using Effect = X11Events::Effect;

// Made-up window IDs and atoms. They only need to differ from one another and match what X11Events
// is built with.
constexpr Window our_window = 0x400001;
constexpr Window other_window = 0x600001;
constexpr Atom wm_protocols = 301, wm_delete_window = 302, other_atom = 303;

XEvent button(int type, unsigned int which, int x, int y, Time time = 0) {
    // e{} zeroes every field, so state, time and the root coordinates are 0 unless set below.
    XEvent e{};
    e.type = type;
    e.xbutton.window = our_window;
    e.xbutton.button = which;
    e.xbutton.x = x;
    e.xbutton.y = y;
    // A server time in milliseconds, which is what the double-click cases compare.
    e.xbutton.time = time;
    return e;
}
XEvent press(unsigned int which, int x, int y, Time time = 0) { return button(ButtonPress, which, x, y, time); }
XEvent release(unsigned int which, int x, int y) { return button(ButtonRelease, which, x, y); }
XEvent motion(int x, int y) {
    XEvent e{};
    e.type = MotionNotify;
    e.xmotion.window = our_window;
    e.xmotion.x = x;
    e.xmotion.y = y;
    return e;
}
XEvent client_message(Window window, Atom type, int format, Atom protocol) {
    XEvent e{};
    e.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = format;
    e.xclient.data.l[0] = static_cast<long>(protocol);
    return e;
}
XEvent expose(int count) {
    XEvent e{};
    e.type = Expose;
    e.xexpose.window = our_window;
    e.xexpose.count = count;
    return e;
}
// xany.window overlays XMapEvent's and XConfigureEvent's `event` member, so those events also get
// their own `window` member set.
XEvent of_type(int type, Window window = our_window) {
    XEvent e{};
    e.type = type;
    e.xany.window = window;
    if (type == MapNotify) e.xmap.window = window;
    if (type == ConfigureNotify) e.xconfigure.window = window;
    return e;
}
// `mode` tells an ordinary crossing (NotifyNormal) from one caused by a grab (NotifyGrab,
// NotifyUngrab).
XEvent crossing(int type, int mode, int x, int y) {
    XEvent e{};
    e.type = type;
    e.xcrossing.window = our_window;
    e.xcrossing.mode = mode;
    e.xcrossing.x = x;
    e.xcrossing.y = y;
    return e;
}
// By default a leave lands at (-5, 100), outside the window, so any move after it depends on a
// held button.
XEvent leave(int mode, int x = -5, int y = 100) { return crossing(LeaveNotify, mode, x, y); }
XEvent enter(int mode, int x, int y) { return crossing(EnterNotify, mode, x, y); }

std::string words_of(const EventQueue& out) {
    std::string words;
    for (const WindowEvent& w : out) {
        if (!words.empty()) words += ' ';
        switch (w.kind) {
            case WindowEvent::Kind::key_press: words += "key" + std::to_string(w.code); break;
            case WindowEvent::Kind::click: words += "click"; break;
            case WindowEvent::Kind::dbl_click: words += "dblclick"; break;
            case WindowEvent::Kind::close_request: words += "close"; break;
            case WindowEvent::Kind::mouse_move: words += "move"; break;
        }
    }
    return words;
}

std::string translated(const std::vector<XEvent>& sequence, int scale = 1) {
    // A fresh X11Events for each sequence, knowing our window and the two atoms a close must
    // carry, so no held button or last position crosses cases.
    X11Events events(our_window, wm_protocols, wm_delete_window, scale);
    EventQueue out;
    for (const XEvent& e : sequence) events.translate(e, out);
    return words_of(out);
}

TEST(X11Events, InputForTheDrawingArea) {
    struct Case {
        const char* what;
        std::vector<XEvent> events;
        const char* expected;
        int scale = 1;
    };
    // A click is the release after a left press, even 10 by 20 pixels away. Presses 300 ms apart
    // pair into a double-click, but 600 ms apart do not. Only a NotifyGrab leave drops the held
    // button.
    const Case cases[] = {
        {"moves over the inner area; not over the border", {motion(12, 78), motion(1, 100), motion(151, 100)}, "move"},
        {"buttons 1 to 3 are the pointer's; the wheel presses nothing",
         {press(Button4, 50, 50), release(Button4, 50, 50), motion(-5, -5)},
         ""},
        {"a right press keeps moves coming from outside until released",
         {press(Button3, 50, 50), motion(-20, 400), release(Button3, -20, 400), motion(-20, 300)},
         "move"},
        {"a left press and release is a click", {press(Button1, 50, 50), release(Button1, 60, 70)}, "click"},
        {"a double-click is one Click then DblClick, by the server's times",
         {press(Button1, 50, 50, 7000), release(Button1, 50, 50), press(Button1, 50, 50, 7300),
          release(Button1, 50, 50)},
         "click dblclick"},
        {"presses 600 ms apart are two clicks",
         {press(Button1, 50, 50, 7000), release(Button1, 50, 50), press(Button1, 50, 50, 7600),
          release(Button1, 50, 50)},
         "click click"},
        {"another client's grab forgets the held button",
         {press(Button3, 50, 50), leave(NotifyGrab), motion(1, 100)},
         ""},
        {"an ordinary leave keeps it", {press(Button3, 50, 50), leave(NotifyNormal), motion(1, 100)}, "move"},
        {"the pointer coming over the window is a move where it enters", {enter(NotifyNormal, 75, 100)}, "move"},
        {"an enter over the border is not", {enter(NotifyNormal, 1, 100)}, ""},
        {"an enter and the motion that made it are one move",
         {enter(NotifyNormal, 75, 100), motion(75, 100), motion(75, 99)},
         "move move"},
        {"a grab taken and given back with the pointer still is no move",
         {motion(75, 100), leave(NotifyGrab, 75, 100), enter(NotifyUngrab, 75, 100)},
         "move"},
        {"a held button's leave and the motion that made it: the motion is a move",
         {press(Button3, 75, 300), leave(NotifyNormal, 75, 420), motion(75, 420)},
         "move"},
        {"the window manager's close", {client_message(our_window, wm_protocols, 32, wm_delete_window)}, "close"},
        {"other client messages are not a close",
         {client_message(other_window, wm_protocols, 32, wm_delete_window),
          client_message(our_window, other_atom, 32, wm_delete_window),
          client_message(our_window, wm_protocols, 8, wm_delete_window),
          client_message(our_window, wm_protocols, 32, other_atom)},
         ""},
        {"at scale 2 in units over the scaled area", {motion(3, 100), motion(24, 156)}, "move", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(translated(c.events, c.scale), c.expected) << c.what;
}

TEST(X11Events, MovesCarryTheAreaUnits) {
    X11Events events(our_window, wm_protocols, wm_delete_window, 2);
    EventQueue out;
    // At scale 2 the pixel (24, 156) is halved to (12, 78) and gives the units of that point at
    // scale 1.
    events.translate(motion(24, 156), out);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].x, drawing_area::units_at(12, 78, 1).x);
    EXPECT_EQ(out[0].y, drawing_area::units_at(12, 78, 1).y);
}

TEST(X11Events, WhatThePlatformIsAskedToDo) {
    X11Events events(our_window, wm_protocols, wm_delete_window, 1);
    EventQueue out;
    // An Expose count is the number of Expose events still to come, so only the last, with count
    // 0, asks for a repaint.
    EXPECT_EQ(events.translate(expose(2), out), Effect::none) << "more of the series to come";
    EXPECT_EQ(events.translate(expose(0), out), Effect::repaint);
    EXPECT_EQ(events.translate(of_type(MapNotify), out), Effect::mapped);
    // A map of any other window is ignored.
    EXPECT_EQ(events.translate(of_type(MapNotify, other_window), out), Effect::none);
    EXPECT_EQ(events.translate(of_type(MappingNotify), out), Effect::keymap_changed);
    EXPECT_EQ(events.translate(of_type(ConfigureNotify), out), Effect::configured);
    EXPECT_EQ(events.translate(of_type(ReparentNotify), out), Effect::none);
    // None of these platform events posts anything for the drawing area.
    EXPECT_TRUE(out.empty());
}

// Each byte is one character code, read unsigned: "\xe9" is 233, not negative. A NUL byte and an
// empty string post nothing, and "\r" posts 13.
TEST(X11Events, TypedCharactersBecomeTheirCodes) {
    struct Case {
        std::string typed;
        const char* expected;
    };
    const Case cases[] = {
        {"\x1b", "key27"},  {"+", "key43"}, {"*/", "key42 key47"},      {"\xe9", "key233"},
        {"\xff", "key255"}, {"", ""},       {std::string(1, '\0'), ""}, {"\r", "key13"},
    };
    for (const Case& c : cases) {
        // A fresh queue for each case.
        EventQueue out;
        X11Events::typed(c.typed, out);
        // The message prints the byte count, since the bytes may not be printable.
        EXPECT_EQ(words_of(out), c.expected) << "typed " << c.typed.size() << " bytes";
    }
}

}  // namespace

// The page's keyboard and pointer events, made up, through the translation
// the page uses: which keys are input and kept from the browser, and what
// mouse, pen and touch become on the drawing area.

#include "view/web/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/drawing_area.h"

namespace {

using Kind = WindowEvent::Kind;
using Sample = web_input::PointerSample;
using Type = Sample::Type;

// One keyboard case: `down` chooses between key_down with `key` and key_press with `code`; `taken`
// is both the expected return and whether exactly one event is queued, and `typed` is that event's
// code.
struct KeyCase {
    const char* what;
    bool down;  // a keydown with `key`, else a keypress with `code`
    std::string key;
    std::uint32_t code;
    bool taken;
    std::int16_t typed;  // the code posted when taken
};

// Esc is taken by key name from a keydown, and other keys' keydowns are left alone. Characters
// come from keypress codes up to Latin-1 (0xE9 is taken, 0x20AC is not). A code of 0 is refused.
TEST(WebKeys, EscFromKeydownCharactersFromKeypress) {
    const KeyCase cases[] = {
        {"Esc", true, "Escape", 0, true, 27},
        {"Esc as older browsers name it", true, "Esc", 0, true, 27},
        // Cancelling these keydowns would cancel the keypress that types them.
        {"the keydown of a printable key", true, "-", 0, false, 0},
        {"the keydown of space", true, " ", 0, false, 0},
        {"an arrow key", true, "ArrowLeft", 0, false, 0},
        {"F5 stays the browser's", true, "F5", 0, false, 0},
        {"-", false, "", '-', true, '-'},
        {"+, also the keypad's", false, "", '+', true, '+'},
        {",", false, "", ',', true, ','},
        {"/", false, "", '/', true, '/'},
        {"*", false, "", '*', true, '*'},
        {".", false, "", '.', true, '.'},
        {"space, which then scrolls nothing", false, "", ' ', true, ' '},
        {"a letter, which the handler ignores", false, "", 'q', true, 'q'},
        {"Enter", false, "", 13, true, 13},
        {"a Latin-1 character", false, "", 0xE9, true, 0xE9},
        {"beyond Latin-1: no ANSI code", false, "", 0x20AC, false, 0},
        {"no character at all", false, "", 0, false, 0},
    };
    for (const KeyCase& c : cases) {
        // A fresh queue for each case, so a miscounted event cannot leak into the next case.
        EventQueue queue;
        const bool taken = c.down ? web_input::key_down(c.key, queue) : web_input::key_press(c.code, queue);
        const auto out = queue.take();
        EXPECT_EQ(taken, c.taken) << c.what;
        // ASSERT rather than EXPECT, so out[0] is never read from an empty result.
        ASSERT_EQ(out.size(), c.taken ? 1U : 0U) << c.what;
        if (c.taken) {
            EXPECT_EQ(out[0].kind, Kind::key_press) << c.what;
            EXPECT_EQ(out[0].code, c.typed) << c.what;
        }
    }
}

// A Pointer Event, compactly.
struct Ev {
    // `on` picks the Pointers method that gets the sample, `button` is the button that changed (-1
    // for none), and `buttons` is the mask of those held.
    enum class On { over, move, down, up, cancel } on;
    double x, y;
    double ms = 0;
    int button = -1;
    unsigned buttons = 0;
    Type type = Type::mouse;
    bool primary = true;
};
// Hovering and moving change no button: `button` is -1, `buttons` is 0 and the time is 0.
Ev over(double x, double y, Type t = Type::mouse) { return {Ev::On::over, x, y, 0, -1, 0, t}; }
Ev mv(double x, double y, Type t = Type::mouse) { return {Ev::On::move, x, y, 0, -1, 0, t}; }
// The held mask follows the pressed button: 0 gives 1, 2 gives 2, and any other gives 4. The back
// button (3) therefore carries the same mask as the middle one (1) and differs only in `button`.
Ev down(double x, double y, double ms, Type t = Type::mouse, int button = 0) {
    return {Ev::On::down, x, y, ms, button, button == 0 ? 1U : button == 2 ? 2U : 4U, t};
}
// A release leaves no button held.
Ev up(double x, double y, Type t = Type::mouse, int button = 0) { return {Ev::On::up, x, y, 0, button, 0, t}; }

// What a sequence becomes: "move click dblclick", and "capture" where a
// press asks for the pointer to be captured.
std::string events_of(const std::vector<Ev>& evs) {
    // One Pointers object for the whole sequence: the double-click and held-button cases rely on
    // its state surviving from event to event.
    web_input::Pointers pointers;
    EventQueue out;
    std::string words;
    // Joins words with single spaces, so an empty sequence yields "".
    const auto say = [&words](const char* w) { words += (words.empty() ? "" : " ") + std::string(w); };
    for (const Ev& e : evs) {
        const Sample s{e.type, e.primary, e.button, e.buttons, e.x, e.y, e.ms};
        bool capture = false;
        switch (e.on) {
            case Ev::On::over: pointers.over(s, out); break;
            case Ev::On::move: pointers.move(s, out); break;
            // Only down answers whether to capture. cancel gets no queue, so it can post nothing.
            case Ev::On::down: capture = pointers.down(s, out); break;
            case Ev::On::up: pointers.up(s, out); break;
            case Ev::On::cancel: pointers.cancel(s); break;
        }
        // "capture" is said before the events the same call posted, which is why a second press
        // reads "capture dblclick".
        if (capture) say("capture");
        // Draining the queue after each call ties every event to the call that posted it.
        for (const WindowEvent& w : out.take())
            say(w.kind == Kind::mouse_move ? "move" : w.kind == Kind::click ? "click" : "dblclick");
    }
    return words;
}

struct PointerCase {
    const char* what;
    std::vector<Ev> events;
    const char* expected;
};

TEST(WebPointers, Sequences) {
    // A touch that is not the primary pointer.
    Ev second_finger = down(60, 60, 10, Type::touch);
    second_finger.primary = false;
    // A chorded press comes as a move whose `button` names the new button, here the right with
    // both held (mask 3).
    Ev right_chorded = mv(50, 50);  // the right button pressed while the left is held
    right_chorded.button = 2;
    right_chorded.buttons = 3;
    // Then the left goes up in another move, leaving the mask at 2.
    Ev left_released = mv(50, 50);  // then the left released, the right still held
    left_released.button = 0;
    left_released.buttons = 2;
    // The browser's cancel of a touch it took for a gesture.
    Ev gesture = {Ev::On::cancel, 50, 50, 0, -1, 0, Type::touch};

    // Distances and times matter here: a mouse press 3,2 pixels off within 300 ms is a
    // double-click but 6 pixels off is not, while touch and pen allow 12. Mixing a mouse and a
    // touch never pairs.
    const PointerCase cases[] = {
        {"entering is a move, and the browser's move to the same point is not another",
         {over(40, 50), mv(40, 50), mv(41, 50)},
         "move move"},
        {"coming back where it left off is no move", {over(40, 50), mv(160, 50), over(40, 50)}, "move"},
        {"entering over the border is not the area's", {over(1, 50), mv(3, 50)}, "move"},
        {"a click captures the pointer", {down(50, 50, 0), up(50, 50)}, "capture click"},
        {"a press on the border neither captures nor clicks", {down(1, 50, 0), up(1, 50)}, ""},
        {"held, moves beyond the canvas count; released, they do not",
         {down(50, 50, 0), mv(-20, 500), up(-20, 500), mv(-30, 500)},
         "capture move"},
        {"a double-click",
         {down(50, 50, 0), up(50, 50), down(53, 52, 300), up(53, 52)},
         "capture click capture dblclick"},
        {"a mouse 6 pixels off clicks twice",
         {down(50, 50, 0), up(50, 50), down(56, 50, 300), up(56, 50)},
         "capture click capture click"},
        {"a tap: entering, then a click",
         {over(30, 40, Type::touch), down(30, 40, 0, Type::touch), up(30, 40, Type::touch)},
         "move capture click"},
        {"a double tap 12 pixels off is a double-click",
         {over(30, 40, Type::touch), down(30, 40, 0, Type::touch), up(30, 40, Type::touch), over(42, 40, Type::touch),
          down(42, 40, 250, Type::touch)},
         "move capture click move capture dblclick"},
        {"a pen's double tap as a finger's",
         {down(30, 40, 0, Type::pen), up(30, 40, Type::pen), down(42, 40, 250, Type::pen)},
         "capture click capture dblclick"},
        {"a mouse click and a tap are not one double-click",
         {down(30, 40, 0), up(30, 40), down(30, 40, 100, Type::touch), up(30, 40, Type::touch)},
         "capture click capture click"},
        {"a second finger is ignored", {down(50, 50, 0, Type::touch), second_finger}, "capture"},
        {"the right button: held, but no click",
         {down(50, 50, 0, Type::mouse, 2), mv(-5, -5), up(-5, -5, Type::mouse, 2)},
         "capture move"},
        {"a second button pressed and the first released while moving: still held, no move of its own",
         {down(50, 50, 0), right_chorded, left_released, mv(-10, 50)},
         "capture click move"},
        {"a touch the browser took releases nothing",
         {down(50, 50, 0, Type::touch), gesture, mv(-5, -5, Type::touch)},
         "capture"},
        {"the middle button is held too", {down(50, 50, 0, Type::mouse, 1), mv(-5, -5)}, "capture move"},
        {"the back button presses nothing", {down(50, 50, 0, Type::mouse, 3), mv(-5, -5)}, ""},
    };
    // Each case runs through its own events_of, so no state is shared between cases.
    for (const PointerCase& c : cases) EXPECT_EQ(events_of(c.events), c.expected) << c.what;
}

TEST(WebPointers, MovesCarryTheAreaUnitsOfTheirCssPixel) {
    web_input::Pointers pointers;
    EventQueue queue;
    // A touch at fractional CSS pixels (12.5, 78.25). The expected units come from units_at with
    // scale 1, so the fractions are passed on rather than rounded away.
    pointers.over({Type::touch, true, -1, 0, 12.5, 78.25, 0}, queue);
    const auto out = queue.take();
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].kind, Kind::mouse_move);
    EXPECT_EQ(out[0].x, drawing_area::units_at(12.5, 78.25, 1).x);
    EXPECT_EQ(out[0].y, drawing_area::units_at(12.5, 78.25, 1).y);
}

}  // namespace

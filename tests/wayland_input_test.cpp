// Wayland seat events, made up, through the translation the platform uses:
// keys through real keymaps compiled from names, the modifiers the
// compositor reports, the client's own key repeat, and a seat whose devices
// come and go.

#include <gtest/gtest.h>

#include <vector>

#include "view/wayland/wayland_input.h"

namespace {

// Linux's evdev codes.
constexpr std::uint32_t key_esc = 1, key_equal = 13, key_a = 30, key_semicolon = 39, key_leftshift = 42,
                        key_comma = 51, key_dot = 52, key_kpasterisk = 55, key_space = 57, key_kpminus = 74,
                        key_kpplus = 78, key_kpslash = 98, key_enter = 28;
// Linux evdev button codes. The side button checks that a button other than left and right adds no
// event.
constexpr std::uint32_t btn_left = 0x110, btn_right = 0x111, btn_side = 0x113;
constexpr std::uint32_t shift_mask = 1;  // Shift is the keymaps' first modifier

using Kind = WindowEvent::Kind;

// Besides collecting the codes, this fails the test for any event that is not a key_press. Every
// caller therefore also checks that key handling queued nothing else.
std::vector<std::int16_t> codes(const EventQueue& events) {
    std::vector<std::int16_t> out;
    for (const auto& e : events) {
        EXPECT_EQ(e.kind, Kind::key_press);
        out.push_back(e.code);
    }
    return out;
}

// Press and release at time 0 into one queue. Each case expects at most one code, so the release
// must add no event.
std::vector<std::int16_t> typed(WaylandInput& input, std::uint32_t key) {
    EventQueue out;
    input.key(key, true, 0, out);
    input.key(key, false, 0, out);
    return codes(out);
}

// layout is compiled by set_keymap_from_names. modifiers goes in as the first argument of
// modifiers(). An empty expected list means the key types nothing.
struct KeyCase {
    const char* layout;
    std::uint32_t key;
    std::uint32_t modifiers;
    std::vector<std::int16_t> expected;
};

TEST(WaylandKeys, TypeCharacterCodesThroughTheSeatsKeymap) {
    const std::vector<KeyCase> cases = {
        {"us", key_esc, 0, {27}},
        {"us", key_kpplus, 0, {'+'}},
        {"us", key_kpminus, 0, {'-'}},
        {"us", key_kpasterisk, 0, {'*'}},
        {"us", key_kpslash, 0, {'/'}},
        {"us", key_space, 0, {' '}},
        {"us", key_comma, 0, {','}},
        {"us", key_dot, 0, {'.'}},
        {"us", key_equal, 0, {'='}},
        {"us", key_equal, shift_mask, {'+'}},  // the main keyboard's "+"
        {"us", key_a, 0, {'a'}},
        {"us", key_a, shift_mask, {'A'}},
        {"us", key_enter, 0, {13}},
        {"us", key_leftshift, 0, {}},       // a modifier types nothing
        {"de", key_semicolon, 0, {0xF6}},   // ö: Latin-1
        {"ru", key_a, 0, {}},               // ф: beyond Latin-1, nothing
    };
    // A fresh input per case, at scale 1, so no keymap or modifier state carries over from the
    // case before.
    for (const auto& c : cases) {
        WaylandInput input(1);
        ASSERT_TRUE(input.set_keymap_from_names(c.layout)) << c.layout;
        input.modifiers(c.modifiers, 0, 0, 0);
        EXPECT_EQ(typed(input, c.key), c.expected) << c.layout << " key " << c.key << " mods " << c.modifiers;
    }
}

// Shift is never pressed as a key here. Only the reported mask changes, and clearing it brings
// lowercase back at once.
TEST(WaylandKeys, ModifiersFollowTheCompositorsReport) {
    WaylandInput input(1);
    ASSERT_TRUE(input.set_keymap_from_names("us"));
    input.modifiers(shift_mask, 0, 0, 0);
    EXPECT_EQ(typed(input, key_a), std::vector<std::int16_t>{'A'});
    input.modifiers(0, 0, 0, 0);
    EXPECT_EQ(typed(input, key_a), std::vector<std::int16_t>{'a'});
}

// A failed set_keymap leaves no usable keymap: Escape types nothing even though "us" compiled just
// before. A press then sets no repeat deadline either.
TEST(WaylandKeys, NoKeymapOrOneThatDoesNotCompileTypesNothing) {
    WaylandInput input(1);
    EXPECT_EQ(typed(input, key_a), std::vector<std::int16_t>{});
    ASSERT_TRUE(input.set_keymap_from_names("us"));
    EXPECT_FALSE(input.set_keymap("xkb_keymap { this is not a keymap"));
    EXPECT_EQ(typed(input, key_esc), std::vector<std::int16_t>{});
    EventQueue out;
    input.key(key_a, true, 0, out);
    EXPECT_EQ(input.repeat_deadline(), WaylandInput::no_repeat);
}

// The string's length includes the trailing NUL. It must still compile and type '/' from the
// keypad, as the keymap compiled from names does.
TEST(WaylandKeys, AKeymapSentAsTextWithItsFinalNulCompiles) {
    WaylandInput names(1);
    ASSERT_TRUE(names.set_keymap_from_names("us"));
    // The compositor sends text like this one; its size counts the NUL.
    const std::string text = std::string("xkb_keymap {\n"
                                         "xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                                         "xkb_types { include \"complete\" };\n"
                                         "xkb_compat { include \"complete\" };\n"
                                         "xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                                         "};\n") + '\0';
    WaylandInput input(1);
    ASSERT_TRUE(input.set_keymap(text));
    EXPECT_EQ(typed(input, key_kpslash), std::vector<std::int16_t>{'/'});
}

// ---- repeat ----

class WaylandRepeat : public ::testing::Test {
protected:
    // Times here are microseconds. A press at t is first due at t + 600'000, and after that every
    // 1'000'000 / 25 = 40'000.
    void SetUp() override {
        ASSERT_TRUE(input.set_keymap_from_names("us"));
        input.repeat_info(25, 600);  // 40 ms apart after 600 ms
    }
    // Uses its own queue, so only the repeats due by `at` are returned. The member `out` keeps the
    // presses apart from them.
    std::vector<std::int16_t> due(Micros at) {
        EventQueue out;
        input.repeat_due(at, out);
        return codes(out);
    }
    WaylandInput input{1};
    EventQueue out;
};

// Trace: press at 1'000'000 sets the deadline to 1'600'000. One microsecond early nothing comes.
// At the deadline exactly one '+' comes and the next deadline is 1'640'000. Asked 100 µs late, it
// still moves on to 1'680'000.
TEST_F(WaylandRepeat, AHeldKeyRepeatsAtTheSeatsDelayAndRate) {
    input.key(key_kpplus, true, 1'000'000, out);
    EXPECT_EQ(codes(out), std::vector<std::int16_t>{'+'});
    EXPECT_EQ(input.repeat_deadline(), 1'600'000);
    EXPECT_EQ(due(1'599'999), std::vector<std::int16_t>{});
    EXPECT_EQ(due(1'600'000), std::vector<std::int16_t>{'+'});
    EXPECT_EQ(input.repeat_deadline(), 1'640'000);
    EXPECT_EQ(due(1'640'100), std::vector<std::int16_t>{'+'});
    EXPECT_EQ(input.repeat_deadline(), 1'680'000);  // on the schedule, not from when it ran
    // Releasing the repeating key clears the deadline, so even a call long after gives nothing.
    input.key(key_kpplus, false, 1'690'000, out);
    EXPECT_EQ(input.repeat_deadline(), WaylandInput::no_repeat);
    EXPECT_EQ(due(5'000'000), std::vector<std::int16_t>{});
}

// Asked 9'400'000 µs after the first deadline, this yields one repeat, not a burst. The next
// deadline is then 40'000 after the time asked, not on the missed schedule, unlike the 100 µs
// lateness above.
TEST_F(WaylandRepeat, AfterAStallOneRepeatNotABurst) {
    input.key(key_space, true, 0, out);
    EXPECT_EQ(due(10'000'000), std::vector<std::int16_t>{' '});
    EXPECT_EQ(input.repeat_deadline(), 10'040'000);
}

// The press comes with Shift, but Shift is cleared before the repeat. The repeat gives 'a', so
// each repeat is translated with the modifiers current when it is due.
TEST_F(WaylandRepeat, RepeatsFollowTheModifiersOfTheMoment) {
    input.modifiers(shift_mask, 0, 0, 0);
    input.key(key_a, true, 0, out);
    input.modifiers(0, 0, 0, 0);
    EXPECT_EQ(due(600'000), std::vector<std::int16_t>{'a'});
}

// Each ender runs after a fresh keypad-minus press that has set a deadline. Afterwards there must
// be no deadline and nothing due at 1'000'000, well past the first repeat at 600'000.
TEST_F(WaylandRepeat, WhatEndsARepeat) {
    struct Ender {
        const char* what;
        void (*end)(WaylandInput&);
    };
    const std::vector<Ender> enders = {
        {"leave", [](WaylandInput& i) { i.keyboard_leave(); }},
        {"enter", [](WaylandInput& i) { i.keyboard_enter(); }},
        {"keyboard gone", [](WaylandInput& i) { i.keyboard_gone(); }},
        {"rate 0", [](WaylandInput& i) { i.repeat_info(0, 600); }},
        {"new keymap", [](WaylandInput& i) { ASSERT_TRUE(i.set_keymap_from_names("de")); }},
        {"a key that does not repeat", [](WaylandInput& i) {
             EventQueue ignored;
             i.key(key_leftshift, true, 100, ignored);
         }},
    };
    // repeat_info is restored on every round because the "rate 0" ender sets the rate to 0. The
    // enders after "new keymap" run with the "de" keymap it leaves behind.
    for (const auto& e : enders) {
        input.repeat_info(25, 600);
        input.key(key_kpminus, true, 0, out);
        ASSERT_NE(input.repeat_deadline(), WaylandInput::no_repeat) << e.what;
        e.end(input);
        EXPECT_EQ(input.repeat_deadline(), WaylandInput::no_repeat) << e.what;
        EXPECT_EQ(due(1'000'000), std::vector<std::int16_t>{}) << e.what;
    }
}

// Space, pressed at 100'000, takes over the repeat. Releasing a, which is not the repeating key,
// keeps it, so at 100'000 + 600'000 = 700'000 a space is due.
TEST_F(WaylandRepeat, ReleasingAnotherKeyKeepsTheRepeat) {
    input.key(key_a, true, 0, out);
    input.key(key_space, true, 100'000, out);  // the newest key repeats
    input.key(key_a, false, 200'000, out);
    EXPECT_EQ(due(700'000), std::vector<std::int16_t>{' '});
}

// With rate 0 a press sets no deadline at all, whatever the delay.
TEST_F(WaylandRepeat, RateZeroMeansNoRepeat) {
    input.repeat_info(0, 0);
    input.key(key_a, true, 0, out);
    EXPECT_EQ(input.repeat_deadline(), WaylandInput::no_repeat);
}

// ---- pointer ----

TEST(WaylandPointer, MovesInTheAreasUnitsAtTheWindowsScale) {
    // Positions are given at scale, so each scale must give the same results. The enter at (2, 2)
    // × scale gives the move to (0, 0). The two off-area motions add no event, so only two moves
    // are queued. The last move expects x = (76.5 − 2) × 14.88279 / 149 and y = (100 − 2) ×
    // 29.84375 / 764.
    for (const int scale : {1, 2, 3}) {
        WaylandInput input(scale);
        EventQueue out;
        input.pointer_enter(2.0 * scale, 2.0 * scale, out);          // the inner area's corner
        input.pointer_motion(151.0 * scale, 352.0 * scale - 1, out);  // past the right edge: the border
        input.pointer_motion(76.5 * scale, 384.0 * scale, out);       // below the window
        input.pointer_motion(76.5 * scale, 100.0 * scale, out);
        ASSERT_EQ(out.size(), 2U) << scale;
        EXPECT_EQ(out[0].kind, Kind::mouse_move);
        EXPECT_FLOAT_EQ(out[0].x, 0);
        EXPECT_FLOAT_EQ(out[0].y, 0);
        EXPECT_FLOAT_EQ(out[1].x, static_cast<float>(74.5 * 14.88279 / 149));
        EXPECT_FLOAT_EQ(out[1].y, static_cast<float>(98 * 29.84375 / 764));
    }
}

// Re-entering at the position already reported queues nothing. Entering at 51 queues a move, and
// the motion to that same spot adds none, so only a change of position is reported. The second
// move's x is (51 − 2) × 14.88279 / 149.
TEST(WaylandPointer, AnEnterIsAMoveOnlyToANewPosition) {
    WaylandInput input(1);
    EventQueue out;
    input.pointer_enter(50, 60, out);  // in from elsewhere
    input.pointer_leave();
    input.pointer_enter(50, 60, out);  // the compositor entered again, no move
    input.pointer_leave();
    input.pointer_enter(51, 60, out);
    input.pointer_motion(51, 60, out);  // the motion that brought it: the same move
    ASSERT_EQ(out.size(), 2U);
    EXPECT_FLOAT_EQ(out[1].x, static_cast<float>(49 * 14.88279 / 149));
}

// Of the four press-release pairs only the left ones give events. The second left pair, 400 ms
// after the first, gives a dbl_click instead of a second click, and the right and side buttons add
// nothing.
TEST(WaylandPointer, ClicksAndDoubleClicksAtTheLastPosition) {
    WaylandInput input(1);
    EventQueue out;
    input.pointer_enter(50, 50, out);
    input.pointer_button(btn_left, true, 1000, out);
    input.pointer_button(btn_left, false, 1050, out);
    input.pointer_button(btn_left, true, 1400, out);  // within 500 ms: the DblClick
    input.pointer_button(btn_left, false, 1450, out);
    input.pointer_button(btn_right, true, 3000, out);
    input.pointer_button(btn_right, false, 3050, out);
    input.pointer_button(btn_side, true, 4000, out);
    input.pointer_button(btn_side, false, 4050, out);
    std::vector<Kind> kinds;
    for (const auto& e : out) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::mouse_move, Kind::click, Kind::dbl_click}));
}

// out.take() empties the queue, as the size checks after it rely on. While the left button is
// held, a motion outside the area still gives a move with negative x. After release, leave or
// pointer_gone a similar motion gives none. A release that comes later gives no click.
TEST(WaylandPointer, AHeldButtonKeepsMovesComingUntilReleaseLeaveOrLoss) {
    for (const char* end : {"release", "leave", "pointer gone"}) {
        WaylandInput input(1);
        EventQueue out;
        input.pointer_enter(50, 50, out);
        input.pointer_button(btn_left, true, 0, out);
        out.take();
        input.pointer_motion(-20, 500, out);  // outside, held: still the area's
        ASSERT_EQ(out.size(), 1U) << end;
        EXPECT_LT(out[0].x, 0);
        if (std::string(end) == "release") input.pointer_button(btn_left, false, 10, out);
        if (std::string(end) == "leave") input.pointer_leave();
        if (std::string(end) == "pointer gone") input.pointer_gone();
        out.take();
        input.pointer_motion(-21, 500, out);
        EXPECT_TRUE(out.empty()) << end;
        input.pointer_button(btn_left, false, 20, out);  // a late release makes no Click
        EXPECT_TRUE(out.empty()) << end;
    }
}

}  // namespace

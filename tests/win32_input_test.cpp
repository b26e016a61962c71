// Window messages in the program's terms, from made-up messages: no Windows
// needed. (The pointer's own rules are pointer_tracker_test's; this is the
// mapping of the system's messages onto them, and what the window procedure
// is told to do.)

#include "view/win32/win32_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace msg = win32_message;
using Message = Win32Input::Message;

// A pointer message's lparam: client x and y, each a signed 16-bit half.
std::int64_t at(int x, int y) {
    // Casting to uint16_t keeps the low 16 bits of two's complement: x = -20 becomes 0xFFEC, with
    // y in bits 16 to 31. The translation must sign-extend each half to get -20 back.
    return static_cast<std::int64_t>(static_cast<std::uint16_t>(x)) |
           static_cast<std::int64_t>(static_cast<std::uint16_t>(y)) << 16;
}
// The wparam is 0, so a move carries no button flags of its own.
Message move(int x, int y) { return {msg::mouse_move, 0, at(x, y)}; }
Message pointer(std::uint32_t id, int x, int y) { return {id, 0, at(x, y)}; }
// The wparam is the UTF-16 unit; 0xD83D is a lone high surrogate, which must type nothing.
Message character(std::uint64_t unit) { return {msg::character, unit, 0}; }

// Renders each event as a word, with key presses as "key" plus their code.
std::string words_of(const EventQueue& queue) {
    std::string words;
    for (const WindowEvent& e : queue) {
        if (!words.empty()) words += ' ';
        switch (e.kind) {
            case WindowEvent::Kind::key_press: words += "key" + std::to_string(e.code); break;
            case WindowEvent::Kind::click: words += "click"; break;
            case WindowEvent::Kind::dbl_click: words += "dblclick"; break;
            case WindowEvent::Kind::close_request: words += "close"; break;
            case WindowEvent::Kind::mouse_move: words += "move"; break;
        }
    }
    return words;
}

std::string translated(const std::vector<Message>& messages, int scale = 1) {
    EventQueue queue;
    // A fresh Win32Input for each sequence, posting into the local queue, so held buttons and last
    // positions never carry over.
    Win32Input input(scale, queue);
    for (const Message& m : messages) input.translate(m);
    return words_of(queue);
}

TEST(Win32Input, InputForTheDrawingArea) {
    struct Case {
        const char* what;
        std::vector<Message> messages;
        const char* expected;
        int scale = 1;
    };
    // At scale 1 the area leaves out x = 1 and takes x = 12. At scale 2 the border doubles to 4
    // pixels, so (3,3) is out and (4,4) is in.
    const Case cases[] = {
        {"typed characters, Esc among them; the keypad's types the same",
         {character('+'), character(27), character('*')},
         "key43 key27 key42"},
        {"no character, and none beyond Latin-1 (no key of the table types one)",
         {character(0), character(0x20AC), character(0xD83D)},
         ""},
        {"Latin-1 up to its last", {character(0xFF)}, "key255"},
        {"moves over the inner area; the border is not the area's",
         {move(12, 78), move(1, 100), move(150, 351)},
         "move move"},
        {"a move where the pointer already is is none of the user's",
         {move(40, 40), move(40, 40), move(41, 40)},
         "move move"},
        {"nor one where a click just was", {pointer(msg::left_down, 50, 50), move(50, 50), move(50, 51)}, "move"},
        {"a click: press and release over the area",
         {pointer(msg::left_down, 50, 50), pointer(msg::left_up, 50, 50)},
         "click"},
        {"the system's double-click: a Click, then a DblClick for the second press",
         {pointer(msg::left_down, 50, 50), pointer(msg::left_up, 50, 50), pointer(msg::left_double, 51, 50),
          pointer(msg::left_up, 51, 50)},
         "click dblclick"},
        {"a double-click whose first press was on the border is a press like any",
         {pointer(msg::left_down, 1, 50), pointer(msg::left_up, 1, 50), pointer(msg::left_double, 50, 50),
          pointer(msg::left_up, 50, 50)},
         "click"},
        {"the other buttons click nothing, double or not",
         {pointer(msg::right_down, 50, 50), pointer(msg::right_up, 50, 50), pointer(msg::right_double, 50, 50),
          pointer(msg::right_up, 50, 50), pointer(msg::middle_double, 50, 50), pointer(msg::middle_up, 50, 50)},
         ""},
        {"a button held over the area keeps moves coming from beyond the window, at negative places too",
         {pointer(msg::right_down, 50, 50), move(-20, 400), move(-30, -20), pointer(msg::right_up, -30, -20),
          move(-40, -20)},
         "move move"},
        {"capture taken by another window: the held button is forgotten",
         {pointer(msg::middle_down, 50, 50), {msg::capture_changed}, move(-20, 400)},
         ""},
        {"the close (Alt+F4, the taskbar)", {{msg::close}}, "close"},
        {"the session ends: a close; the session asking whether it may end: nothing yet",
         {{msg::query_end_session}, {msg::end_session, 0}, {msg::end_session, 1}},
         "close"},
        {"at scale 2 the inner area starts 4 pixels in and ends 4 before the right edge",
         {move(3, 3), move(4, 4), move(301, 703), move(302, 703)},
         "move move",
         2},
    };
    for (const Case& c : cases) EXPECT_EQ(translated(c.messages, c.scale), c.expected) << c.what;
}

// A pointer at ((2 + 100)·s, (2 + 200)·s) is area pixel (100, 200) once the border of 2·s is taken
// off and the rest divided by s. For example, at scale 3, (306 - 6) / 3 = 100.
TEST(Win32Input, PointerUnitsAtEveryScale) {
    // The same point of the picture gives the same units at scale 1 and 3,
    // and after a change of scale.
    const float x = static_cast<float>(100 * 14.88279 / 149), y = static_cast<float>(200 * 29.84375 / 764);
    for (int scale : {1, 3}) {
        EventQueue queue;
        Win32Input input(scale, queue);
        input.translate(move((2 + 100) * scale, (2 + 200) * scale));
        ASSERT_EQ(queue.size(), 1U);
        EXPECT_FLOAT_EQ(queue[0].x, x) << "scale " << scale;
        EXPECT_FLOAT_EQ(queue[0].y, y) << "scale " << scale;
    }
    EventQueue queue;
    Win32Input input(1, queue);
    // After rescale the same Win32Input reads (204, 404) with the new border and divisor: (204 -
    // 4) / 2 = 100. The result matches scale 1.
    input.rescale(2);
    input.translate(move(204, 404));
    ASSERT_EQ(queue.size(), 1U);
    EXPECT_FLOAT_EQ(queue[0].x, x);
    EXPECT_FLOAT_EQ(queue[0].y, y);

    // Left of and above the window, while a button holds the pointer: the
    // halves are signed.
    input.translate(pointer(msg::left_down, 50, 50));
    // Only the preceding press over the area lets a move outside the window through.
    input.translate(move(-20, -10));
    // The press itself posted nothing, because a click comes on release, so the move is the second
    // event.
    ASSERT_EQ(queue.size(), 2U);
    // Worked: (-20 - 4) / 2 = -12 area pixels. Written against the scale-2 denominators, that is
    // -24 over 298 (twice 149) and -14 over 1528 (twice 764).
    EXPECT_FLOAT_EQ(queue[1].x, static_cast<float>(-24 * 14.88279 / 298));
    EXPECT_FLOAT_EQ(queue[1].y, static_cast<float>(-14 * 29.84375 / 1528));
}

TEST(Win32Input, WhatTheWindowProcedureIsTold) {
    EventQueue queue;
    Win32Input input(1, queue);
    // Handled here, with the system's answer where one is asked for.
    EXPECT_TRUE(input.translate({msg::close}).handled);
    // The query gets an answer of 1 and, as the table above shows, posts no close.
    const Win32Input::Answer may_end = input.translate({msg::query_end_session});
    EXPECT_TRUE(may_end.handled);
    EXPECT_EQ(may_end.result, 1);
    EXPECT_FALSE(input.translate({0x000F}).handled) << "WM_PAINT is the platform's";

    // The capture follows the buttons held over the area.
    input.translate(pointer(msg::left_down, 1, 1));
    // A press on the border does not start holding the pointer.
    EXPECT_FALSE(input.holding()) << "a press on the border";
    input.translate(pointer(msg::left_down, 50, 50));
    input.translate(pointer(msg::right_down, 50, 50));
    input.translate(pointer(msg::left_up, 50, 50));
    // The left release leaves the right held, so holding continues.
    EXPECT_TRUE(input.holding());
    input.translate(pointer(msg::right_up, 200, 50));
    // Holding ends when the last held button is released, even at (200, 50).
    EXPECT_FALSE(input.holding());
}

// The scale is dpi/96, rounded half up, at least 1 and at most 8. So 143 (1.49) gives 1, 144 (1.5)
// gives 2, 0 gives 1, and 960 (10) gives 8.
TEST(Win32Density, ScaleFromDpi) {
    struct Case {
        unsigned dpi;
        int scale;
    };
    const Case cases[] = {{0, 1},   {96, 1},  {120, 1}, {143, 1}, {144, 2}, {192, 2},
                          {239, 2}, {240, 3}, {288, 3}, {768, 8}, {960, 8}};
    for (const Case& c : cases) EXPECT_EQ(scale_for_dpi(c.dpi), c.scale) << c.dpi << " dpi";
}

// 60 Hz gives 1e6/60 = 16666.7, rounded to 16667. The stated 59, 29 and 119 give 1001/1000 of the
// periods for 60, 30 and 120 (16683, 33367, 8342), while 143 is a plain 1e6/143. Both 0 and 1 give
// 0.
TEST(Win32Density, RefreshPeriodFromStatedRate) {
    struct Case {
        unsigned hertz;
        std::int64_t period;
    };
    const Case cases[] = {{0, 0},      {1, 0},      {60, 16667}, {59, 16683}, {29, 33367},
                          {75, 13333}, {119, 8342}, {120, 8333}, {143, 6993}, {144, 6944}};
    for (const Case& c : cases) EXPECT_EQ(refresh_period_for(c.hertz), c.period) << c.hertz << " Hz";
}

}  // namespace

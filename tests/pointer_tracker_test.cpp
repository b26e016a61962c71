// The pointer's rules from made-up pointer events: which moves belong to the
// drawing area, what makes a Click and a DblClick. No display.

#include "view/pointer_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/drawing_area.h"

namespace {

using Button = PointerTracker::Button;

// One made-up pointer event. ms is the press time that the double-click rule compares, and button
// defaults to left.
struct Step {
    enum class Kind { move, press, release } kind;
    double x, y;
    std::uint32_t ms = 0;
    Button button = Button::left;
};
Step mv(double x, double y) { return {Step::Kind::move, x, y}; }
Step down(double x, double y, std::uint32_t ms, Button b = Button::left) { return {Step::Kind::press, x, y, ms, b}; }
// A release carries no time, since tracker.release takes none.
Step up(double x, double y, Button b = Button::left) { return {Step::Kind::release, x, y, 0, b}; }

// What a sequence becomes, compactly: "move click dblclick".
std::string events_of(const std::vector<Step>& steps, int scale = 1) {
    // The tracker appends each event it makes to out, in order; the words are read back from
    // there.
    PointerTracker tracker(scale);
    EventQueue out;
    for (const Step& s : steps) {
        if (s.kind == Step::Kind::move) tracker.motion(s.x, s.y, out);
        if (s.kind == Step::Kind::press) tracker.press(s.button, s.x, s.y, s.ms, out);
        if (s.kind == Step::Kind::release) tracker.release(s.button, s.x, s.y, out);
    }
    // The words are joined by single spaces, so a sequence that makes nothing gives "", which is
    // what the border cases expect.
    std::string words;
    for (const WindowEvent& e : out) {
        if (!words.empty()) words += ' ';
        words += e.kind == WindowEvent::Kind::mouse_move ? "move"
                 : e.kind == WindowEvent::Kind::click    ? "click"
                                                         : "dblclick";
    }
    return words;
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* expected;
    int scale = 1;
};

// In these cases, window x 1 and 151 and y 0 and 352 lie outside the area, and 12..150 lies
// inside. A second left press within 500 ms inclusive and 4 pixels counts as a double-click. In
// the wrapping case, 0x40 - 0xFFFFFF00 in unsigned 32-bit arithmetic is 0x140 = 320 ms, so the
// presses still pair. At scale 2 the border width and the reach both double.
TEST(PointerTracker, Sequences) {
    const Case cases[] = {
        {"moves over the inner area", {mv(12, 78), mv(150, 351)}, "move move"},
        {"the border and below the window are not the area", {mv(1, 100), mv(151, 100), mv(100, 0), mv(60, 352)}, ""},
        {"a press over the area keeps moves coming anywhere until released",
         {down(50, 50, 0, Button::right), mv(-20, 400), mv(0, 5), up(-20, 400, Button::right), mv(0, 5)},
         "move move"},
        {"a press on the border does not", {down(1, 50, 0, Button::right), mv(0, 5)}, ""},
        {"the pointer reported again where it was is no move", {mv(50, 60), mv(50, 60), mv(50.5, 60)}, "move move"},
        {"nor where it was pressed or released",
         {down(50, 60, 0, Button::right), mv(50, 60), up(70, 80, Button::right), mv(70, 80)},
         ""},
        {"a click is a left press and release over the area", {down(50, 50, 0), up(60, 70)}, "click"},
        {"released on the border", {down(50, 50, 0), up(152, 70)}, ""},
        {"pressed on the border", {down(0, 50, 0), up(50, 50)}, ""},
        {"the right button clicks nothing", {down(50, 50, 0, Button::right), up(50, 50, Button::right)}, ""},
        {"a double-click is one Click, then DblClick",
         {down(50, 50, 1000), up(50, 50), down(51, 49, 1400), up(51, 49)},
         "click dblclick"},
        {"the second press 500 ms after the first still counts",
         {down(50, 50, 0), up(50, 50), down(50, 50, 500)},
         "click dblclick"},
        {"501 ms is two clicks", {down(50, 50, 0), up(50, 50), down(50, 50, 501), up(50, 50)}, "click click"},
        {"4 pixels away still counts", {down(50, 50, 0), up(50, 50), down(54, 46, 100)}, "click dblclick"},
        {"5 pixels away is two clicks", {down(50, 50, 0), up(50, 50), down(55, 50, 100), up(55, 50)}, "click click"},
        {"a third quick press starts afresh",
         {down(50, 50, 0), up(50, 50), down(50, 50, 100), up(50, 50), down(50, 50, 200), up(50, 50)},
         "click dblclick click"},
        {"the server's clock wrapping between the presses",
         {down(50, 50, 0xFFFFFF00U), up(50, 50), down(50, 50, 0x40)},
         "click dblclick"},
        {"a first press on the border begins no double-click",
         {down(1, 50, 0), up(1, 50), down(50, 50, 100), up(50, 50)},
         "click"},
        {"at scale 2 the border is 4 pixels wide", {mv(3, 100), mv(4, 100), down(3, 50, 0), up(3, 50)}, "move", 2},
        {"at scale 2 the double-click reach is 8 pixels",
         {down(50, 50, 0), up(50, 50), down(58, 50, 100), down(80, 80, 5000), up(80, 80), down(89, 80, 5100),
          up(89, 80)},
         "click dblclick click click",
         2},
    };
    // Each case runs on a fresh tracker, and a failure names the case.
    for (const Case& c : cases) EXPECT_EQ(events_of(c.steps, c.scale), c.expected) << c.what;
}

// At scale 2, window point (24,156) must give the same area units as (12,78) at scale 1. The press
// at (50,50) is inside the 4-pixel border, so the later move to (-30,-40) is still reported, with
// negative units. The press itself adds no event, which leaves two. forget_buttons drops the hold.
TEST(PointerTracker, MovesCarryTheAreaUnitsAndGoNegativeOutside) {
    PointerTracker tracker(2);
    EventQueue out;
    tracker.motion(24, 156, out);
    tracker.press(Button::left, 50, 50, 0, out);
    tracker.motion(-30, -40, out);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_EQ(out[0].x, drawing_area::units_at(12, 78, 1).x);
    EXPECT_EQ(out[0].y, drawing_area::units_at(12, 78, 1).y);
    EXPECT_LT(out[1].x, 0);
    EXPECT_LT(out[1].y, 0);
    EXPECT_TRUE(tracker.holding());
    tracker.forget_buttons();
    EXPECT_FALSE(tracker.holding());
}

}  // namespace

// What a present shows of a batch of ticks, against a plain per-pixel sum of
// the frames' pixels: the latest frame under 9 ticks or when every tick
// showed the same slot, the weighted average from 9 on.

#include "core/tick_blend.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frames/image_holders.h"
#include "frames/stored_records.h"
#include "tests/plain_average.h"

namespace {

struct Frames {
    ImageHolders holders{stored_records()};
    FrameTable table{};
    Frames() {
        for (int slot = 0; slot < frame_count; ++slot)
            table[static_cast<std::size_t>(slot)] = &holders.picture(slot + 1);
    }
};

const Frames& frames() {
    static const Frames f;
    return f;
}

// Ticks in the order they run: so many of this slot, then so many of that.
using SlotRun = std::pair<int, int>;  // slot, ticks

// The runs' ticks, slot by slot, for the plain average.
GreyPicture plain_average(const std::vector<SlotRun>& runs) {
    std::vector<int> slots;
    for (const auto& [slot, ticks] : runs) slots.insert(slots.end(), static_cast<std::size_t>(ticks), slot);
    return plain_average(frames().table, slots);
}

ScreenPicture blend_of(TickBlend& blend, const std::vector<SlotRun>& runs) {
    for (const auto& [slot, ticks] : runs)
        for (int i = 0; i < ticks; ++i) blend.count(slot);
    return blend.take_picture(frames().table);
}

struct BlendCase {
    std::string name;
    std::vector<SlotRun> runs;
    int pure_slot;  // the frame shown as it is, or -1 for grey levels
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class Blend : public testing::TestWithParam<BlendCase> {};

TEST_P(Blend, ShowsTheLatestFrameOrTheWeightedAverage) {
    const BlendCase& c = GetParam();
    TickBlend blend;
    const ScreenPicture shown = blend_of(blend, c.runs);
    if (c.pure_slot >= 0) {
        ASSERT_EQ(shown.grey(), nullptr);
        EXPECT_EQ(shown.frame(), frames().table[static_cast<std::size_t>(c.pure_slot)]);
        return;
    }
    ASSERT_EQ(shown.frame(), nullptr);
    ASSERT_NE(shown.grey(), nullptr);
    EXPECT_EQ(first_difference(*shown.grey(), plain_average(c.runs)), "");
}

// A whole turn of lift `lift` from phase `from`, `ticks` ticks in all, one
// tick a phase as the running animation goes.
std::vector<SlotRun> turning(int lift, int from, int ticks) {
    std::vector<SlotRun> runs;
    for (int i = 0; i < ticks; ++i) runs.push_back({18 * lift + (from + i) % 18, 1});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(
    Batches, Blend,
    testing::Values(BlendCase{"one_tick", {{5, 1}}, 5},
                    BlendCase{"eight_ticks_of_eight_slots_the_latest", turning(0, 3, 8), 10},
                    BlendCase{"nine_ticks_of_nine_slots_grey", turning(0, 3, 9), -1},
                    BlendCase{"all_one_slot_pure", {{40, 16667}}, 40},
                    BlendCase{"all_one_slot_in_runs_pure", {{7, 5}, {7, 500}}, 7},
                    BlendCase{"two_slots_3_to_7", {{2, 3}, {3, 7}}, -1},
                    BlendCase{"two_slots_of_two_lifts", {{20, 600}, {47, 9000}}, -1},
                    BlendCase{"a_whole_turn_even", turning(1, 0, 18 * 40), -1},
                    BlendCase{"a_refresh_at_full_speed", turning(0, 5, 16667), -1},
                    BlendCase{"sums_past_16_bits", turning(2, 7, 70001), -1},
                    BlendCase{"backward_eleven_ticks",
                              {{9, 1}, {8, 1}, {7, 1}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {17, 1}},
                              -1}),
    [](const testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

TEST(Blend, TwoSlotsGiveTheirSharesRoundedHalfUp) {
    // 3 ticks of one frame and 7 of another: white in both 255, in the first
    // alone 76.5 -> 77, in the second alone 178.5 -> 179, in neither 0.
    TickBlend blend;
    const GreyPicture* grey = blend_of(blend, {{2, 3}, {3, 7}}).grey();
    ASSERT_NE(grey, nullptr);
    const Picture& first = *frames().table[2];
    const Picture& second = *frames().table[3];
    std::set<int> seen;
    for (int y = 0; y < Picture::height; ++y)
        for (int x = 0; x < Picture::width; ++x) {
            const int want = (first.is_white(x, y) ? 77 : 0) + (second.is_white(x, y) ? 179 : 0) -
                             (first.is_white(x, y) && second.is_white(x, y) ? 1 : 0);
            ASSERT_EQ(grey->row(y)[static_cast<std::size_t>(x)], want) << x << "," << y;
            seen.insert(want);
        }
    EXPECT_EQ(seen, (std::set<int>{0, 77, 179, 255})) << "the two frames differ both ways";
}

TEST(Blend, AWholeTurnIsGreyWhereItMovesAndBlackWhereItStandsStill) {
    TickBlend blend;
    const GreyPicture* grey = blend_of(blend, turning(0, 0, 18 * 100)).grey();
    ASSERT_NE(grey, nullptr);
    int black_everywhere = 0, grey_pixels = 0;
    std::set<int> levels;
    for (int y = 0; y < Picture::height; ++y)
        for (int x = 0; x < Picture::width; ++x) {
            int white = 0;
            for (int phase = 0; phase < 18; ++phase)
                white += frames().table[static_cast<std::size_t>(phase)]->is_white(x, y);
            const int level = grey->row(y)[static_cast<std::size_t>(x)];
            if (white == 0) {
                ++black_everywhere;
                ASSERT_EQ(level, 0) << x << "," << y << ": a line that never moves stays black";
            } else if (white < 18) {
                ++grey_pixels;
                levels.insert(level);
            }
            // 255 x white / 18: 3 of 18 is 42.5, shown as 43.
            if (white == 3) {
                ASSERT_EQ(level, 43) << x << "," << y;
            }
        }
    EXPECT_GT(black_everywhere, 500) << "the frame, the guide and the axle";
    EXPECT_GT(grey_pixels, 1000) << "the cam, the roller, the lever and the stem";
    EXPECT_GT(levels.size(), 10U) << "many shades of the moving parts";
}

TEST(Blend, EachPresentCountsOnlyTheTicksSinceTheLast) {
    TickBlend blend;
    EXPECT_TRUE(blend.empty());
    EXPECT_NE(blend_of(blend, turning(0, 0, 100)).grey(), nullptr);
    EXPECT_TRUE(blend.empty());
    EXPECT_EQ(blend_of(blend, {{4, 1}, {5, 1}}).frame(), frames().table[5]) << "two ticks after a grey present";
    // Other frames, then the same frames in other shares, then others again.
    for (const std::vector<SlotRun>& runs :
         {std::vector<SlotRun>{{30, 20}, {31, 20}}, std::vector<SlotRun>{{30, 5}, {31, 35}}, turning(2, 3, 40),
          std::vector<SlotRun>{{31, 9}, {30, 2}}}) {
        const ScreenPicture again = blend_of(blend, runs);
        ASSERT_NE(again.grey(), nullptr);
        EXPECT_EQ(first_difference(*again.grey(), plain_average(runs)), "") << runs.size() << " runs";
    }
}

}  // namespace

// What a present shows of a batch of ticks, against a plain per-pixel sum of
// the frames' pixels: the latest frame under 9 ticks or when every tick
// showed the same slot, the weighted average from 9 on.

#include "core/tick_blend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <random>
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

// What each of a run of presents must show, worked out plainly: under 9
// ticks, or all one slot, the latest frame; otherwise the grey levels, held
// against the present before when that was grey, rounded afresh when not.
struct PlainPresents {
    std::optional<GreyPicture> grey;  // the last present's, when it was grey
    const Picture* frame = nullptr;   // the last present's, when it was a frame
    std::set<int> grey_slots;         // what the last grey present blended

    struct Present {
        bool same;        // shows what the present before showed
        bool same_slots;  // grey, of the same slots as the grey present before
    };
    Present next(const std::vector<int>& slots) {
        const std::set<int> distinct(slots.begin(), slots.end());
        if (slots.size() < fewest_blended_ticks || distinct.size() == 1) {
            const Picture* latest = frames().table[static_cast<std::size_t>(slots.back())];
            const bool same = latest == frame;
            frame = latest;
            grey.reset();
            return {same, false};
        }
        GreyPicture levels = plain_average(frames().table, slots, grey ? &*grey : nullptr);
        const Present present{grey && grey->levels == levels.levels, grey && distinct == grey_slots};
        grey = levels;
        grey_slots = distinct;
        frame = nullptr;
        return present;
    }
};

std::vector<int> ticks_of(const std::vector<SlotRun>& runs) {
    std::vector<int> slots;
    for (const auto& [slot, ticks] : runs) slots.insert(slots.end(), static_cast<std::size_t>(ticks), slot);
    return slots;
}

// Each pixel's white ticks of a batch, row by row, and all its ticks.
struct Shares {
    std::vector<long long> white;
    long long total = 0;
};
Shares shares_of(const std::vector<int>& slots) {
    std::map<int, long long> ticks;
    for (const int slot : slots) ++ticks[slot];
    Shares s{std::vector<long long>(static_cast<std::size_t>(Picture::width * Picture::height)),
             static_cast<long long>(slots.size())};
    for (const auto& [slot, n] : ticks)
        for (int y = 0; y < Picture::height; ++y)
            for (int x = 0; x < Picture::width; ++x)
                if (frames().table[static_cast<std::size_t>(slot)]->is_white(x, y))
                    s.white[static_cast<std::size_t>(y * Picture::width + x)] += n;
    return s;
}

// How far 255 x white / total is from `level`, in levels times total.
long long off_by(const Shares& s, std::size_t pixel, int level) {
    return std::llabs(255 * s.white[pixel] - level * s.total);
}

// Over a run of presents, the pixels where holding mattered: held where
// rounding alone would have shown another level, or taken anew with the
// share exactly one level from the level held.
struct Holding {
    long long held_off_rounding = 0;
    long long one_level_exactly = 0;
};
void note_holding(const std::vector<int>& slots, const GreyPicture& held, Holding& h) {
    const Shares s = shares_of(slots);
    for (std::size_t pixel = 0; pixel < s.white.size(); ++pixel) {
        const int before = held.levels[pixel];
        const auto rounded = (510 * s.white[pixel] + s.total) / (2 * s.total);
        h.held_off_rounding += off_by(s, pixel, before) < s.total && rounded != before;
        h.one_level_exactly += off_by(s, pixel, before) == s.total;
    }
}

// Runs the batches through one blend, each present against the plain one.
Holding expect_presents_as_plain(const std::vector<std::vector<int>>& batches, const std::string& name) {
    TickBlend blend;
    PlainPresents plain;
    Holding holding;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const std::string what = name + ", present " + std::to_string(i);
        if (plain.grey) note_holding(batches[i], *plain.grey, holding);
        for (const int slot : batches[i]) blend.count(slot);
        const ScreenPicture shown = blend.take_picture(frames().table);
        const PlainPresents::Present want = plain.next(batches[i]);
        if (plain.frame != nullptr) {
            EXPECT_EQ(shown.frame(), plain.frame) << what;
        } else {
            EXPECT_EQ(shown.grey() != nullptr ? first_difference(*shown.grey(), *plain.grey) : "a frame", "") << what;
        }
        // Unchanged only when nothing would change; and a steady blur (the
        // same frames, the same levels) or the same frame again is seen so.
        if (blend.unchanged()) {
            EXPECT_TRUE(want.same) << what;
        }
        if (want.same && (plain.frame != nullptr || want.same_slots)) {
            EXPECT_TRUE(blend.unchanged()) << what;
        }
    }
    return holding;
}

std::vector<SlotRun> running_on(int& phase, int ticks) {
    std::vector<SlotRun> runs = turning(0, phase, ticks);
    phase = (phase + ticks) % 18;
    return runs;
}

struct HoldCase {
    std::string name;
    std::vector<std::vector<SlotRun>> batches;
    bool last_unchanged;
    bool one_level_exactly;  // some pixel's share is a whole level from the level it held
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class Holds : public testing::TestWithParam<HoldCase> {};

TEST_P(Holds, ALevelStaysWhileItsShareIsLessThanALevelAway) {
    const HoldCase& c = GetParam();
    std::vector<std::vector<int>> batches;
    for (const auto& runs : c.batches) batches.push_back(ticks_of(runs));
    const Holding holding = expect_presents_as_plain(batches, c.name);
    // Each case holds some pixel where rounding alone would show another
    // level: a blend that only rounds fails it.
    EXPECT_GT(holding.held_off_rounding, 0) << c.name;
    if (c.one_level_exactly) {
        EXPECT_GT(holding.one_level_exactly, 0) << c.name;
    }

    TickBlend blend;
    for (const auto& runs : c.batches) blend_of(blend, runs);
    EXPECT_EQ(blend.unchanged(), c.last_unchanged) << c.name;
}

std::vector<std::vector<SlotRun>> full_speed_presents(int count) {
    int phase = 0;
    std::vector<std::vector<SlotRun>> batches;
    for (int i = 0; i < count; ++i) batches.push_back(running_on(phase, 16666 + i % 2));
    return batches;
}

// Slots 2 and 3 in shares a : b.
std::vector<SlotRun> two(int a, int b) { return {{2, a}, {3, b}}; }

INSTANTIATE_TEST_SUITE_P(
    Batches, Holds,
    testing::Values(
        // 16,666 and 16,667 ticks from wherever the last ended: shares a
        // hair either side of a half level (white in 3 of 18 phases: 42.49
        // or 42.51) give the same greys, byte for byte.
        HoldCase{"steady_full_speed_same_greys", full_speed_presents(6), true, false},
        // 127.5 shows 128; then 127.245 (rounded 127) keeps it.
        HoldCase{"a_quarter_level_below_the_half_holds", {two(500, 500), two(499, 501)}, true, false},
        // 85 for a third of the ticks, 170 for two thirds; then shares of
        // 510 ticks: 85.5 holds 85, while 86 (exactly a level from 85) and
        // 83.5, 171.5 and 169 take their own levels.
        HoldCase{"a_level_or_more_shows", {{{0, 3}, {6, 3}, {12, 3}}, {{0, 172}, {6, 171}, {12, 167}}}, false, true},
        // A pure present between: 127.245 rounds afresh to 127, which then
        // holds at 127.5.
        HoldCase{"fewer_than_9_ticks_then_grey_starts_afresh",
                 {two(500, 500), {{5, 3}}, two(499, 501), two(500, 500)},
                 true,
                 false},
        HoldCase{"one_slot_then_grey_starts_afresh",
                 {two(500, 500), {{7, 600}}, two(499, 501), two(500, 500)},
                 true,
                 false}),
    [](const testing::TestParamInfo<HoldCase>& info) { return info.param.name; });

TEST(Blend, TheSameFrameAgainIsUnchanged) {
    TickBlend blend;
    blend_of(blend, {{5, 3}});
    EXPECT_FALSE(blend.unchanged()) << "the first picture";
    blend_of(blend, {{5, 4}});
    EXPECT_TRUE(blend.unchanged());
    blend_of(blend, {{6, 100}});
    EXPECT_FALSE(blend.unchanged());
    blend_of(blend, two(50, 50));
    EXPECT_FALSE(blend.unchanged()) << "grey after a frame";
}

TEST(Blend, LevelsStayWithinALevelOfTheirShareOverManyBatches) {
    // Batches of every size the loop makes, running on from where the last
    // ended, now and then backward, in another lift or all one slot.
    std::mt19937 rng(18);
    const int sizes[] = {3, 8, 9, 12, 17, 18, 25, 38, 37, 925, 926, 16666, 16667, 16667, 16666, 16666};
    std::vector<std::vector<int>> batches;
    int phase = 0, lift = 0;
    for (int i = 0; i < 90; ++i) {
        const int ticks = sizes[rng() % std::size(sizes)];
        const unsigned what = rng() % 10;
        if (what == 0) lift = (lift + 1) % 3;
        std::vector<int> slots;
        for (int t = 0; t < ticks; ++t) {
            if (what != 1) phase = (phase + (what == 2 ? 17 : 1)) % 18;
            slots.push_back(18 * lift + phase);
        }
        batches.push_back(slots);
    }
    const Holding holding = expect_presents_as_plain(batches, "many batches");
    EXPECT_GT(holding.held_off_rounding, 0);

    // And, worked out from the shares alone: every level less than one
    // level from its batch's share.
    TickBlend blend;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        for (const int slot : batches[i]) blend.count(slot);
        const GreyPicture* grey = blend.take_picture(frames().table).grey();
        if (grey == nullptr) continue;
        const Shares s = shares_of(batches[i]);
        for (std::size_t pixel = 0; pixel < s.white.size(); ++pixel)
            ASSERT_LT(off_by(s, pixel, grey->levels[pixel]), s.total)
                << "present " << i << ", pixel " << pixel << ": level " << int{grey->levels[pixel]} << " for "
                << s.white[pixel] << " white of " << s.total;
    }
}

}  // namespace

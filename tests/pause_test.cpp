// The pause: how long it lasts for a delay count.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pause.h"

namespace {

// The table pins pause_passes to the whole part of k plus one for counts from zero up, and to 0
// for negative counts and NaN. For example, 12.7 gives 13 and 0.99 gives 1.
TEST(PausePasses, FloorPlusOneAndNoneWhenNegative) {
    struct PassCase {
        float k;
        std::int64_t passes;
    };
    const PassCase cases[] = {
        {-1, 0},         {-0.5F, 0},       {0, 1},       {0.99F, 1},
        {12.7F, 13},     {14100, 14101},   {80000, 80001}, {1000000, 1000001},
        {std::nanf(""), 0},
    };
    for (const PassCase& c : cases) EXPECT_EQ(pause_passes(c.k), c.passes) << "k " << c.k;
}

// The largest float is about 3.4e38, far beyond any int64. The result must still exceed 2^40, and
// infinity must give exactly the same capped value.
TEST(PausePasses, AnEnormousCountStaysFinite) {
    const std::int64_t passes = pause_passes(std::numeric_limits<float>::max());
    EXPECT_GT(passes, std::int64_t{1} << 40);
    EXPECT_EQ(pause_passes(std::numeric_limits<float>::infinity()), passes);
}

// A negative count gives no passes, yet its pause still lasts 1, so time always advances.
TEST(PauseLength, EveryPauseMovesTheScheduleAtLeastOneMicrosecond) {
    EXPECT_EQ(pause_length(-3), 1);
    EXPECT_EQ(pause_length(0), 1);
    EXPECT_EQ(pause_length(12.7F), 13);
    EXPECT_EQ(pause_length(1000000), 1000001);
}

}  // namespace

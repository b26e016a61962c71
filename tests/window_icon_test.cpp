// The window icon as the platform layer receives it: the sizes in order, the
// committed drawings, the light tile with its dark rim.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "view/window_icon.h"

namespace {

struct Argb {
    int a, r, g, b;
    int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

Argb pixel(const IconImage& icon, int x, int y) {
    const std::uint32_t p = icon.argb[static_cast<std::size_t>(y * icon.size + x)];
    return {static_cast<int>(p >> 24), static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
            static_cast<int>(p & 0xFF)};
}

TEST(WindowIcons, SmallestFirstEachSquare) {
    std::vector<int> sizes;
    for (const IconImage& icon : window_icons()) {
        sizes.push_back(icon.size);
        EXPECT_EQ(icon.argb.size(), static_cast<std::size_t>(icon.size * icon.size)) << icon.size << " px";
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64}));
}

// Across the middle row from the left: clear ground outside the rounded
// tile, then its dark rim, then the light tile, so that the icon stands out
// on a light panel and on a dark one.
TEST(WindowIcons, ALightTileWithADarkRimOnClearCorners) {
    for (const IconImage& icon : window_icons()) {
        const int last = icon.size - 1;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}})
            EXPECT_EQ(pixel(icon, x, y).a, 0) << icon.size << " px, corner " << x << "," << y;
        const int y = icon.size / 2;
        int x = 0;
        while (x < icon.size && pixel(icon, x, y).a < 255) ++x;
        ASSERT_LT(x, icon.size / 4) << icon.size << " px: no opaque edge near the left";
        EXPECT_LT(pixel(icon, x, y).luma(), 80) << icon.size << " px: the rim is not dark";
        while (x < icon.size / 4 && pixel(icon, x, y).luma() < 200) ++x;
        EXPECT_LT(x, icon.size / 4) << icon.size << " px: no light tile inside the rim";
    }
}

// The compiled-in table holds the committed drawings, whose straight alpha
// and byte order the install test checks against the themed PNGs.
TEST(WindowIcons, AreTheCommittedDrawingsPixelForPixel) {
    for (const IconImage& icon : window_icons()) {
        std::ifstream in(std::string(ICON_DIR) + "/window-" + std::to_string(icon.size) + ".argb", std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_EQ(bytes.size(), icon.argb.size() * 4) << icon.size << " px";
        std::vector<std::uint32_t> committed;
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            committed.push_back(std::uint32_t{bytes[i]} << 24 | std::uint32_t{bytes[i + 1]} << 16 |
                                std::uint32_t{bytes[i + 2]} << 8 | bytes[i + 3]);
        EXPECT_TRUE(std::equal(committed.begin(), committed.end(), icon.argb.begin())) << icon.size << " px";
    }
}

}  // namespace

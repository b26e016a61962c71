// The title bar the Wayland window draws where the compositor draws none:
// how much of the caption it shows, and its pixels. No compositor.

#include "view/wayland/wayland_title_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::string_view caption = "Quilmorant In 3Lifts SpaceBar+-/*mouse,. ESC";
constexpr std::uint32_t navy = 0x000080, white = 0xFFFFFF, grey = 0x808080, face = 0xD4D0C8;
constexpr int bar_width = 153;  // the window's, at scale 1
constexpr int room = bar_width - 2 * 3;

TEST(WaylandTitleBar, EveryCharacterOfTheCaptionHasAGlyph) {
    for (const char c : caption) EXPECT_GT(caption_width(std::string(1, c)), 0) << "'" << c << "'";
    EXPECT_EQ(caption_width("Qu"), 7 + 1 + 6);
    EXPECT_GT(caption_width(caption), room) << "the whole caption fits: the cases below test nothing";
}

TEST(WaylandTitleBar, TheCaptionAsFarAsItFits) {
    struct Case {
        int room;
        std::string expected;
    };
    const Case cases[] = {
        {caption_width(caption), std::string(caption)},
        {caption_width("Quil..."), "Quil..."},
        {caption_width("Quil...") - 1, "Qui..."},
        // A cut after a space leaves no space before the dots.
        {caption_width("Quilmorant I...") - 1, "Quilmorant..."},
        {caption_width("..."), "..."},
        {caption_width("...") - 1, ""},
        {room, "Quilmorant In 3Lifts Sp..."},
    };
    for (const Case& c : cases) EXPECT_EQ(fitted_caption(caption, c.room), c.expected) << "in " << c.room;
}

struct Bar {
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Bar painted(int scale, bool active) {
    Bar bar{bar_width * scale, WaylandTitleBar::unscaled_height * scale, {}};
    bar.pixels.assign(static_cast<std::size_t>(bar.width * bar.height), 0xDEADBEEF);
    paint_title_bar(bar.pixels, bar.width, bar.height, scale, caption, active);
    return bar;
}

TEST(WaylandTitleBar, ThePlainBarCarriesTheCaptionInTwoColours) {
    for (const bool active : {true, false}) {
        const Bar bar = painted(1, active);
        const std::uint32_t background = active ? navy : grey, text = active ? white : face;
        int first = bar.width, last = -1, top = bar.height, bottom = -1;
        for (int y = 0; y < bar.height; ++y)
            for (int x = 0; x < bar.width; ++x) {
                const std::uint32_t p = bar.at(x, y);
                ASSERT_TRUE(p == background || p == text) << x << "," << y << " is " << std::hex << p;
                if (p != text) continue;
                first = std::min(first, x), last = std::max(last, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        // From the left margin to the dots of the cut, which end a margin
        // short of the right edge: no button beside the caption.
        EXPECT_EQ(first, 3);
        EXPECT_EQ(last, 3 + caption_width(fitted_caption(caption, room)) - 1);
        EXPECT_LE(last, bar.width - 1 - 3);
        EXPECT_EQ(top, 4) << "ascenders";
        EXPECT_EQ(bottom, 13) << "descenders";
    }
}

TEST(WaylandTitleBar, AtAScaleEachPixelOfTheCaptionIsABlock) {
    const Bar one = painted(1, true);
    for (const int scale : {2, 3}) {
        const Bar scaled = painted(scale, true);
        for (int y = 0; y < scaled.height; ++y)
            for (int x = 0; x < scaled.width; ++x)
                ASSERT_EQ(scaled.at(x, y), one.at(x / scale, y / scale))
                    << "scale " << scale << " at " << x << "," << y;
    }
}

}  // namespace

// Where things are in the client area: the pointer units, the border, and
// where a frame lands.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frames/image_holders.h"
#include "frames/stored_records.h"
#include "view/drawing_area.h"

namespace da = drawing_area;

namespace {

// Pointer units are measured from the inner corner at window pixel (2, 2). x is (px - 2) *
// 14.88279 / 149 and y is (py - 2) * 29.84375 / 764. So (12, 78) gives 10 * 14.88279 / 149 across
// and 76 * 29.84375 / 764 down, and (151, 766) gives the full 14.88279 by 29.84375.
TEST(PointerUnits, InnerCornersAndTheLowestVisibleRow) {
    EXPECT_EQ(da::units_at(2, 2, 1).x, 0);
    EXPECT_EQ(da::units_at(2, 2, 1).y, 0);
    EXPECT_FLOAT_EQ(da::units_at(151, 766, 1).x, 14.88279F) << "the inner width's far edge";
    EXPECT_FLOAT_EQ(da::units_at(151, 766, 1).y, 29.84375F);
    EXPECT_NEAR(da::units_at(150, 351, 1).x, 14.78, 0.005) << "the right-most visible inner column";
    // 349 * 29.84375 / 764 is about 13.63, so the rows on screen reach less than half of the inner
    // height's units.
    EXPECT_NEAR(da::units_at(2, 351, 1).y, 13.63, 0.005) << "inner row 349, the lowest on screen";
    EXPECT_FLOAT_EQ(da::units_at(0, 0, 1).x, -2 * 14.88279F / 149) << "captured moves left of the area go negative";
    EXPECT_FLOAT_EQ(da::units_at(12, 78, 1).x, static_cast<float>(10 * 14.88279 / 149));
    EXPECT_FLOAT_EQ(da::units_at(12, 78, 1).y, static_cast<float>(76 * 29.84375 / 764));
}

// At scale 1 the inside is columns 2 to 150 and rows 2 to 351. The two border pixels on the left
// and top, column 151 and beyond, row 352 and beyond, and negative points all fall outside.
TEST(PointerUnits, TheBorderIsNotTheArea) {
    struct Where {
        int px, py;
        bool inside;
    };
    const Where cases[] = {{2, 2, true},    {150, 351, true}, {1, 100, false},  {100, 1, false}, {151, 100, false},
                           {152, 0, false}, {0, 351, false},  {75, 352, false}, {-5, 40, false}};
    for (const Where& w : cases) EXPECT_EQ(da::in_inner_area(w.px, w.py, 1), w.inside) << w.px << ", " << w.py;
}

// The top-left pixel of inner pixel (x, y)'s s x s block is ((x + 2) * s, (y + 2) * s). At every
// scale from 2 to 8 it must give the same units as (x + 2, y + 2) at scale 1.
TEST(PointerUnits, EachPointOfThePictureGivesTheSameUnitsAtEveryScale) {
    // Inner pixel (x, y) of the picture, as the window shows it at scale s:
    // the top-left corner of its s x s block.
    const int points[][2] = {{0, 0}, {10, 76}, {74, 150}, {148, 349}};
    for (const auto& p : points)
        for (int scale = 2; scale <= 8; ++scale) {
            const da::Units one = da::units_at(p[0] + 2, p[1] + 2, 1);
            const da::Units scaled = da::units_at((p[0] + 2) * scale, (p[1] + 2) * scale, scale);
            EXPECT_FLOAT_EQ(scaled.x, one.x) << p[0] << "," << p[1] << " at " << scale;
            EXPECT_FLOAT_EQ(scaled.y, one.y) << p[0] << "," << p[1] << " at " << scale;
        }
    // At scale 2 the inside runs from window pixel 4 up to, but not including, 302 across and 704
    // down, because 302 / 2 = 151 and 704 / 2 = 352 are outside at scale 1.
    EXPECT_TRUE(da::in_inner_area(4, 4, 2));
    EXPECT_FALSE(da::in_inner_area(3, 100, 2)) << "the border is 4 pixels wide at scale 2";
    EXPECT_FALSE(da::in_inner_area(302, 100, 2));
    EXPECT_TRUE(da::in_inner_area(301.5, 703.5, 2)) << "a fractional point inside, as a compositor reports";
    EXPECT_FALSE(da::in_inner_area(100, 704, 2));
}

// A client area at a scale, wider than the window as a surface may be.
struct Canvas {
    // scale is declared before pitch and pixels, so the constructor sets it before their default
    // initialisers read it.
    int scale;
    // Seven columns wider than the client area, so a painter that stepped rows by the client width
    // instead of the pitch it is given would put every row after the first in the wrong place.
    int pitch = (da::client_width + 7) * scale;
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(static_cast<std::size_t>(pitch * da::client_height * scale));
    explicit Canvas(int scale = 1) : scale(scale) {}
    // Window pixel (x, y) of the unscaled window, checked to be one block.
    std::uint32_t at(int x, int y) const {
        // The block's top-left physical pixel sets the colour. Any other pixel of the scale x
        // scale block that differs makes the result 0xDEADBEEF instead, so a block painted only in
        // part does not match a real colour.
        const std::uint32_t colour = physical(x * scale, y * scale);
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                if (physical(x * scale + dx, y * scale + dy) != colour) return 0xDEADBEEF;
        return colour;
    }
    // Rows are pitch pixels apart; x is not checked against the client width.
    std::uint32_t physical(int x, int y) const { return pixels[static_cast<std::size_t>(y * pitch + x)]; }
};

// Each TEST_P of this suite runs once for each scale in the instantiation at the end.
class ClientArea : public testing::TestWithParam<int> {};

// With no frame, the client area shows the face colour inside a two-ring sunken border. The outer
// ring is shadow along row 0 and column 0 and highlight down column 152. The inner ring is
// dark_shadow along row 1 and column 1 and light down column 151.
TEST_P(ClientArea, BeforeAFrameTheFaceColourAndTheSunkenBorder) {
    Canvas c(GetParam());
    da::paint_client_area(c.pixels, c.pitch, nullptr, c.scale);
    EXPECT_EQ(c.at(0, 0), da::shadow);
    EXPECT_EQ(c.at(151, 0), da::shadow);
    EXPECT_EQ(c.at(152, 0), da::highlight);
    EXPECT_EQ(c.at(0, 351), da::shadow);
    EXPECT_EQ(c.at(152, 351), da::highlight);
    EXPECT_EQ(c.at(1, 1), da::dark_shadow);
    EXPECT_EQ(c.at(150, 1), da::dark_shadow);
    EXPECT_EQ(c.at(151, 1), da::light);
    EXPECT_EQ(c.at(1, 351), da::dark_shadow);
    EXPECT_EQ(c.at(151, 351), da::light);
    EXPECT_EQ(c.at(2, 2), da::face);
    EXPECT_EQ(c.at(150, 351), da::face);
}

// Frame pixel (x, y) lands at window pixel (x + 2, y + 2) as one block of black or white, for x
// below 149 and y below 350. Frame column 149 would land on window column 151, where the light
// border stays.
TEST_P(ClientArea, AFrameSitsAtTheInnerCornerInWholeBlocksWithItsLastColumnClipped) {
    ImageHolders holders(stored_records());
    const Picture& frame = holders.picture(1);
    Canvas c(GetParam());
    da::paint_client_area(c.pixels, c.pitch, &frame, c.scale);
    int mismatches = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 149; ++x)
            mismatches += c.at(x + 2, y + 2) != (frame.is_white(x, y) ? da::white : da::black);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(c.at(4, 345), da::black) << "the frame's dot at (2, 343)";
    for (int y = 2; y < 352; ++y) EXPECT_EQ(c.at(151, y), da::light) << "column 149 of the frame is not shown";
    EXPECT_EQ(c.at(153, 10), da::face) << "nothing painted past the client width";
}

// paint_frame is given the frame painted before, nullptr at first. It must leave the same pixels
// as painting the client area afresh with the new frame. It returns physical rows [first, end),
// and no row outside them may change.
TEST_P(ClientArea, RepaintingOnlyWhatChangedGivesTheSameAsPaintingAfresh) {
    const int scale = GetParam();
    ImageHolders holders(stored_records());
    // Neighbouring phases, a lift change, a jump back across the table, and
    // the same frame again.
    const int sequence[] = {1, 2, 3, 21, 54, 1, 14, 13, 13};
    Canvas incremental(scale);
    da::paint_client_area(incremental.pixels, incremental.pitch, nullptr, scale);
    // The frame last painted, handed back to paint_frame on the next step as what the area shows.
    const Picture* painted = nullptr;
    for (int holder : sequence) {
        const Picture& frame = holders.picture(holder);
        const std::vector<std::uint32_t> before = incremental.pixels;
        const da::Rows rows = da::paint_frame(incremental.pixels, incremental.pitch, frame, painted, scale);
        painted = &frame;
        Canvas fresh(scale);
        da::paint_client_area(fresh.pixels, fresh.pitch, &frame, scale);
        EXPECT_EQ(incremental.pixels, fresh.pixels) << "after Image" << holder;
        // What changed lies within the rows reported.
        for (int y = 0; y < da::client_height * scale; ++y) {
            if (y >= rows.first && y < rows.end) continue;
            const auto row = static_cast<std::ptrdiff_t>(y * incremental.pitch);
            ASSERT_TRUE(std::equal(before.begin() + row, before.begin() + row + incremental.pitch,
                                   incremental.pixels.begin() + row))
                << "row " << y << " changed outside " << rows.first << ".." << rows.end << " after Image" << holder;
        }
    }
}

// Grey levels that differ from pixel to pixel and from picture to picture.
GreyPicture ramp(int seed) {
    // Level (x * 7 + y * 3 + seed) % 256. For seed 0, pixel (1, 0) is 7 and pixel (0, 1) is 3.
    // Neighbours across differ by 7 and neighbours down by 3, so no two neighbouring pixels match.
    GreyPicture grey;
    for (int y = 0; y < Picture::height; ++y)
        for (int x = 0; x < Picture::width; ++x)
            grey.row(y)[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x * 7 + y * 3 + seed) % 256);
    return grey;
}

// The client area as it must look with `levels(x, y)` in the drawing area,
// block by block, built without the painter's incremental paths.
template <typename Levels>
Canvas expected_canvas(int scale, Levels levels) {
    // Starts from the empty client area for its border. Then it fills every shown block, 149
    // columns by 350 rows, one physical pixel at a time, with grey_colour of that block's level.
    Canvas c(scale);
    da::paint_client_area(c.pixels, c.pitch, nullptr, scale);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 149; ++x)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    c.pixels[static_cast<std::size_t>(((y + 2) * scale + dy) * c.pitch + (x + 2) * scale + dx)] =
                        da::grey_colour(levels(x, y));
    return c;
}

// ShownPicture holds what is on screen. Before each paint, rows_changed_by, areas_changed_by and
// shows answer from that, and paint must then agree. shows is true and the areas are empty exactly
// when no pixel changes, every changed pixel lies inside an area, and the foreseen rows equal the
// rows painted.
TEST_P(ClientArea, FramesAndGreyLevelsInTurnRepaintOnlyWhatChanged) {
    const int scale = GetParam();
    ImageHolders holders(stored_records());
    const Picture& one = holders.picture(1);
    const Picture& two = holders.picture(2);
    const GreyPicture a = ramp(0);
    GreyPicture b = a;  // a with a few pixels of rows 40 and 300 changed
    b.row(40)[7] = 3;
    b.row(300)[148] = 200;
    GreyPicture last_column_only = b;  // not shown: column 149 lies under the border
    last_column_only.row(100)[149] = 1;
    // The repeated a and the repeated two must change nothing. last_column_only differs from b
    // only in column 149, which no block shows, so it must also change nothing and report no area.
    const ScreenPicture sequence[] = {one,
                                      ScreenPicture(a),
                                      ScreenPicture(a),
                                      ScreenPicture(b),
                                      ScreenPicture(last_column_only),
                                      two,
                                      two,
                                      ScreenPicture(b),
                                      one};

    Canvas incremental(scale);
    da::paint_client_area(incremental.pixels, incremental.pitch, nullptr, scale);
    da::ShownPicture shown;
    for (std::size_t i = 0; i < std::size(sequence); ++i) {
        const ScreenPicture& next = sequence[i];
        const da::Rows foreseen = shown.rows_changed_by(next, scale);
        const std::vector<da::Area> areas = shown.areas_changed_by(next, scale);
        const bool unchanged = shown.shows(next);
        const std::vector<std::uint32_t> before = incremental.pixels;
        const da::Rows rows = shown.paint(incremental.pixels, incremental.pitch, next, scale);
        // Frames are checked as levels 255 and 0. This holds only because grey_colour(255) is
        // white and grey_colour(0) is black, which the next test checks.
        const Canvas want = expected_canvas(scale, [&](int x, int y) -> std::uint8_t {
            if (next.frame() != nullptr) return next.frame()->is_white(x, y) ? 255 : 0;
            return next.grey()->row(y)[static_cast<std::size_t>(x)];
        });
        ASSERT_EQ(incremental.pixels, want.pixels) << "picture " << i;
        EXPECT_EQ(unchanged, incremental.pixels == before) << "picture " << i;
        EXPECT_EQ(areas.empty(), unchanged) << "picture " << i;
        // Every changed pixel lies in one of the damage areas.
        for (int y = 0; y < da::client_height * scale; ++y)
            for (int x = 0; x < da::client_width * scale; ++x) {
                const auto at = static_cast<std::size_t>(y * incremental.pitch + x);
                if (before[at] == incremental.pixels[at]) continue;
                const bool covered = std::any_of(areas.begin(), areas.end(), [&](const da::Area& a) {
                    return x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
                });
                ASSERT_TRUE(covered) << "pixel " << x << "," << y << " changed outside the damage at picture " << i;
            }
        EXPECT_EQ(foreseen.first, rows.first) << "picture " << i << ": the damage is the rows painted";
        EXPECT_EQ(foreseen.end, rows.end) << "picture " << i;
        for (int y = 0; y < da::client_height * scale; ++y) {
            if (y >= rows.first && y < rows.end) continue;
            const auto row = static_cast<std::ptrdiff_t>(y * incremental.pitch);
            ASSERT_TRUE(std::equal(before.begin() + row, before.begin() + row + incremental.pitch,
                                   incremental.pixels.begin() + row))
                << "row " << y << " changed outside " << rows.first << ".." << rows.end << " at picture " << i;
        }
    }
}

// b differs from a at (7, 40) and (100, 41). At scale 2 these are window rows 42 and 43, so the
// rows painted are physical rows 84 up to 88.
TEST(ClientArea, AGreyPresentOfNearlyTheSameLevelsSendsOnlyWhatChanged) {
    const GreyPicture a = ramp(5);
    GreyPicture b = a;
    b.row(40)[7] = static_cast<std::uint8_t>(b.row(40)[7] + 1);
    b.row(41)[100] = static_cast<std::uint8_t>(b.row(41)[100] + 1);
    Canvas c(2);
    da::paint_client_area(c.pixels, c.pitch, nullptr, 2);
    da::ShownPicture shown;
    shown.paint(c.pixels, c.pitch, ScreenPicture(a), 2);
    const da::Rows rows = shown.paint(c.pixels, c.pitch, ScreenPicture(b), 2);
    EXPECT_EQ(rows.first, (40 + 2) * 2);
    EXPECT_EQ(rows.end, (42 + 2) * 2);
    EXPECT_EQ(c.at(7 + 2, 40 + 2), da::grey_colour(b.row(40)[7]));
    EXPECT_TRUE(shown.shows(ScreenPicture(b)));
    EXPECT_EQ(da::grey_colour(0), da::black);
    EXPECT_EQ(da::grey_colour(255), da::white);
    // Once b is shown, rows 40 and 41 count as shown. Changing (3, 300) then gives one area: the 2
    // x 2 block at ((3 + 2) * 2, (300 + 2) * 2) = (10, 604).
    b.row(300)[3] = static_cast<std::uint8_t>(b.row(300)[3] + 1);
    const std::vector<da::Area> areas = shown.areas_changed_by(ScreenPicture(b), 2);
    ASSERT_EQ(areas.size(), 1U) << "rows far apart are areas of their own; the rows that changed before are shown";
    EXPECT_EQ(areas[0].x, (3 + 2) * 2);
    EXPECT_EQ(areas[0].y, (300 + 2) * 2);
    EXPECT_EQ(areas[0].width, 2);
    EXPECT_EQ(areas[0].height, 2);
}

// Every TEST_P of ClientArea runs at scales 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Scales, ClientArea, testing::Values(1, 2, 3));

}  // namespace

#pragma once
// The geometry and look of the window's client area and of the drawing area
// Picture1 docked at its top, in window pixels. Plain arithmetic and a pixel
// buffer, so that where a frame sits, the border and the pointer units are
// tested without a display.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/screen_picture.h"
#include "frames/picture.h"

namespace drawing_area {

// Client area of the window: 2295 x 5280 twips at 15 twips a pixel.
inline constexpr int client_width = 153;
inline constexpr int client_height = 352;

// Picture1 spans the client width and is taller than the client area, so
// only its upper part is ever on screen. Its sunken border is 2 pixels wide.
inline constexpr int area_height = 768;
inline constexpr int border = 2;
inline constexpr int inner_width = client_width - 2 * border;  // 149
inline constexpr int inner_height = area_height - 2 * border;  // 764

// The area's own units across its inner area.
inline constexpr double units_wide = 14.88279;
inline constexpr double units_high = 29.84375;

// Colours, 0xAARRGGBB.
inline constexpr std::uint32_t face = 0xFFD4D0C8;         // window and area background
inline constexpr std::uint32_t shadow = 0xFF808080;       // outer edge, top and left
inline constexpr std::uint32_t highlight = 0xFFFFFFFF;    // outer edge, right
inline constexpr std::uint32_t dark_shadow = 0xFF404040;  // inner edge, top and left
inline constexpr std::uint32_t light = 0xFFD4D0C8;        // inner edge, right
inline constexpr std::uint32_t black = 0xFF000000;
inline constexpr std::uint32_t white = 0xFFFFFFFF;

// A grey level of a blended picture: 0 black .. 255 white.
constexpr std::uint32_t grey_colour(std::uint8_t level) { return 0xFF000000U | level * 0x010101U; }

// Everything below is at a whole-number scale s >= 1: the window is
// client_width s x client_height s pixels, the border 2s wide, and each
// picture pixel an s x s block. Coordinates are the window's, at that scale.

// A point of the window in the area's units: x = (px - 2s) x 14.88279 / 149s
// and y = (py - 2s) x 29.84375 / 764s, rounded once to single precision, so
// each point of the picture gives the same units at every scale. Points
// outside the inner area give values outside its range, negative included.
struct Units {
    float x;
    float y;
};
Units units_at(double px, double py, int scale);

// Whether point (px, py) lies in the inner area, where the pointer belongs
// to the drawing area. The border does not, nor anything below the window.
bool in_inner_area(double px, double py, int scale);

// Rows [first, end) of the client area that a paint changed.
struct Rows {
    int first = 0;
    int end = 0;
};

// The client area as shown: `pixels` holds client_height s rows of `pitch`
// pixels each (pitch >= client_width s). Paints the background, the border
// and, when there is one, `picture` at the inner top-left corner, clipped to
// the inner area.
void paint_client_area(std::span<std::uint32_t> pixels, int pitch, const Picture* picture, int scale);

// Repaints only the frame's part of a client area that paint_client_area
// has painted before: what changes from one shown frame to the next.
// `painted` is the frame the area shows now, or nullptr to paint it all.
Rows paint_frame(std::span<std::uint32_t> pixels, int pitch, const Picture& picture, const Picture* painted, int scale);

// A rectangle of the client area, in its pixels at the scale given.
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the drawing area of one pixel buffer shows: a frame, grey levels or
// nothing yet. A platform keeps one beside each buffer it paints (and one
// for what the screen shows), so that a present paints, and sends, only what
// changes: once the picture is a steady blur, consecutive presents differ in
// a few pixels.
class ShownPicture {
public:
    // Paints `next` where it differs from what the buffer shows and then
    // shows it; returns the rows that changed. The buffer's client area has
    // been painted by paint_client_area, with this as its picture (nothing
    // at first), and its drawing area since only through this.
    Rows paint(std::span<std::uint32_t> pixels, int pitch, const ScreenPicture& next, int scale);

    // Rows of the client area where `next` differs from what this shows; all
    // the picture's rows while this shows nothing.
    Rows rows_changed_by(const ScreenPicture& next, int scale) const;

    // Where `next` differs from what this shows, as a few rectangles of the
    // client area: each spans a run of changed rows (a gap of a few rows is
    // bridged) across the columns that changed in them. A damage list that,
    // once the picture is a steady blur, holds a few pixels where a range of
    // rows would hold most of the picture. The whole picture while this
    // shows nothing.
    std::vector<Area> areas_changed_by(const ScreenPicture& next, int scale) const;

    // Whether showing `next` would change no pixel on screen.
    bool shows(const ScreenPicture& next) const;

    // Now shows `next`, as a buffer painted elsewhere does.
    void take(const ScreenPicture& next);

    // What this shows, nullopt for nothing yet; grey levels stay valid until
    // the next paint() or take().
    std::optional<ScreenPicture> picture() const;

private:
    const Picture* frame_ = nullptr;
    bool grey_shown_ = false;
    std::unique_ptr<GreyPicture> grey_;  // a copy: a present's grey levels live only as long as it
};

// Rows of the client area that the drawing area does not cover, the only part
// where the window's own drawing surface shows: [first, client_height).
inline constexpr int first_uncovered_row = area_height < client_height ? area_height : client_height;

}  // namespace drawing_area

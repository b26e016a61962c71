// Draws the program's icons from the mechanism's model, each for its own
// size rather than scaled from one picture.
//
//   draw_icons OUTPUT_DIR
//
// writes into OUTPUT_DIR
//   quilmorant-N.png   the themed icons, N = 16 24 32 48 64 128 256
//   quilmorant.svg     the scalable themed icon
//   window-N.argb      the window icons, N = 16 24 32 48 64: N x N pixels,
//                      rows top first, 4 bytes a pixel A R G B, not
//                      premultiplied (the build compiles them in)
//
// Every size shows the cam, its roller and the stem on a light rounded tile
// with a dark rim, so that it reads on light and dark panels alike. Up to
// 32 px the mechanism is a bold symbol with strokes of 1.5 px or more, each
// size placed by hand on its pixel grid; from 48 px on it gains the shaft and
// its key, the roller's axle and the stem's guide, and from 128 px the
// guide's hatching and the control lever on its ground. The same cairo gives
// the same bytes every time, so the build's test can compare a fresh drawing
// with the committed files. Also:
//
//   draw_icons --sheet ICON_DIR SHEET.png
//
// shows the PNGs of ICON_DIR at each size on a light and a dark panel, and
// the small ones magnified (docs/icons.png).

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/byte_files.h"
#include "tools/cam_model.h"

namespace {

using namespace cam_model;

struct Colour {
    double r, g, b;
};
constexpr Colour tile_colour{0.965, 0.953, 0.925};
constexpr Colour ink{0.180, 0.204, 0.212};
constexpr Colour cam_colour{0.204, 0.396, 0.643};
constexpr Colour roller_colour{1, 1, 1};
constexpr Colour guide_colour{0.729, 0.741, 0.714};

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// How much of the mechanism a size shows.
enum class Detail {
    symbol,  // the cam, its roller and the stem
    parts,   // and the shaft with its key, the roller's axle, the stem's guide
    whole,   // and the guide's hatching and the control lever on its ground
};

// How one size is drawn, in that size's pixels.
struct Style {
    int size;
    double margin;  // transparent border around the tile
    double rim;     // width of the tile's dark edge
    double corner;  // radius of the tile's corners
    Point shaft;
    double cam_base;  // the cam's base radius; the lobe is in the model's proportion
    double shaft_hole;  // the symbol's light dot at the shaft, on the pixel grid
    double roller_radius;
    double stroke;                 // outline of the roller, and of the cam from 48 px on
    double stem_left, stem_right;  // whole pixels, so that the stem's edges are sharp
    Detail detail;
};

// Where the cam's nose points, degrees counter-clockwise from the right:
// phase 0, as the program starts, the lobe towards the right, so that the
// cam is wider than tall and the stem below it keeps some length.
constexpr double nose = 10;

// The bold symbols, each placed by hand on its own pixel grid.
constexpr std::array<Style, 3> symbol_styles = {{
    {16, 0, 1, 3, {7, 5}, 2.5, 1, 1.5, 1.5, 6, 8, Detail::symbol},
    {24, 1, 1, 4.5, {11, 8}, 4.25, 1, 2.25, 1.5, 10, 12, Detail::symbol},
    {32, 1, 1, 6, {14.5, 9.5}, 5.75, 1.5, 3.0, 1.75, 13, 16, Detail::symbol},
}};

// From 48 px on: one design in a 256 px square, scaled to the size.
Style detailed_style(int size) {
    const double s = size / 256.0;
    const double stem_centre = 112 * s, stem_half = 9 * s;
    return {size,
            std::round(10 * s),
            std::max(std::round(6 * s), 1.0),
            40 * s,
            {stem_centre, 84 * s},
            44 * s,
            0,
            22 * s,
            std::max(7 * s, 1.5),
            std::round(stem_centre - stem_half),
            std::round(stem_centre + stem_half),
            size >= 128 ? Detail::whole : Detail::parts};
}

double cam_radius(const Style& st, double angle) {
    const double lobe_height = st.cam_base * cam_lobe_height / cam_base_radius;
    return st.cam_base + lobe_height * lobe(wrap(angle - nose));
}

Point cam_point(const Style& st, double angle) {
    const double r = cam_radius(st, angle);
    return {st.shaft.x + r * std::cos(radians(angle)), st.shaft.y - r * std::sin(radians(angle))};
}

// As in the frames, the roller rides on the cam straight below the shaft:
// as high as it can be without the two outlines overlapping.
double roller_y(const Style& st) {
    const double reach = st.roller_radius + st.stroke;
    double lowest = st.shaft.y + st.cam_base + reach;
    for (int i = 0; i < 3600; ++i) {
        const Point p = cam_point(st, i / 10.0);
        const double dx = p.x - st.shaft.x;
        if (std::abs(dx) > reach) continue;
        lowest = std::max(lowest, p.y + std::sqrt(reach * reach - dx * dx));
    }
    return lowest;
}

void rounded_square(cairo_t* cr, double from, double to, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, to - radius, from + radius, radius, -pi / 2, 0);
    cairo_arc(cr, to - radius, to - radius, radius, 0, pi / 2);
    cairo_arc(cr, from + radius, to - radius, radius, pi / 2, pi);
    cairo_arc(cr, from + radius, from + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, Point c, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * pi);
}

void cam_outline(cairo_t* cr, const Style& st) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 720; ++i) {
        const Point p = cam_point(st, i / 2.0);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
}

void fill_then_outline(cairo_t* cr, Colour fill, double width) {
    set_colour(cr, fill);
    cairo_fill_preserve(cr);
    set_colour(cr, ink);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Parallel strokes at 45 degrees across a rectangle, as the frames mark fixed parts.
void hatch(cairo_t* cr, double x0, double y0, double x1, double y1, double step, double width) {
    cairo_save(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    for (double x = x0 - (y1 - y0); x < x1; x += step) {
        cairo_move_to(cr, x, y1);
        cairo_line_to(cr, x + (y1 - y0), y0);
    }
    set_colour(cr, ink);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void draw_tile(cairo_t* cr, const Style& st) {
    const double edge = st.margin + st.rim / 2;
    rounded_square(cr, edge, st.size - edge, st.corner);
    set_colour(cr, tile_colour);
    cairo_fill_preserve(cr);
    set_colour(cr, ink);
    cairo_set_line_width(cr, st.rim);
    cairo_stroke(cr);
}

// The block at the right of the stem that guides it, fixed to the frame.
void draw_guide(cairo_t* cr, const Style& st, double fine) {
    const double s = st.size / 256.0;
    const double top = std::round(176 * s), bottom = std::round(224 * s);
    const double left = st.stem_right + std::round(4 * s), right = left + std::round(30 * s);
    if (st.detail == Detail::whole) {
        hatch(cr, left, top, right, bottom, 10 * s, fine);
    } else {
        set_colour(cr, guide_colour);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, left + fine / 2, top + fine / 2, right - left - fine, bottom - top - fine);
    set_colour(cr, ink);
    cairo_set_line_width(cr, fine);
    cairo_stroke(cr);
}

// The control lever from its grounded pivot at the left up to the roller.
void draw_lever(cairo_t* cr, const Style& st, Point roller, double fine) {
    const double s = st.size / 256.0;
    const Point pivot{52 * s, 196 * s};
    const double ground = pivot.y + 16 * s, half = 24 * s;
    hatch(cr, pivot.x - half, ground, pivot.x + half, ground + 12 * s, 10 * s, fine);
    cairo_move_to(cr, pivot.x - half, ground);
    cairo_line_to(cr, pivot.x + half, ground);
    set_colour(cr, ink);
    cairo_set_line_width(cr, fine);
    cairo_stroke(cr);

    const double width = 16 * s;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const auto& [colour, w] : {std::pair{ink, width}, std::pair{roller_colour, width - 2 * fine}}) {
        cairo_move_to(cr, pivot.x, pivot.y);
        cairo_line_to(cr, roller.x, roller.y);
        set_colour(cr, colour);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    circle(cr, pivot, 4 * s);
    set_colour(cr, ink);
    cairo_fill(cr);
}

void draw_mechanism(cairo_t* cr, const Style& st) {
    const double s = st.size / 256.0;
    const double fine = std::max(4 * s, 1.0);
    Point roller{(st.stem_left + st.stem_right) / 2, roller_y(st)};
    if (st.detail == Detail::symbol) {
        // On the same grid as across, so that the small ring stays round and sharp.
        const double grid = roller.x - std::floor(roller.x);
        roller.y = std::ceil(roller.y - grid) + grid;
    }
    const double inner_bottom = st.size - st.margin - st.rim;
    if (st.detail != Detail::symbol) draw_guide(cr, st, fine);
    if (st.detail == Detail::whole) draw_lever(cr, st, roller, fine);

    cairo_rectangle(cr, st.stem_left, roller.y, st.stem_right - st.stem_left, inner_bottom - roller.y);
    set_colour(cr, ink);
    cairo_fill(cr);

    circle(cr, roller, st.roller_radius);
    fill_then_outline(cr, roller_colour, st.stroke);

    // A symbol's cam is too small for an outline of 1.5 px round its colour.
    cam_outline(cr, st);
    if (st.detail == Detail::symbol) {
        set_colour(cr, cam_colour);
        cairo_fill(cr);
    } else {
        fill_then_outline(cr, cam_colour, st.stroke);
    }

    const double shaft_r = st.cam_base * shaft_radius / cam_base_radius;
    if (st.detail == Detail::symbol) {
        circle(cr, st.shaft, st.shaft_hole);
        set_colour(cr, roller_colour);
        cairo_fill(cr);
        return;
    }
    const double line = std::max(5 * s, 1.0);
    circle(cr, st.shaft, shaft_r);
    fill_then_outline(cr, roller_colour, line);
    const double key = radians(nose);
    cairo_move_to(cr, st.shaft.x, st.shaft.y);
    cairo_line_to(cr, st.shaft.x + shaft_r * std::cos(key), st.shaft.y - shaft_r * std::sin(key));
    cairo_stroke(cr);
    circle(cr, roller, std::max(5 * s, 1.0));
    cairo_fill(cr);
}

void draw_icon(cairo_t* cr, const Style& st) {
    draw_tile(cr, st);
    draw_mechanism(cr, st);
}

Style style_for(int size) {
    for (const Style& st : symbol_styles)
        if (st.size == size) return st;
    return detailed_style(size);
}

// ---- Writing the files ------------------------------------------------------

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo keeps premultiplied native-endian words; the window icon wants
// straight alpha, and the file is A R G B whatever the machine's byte order.
std::vector<std::uint8_t> straight_argb(cairo_surface_t* surface, int size) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint32_t p;
            std::memcpy(&p, data + y * stride + x * 4, 4);
            const std::uint32_t a = p >> 24;
            out.push_back(static_cast<std::uint8_t>(a));
            for (int shift = 16; shift >= 0; shift -= 8) {
                const std::uint32_t c = (p >> shift) & 0xFF;
                out.push_back(static_cast<std::uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a));
            }
        }
    return out;
}

struct Drawn {
    std::vector<std::uint8_t> png, argb;
};

bool draw_bitmap(int size, Drawn& drawn) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    draw_icon(cr, style_for(size));
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    ok = ok && cairo_surface_write_to_png_stream(surface, append_bytes, &drawn.png) == CAIRO_STATUS_SUCCESS;
    if (ok) drawn.argb = straight_argb(surface, size);
    cairo_surface_destroy(surface);
    return ok;
}

bool draw_scalable(std::vector<std::uint8_t>& svg) {
    constexpr int size = 256;
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(append_bytes, &svg, size, size);
    cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    draw_icon(cr, detailed_style(size));
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

constexpr std::array<int, 7> themed_sizes = {16, 24, 32, 48, 64, 128, 256};
constexpr int largest_window_icon = 64;

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (write_bytes(path, bytes)) return true;
    std::fprintf(stderr, "draw_icons: cannot write %s\n", path.c_str());
    return false;
}

// ---- The overview picture ------------------------------------------------------

// Paints the committed PNG of `size` with its top left corner at (x, y),
// `scale` times as large, each pixel a sharp square.
bool paint_icon(cairo_t* cr, const std::filesystem::path& icon_dir, int size, double x, double y, int scale) {
    const auto path = icon_dir / ("quilmorant-" + std::to_string(size) + ".png");
    cairo_surface_t* icon = cairo_image_surface_create_from_png(path.c_str());
    const bool ok = cairo_surface_status(icon) == CAIRO_STATUS_SUCCESS;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, icon, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(icon);
    return ok;
}

// Each drawn size as a panel shows it, on a light and on a dark panel, and
// below them the small ones magnified, pixel by pixel.
bool draw_sheet(const std::filesystem::path& icon_dir, const std::filesystem::path& sheet_path) {
    constexpr int gap = 16, magnified = 6;
    constexpr std::array<int, 4> small = {16, 24, 32, 48};
    constexpr std::array<Colour, 2> panels = {{{0.98, 0.98, 0.98}, {0.14, 0.14, 0.15}}};
    int actual_width = gap, magnified_width = gap;
    for (int size : themed_sizes) actual_width += size + gap;
    for (int size : small) magnified_width += size * magnified + gap;
    const int band_height = 256 + 2 * gap, magnified_height = 48 * magnified + 2 * gap;
    const int width = std::max(actual_width, magnified_width), height = 2 * (band_height + magnified_height);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    bool ok = true;
    for (std::size_t p = 0; p < panels.size(); ++p) {
        const double top = static_cast<double>(p) * (band_height + magnified_height);
        set_colour(cr, panels[p]);
        cairo_rectangle(cr, 0, top, width, band_height + magnified_height);
        cairo_fill(cr);
        double x = gap;
        for (int size : themed_sizes) {
            ok = paint_icon(cr, icon_dir, size, x, top + gap + 256 - size, 1) && ok;
            x += size + gap;
        }
        x = gap;
        for (int size : small) {
            ok = paint_icon(cr, icon_dir, size, x, top + band_height + gap, magnified) && ok;
            x += size * magnified + gap;
        }
    }
    ok = ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    ok = ok && cairo_surface_write_to_png(sheet, sheet_path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--sheet") {
        if (draw_sheet(argv[2], argv[3])) return 0;
        std::fprintf(stderr, "draw_icons: cannot draw %s from the icons in %s\n", argv[3], argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTPUT_DIR\n       draw_icons --sheet ICON_DIR SHEET.png\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (int size : themed_sizes) {
        Drawn drawn;
        if (!draw_bitmap(size, drawn)) {
            std::fprintf(stderr, "draw_icons: drawing the %d px icon failed\n", size);
            return 1;
        }
        const std::string n = std::to_string(size);
        if (!write_file(dir / ("quilmorant-" + n + ".png"), drawn.png)) return 1;
        if (size <= largest_window_icon && !write_file(dir / ("window-" + n + ".argb"), drawn.argb)) return 1;
    }
    std::vector<std::uint8_t> svg;
    if (!draw_scalable(svg)) {
        std::fprintf(stderr, "draw_icons: drawing the scalable icon failed\n");
        return 1;
    }
    return write_file(dir / "quilmorant.svg", svg) ? 0 : 1;
}

/*
 * Draws the program's own title bar: a Wayland subsurface placed just above the window's surface,
 * filled from a wl_shm buffer that is painted here in software. The caption is laid out in a small
 * built-in bitmap font, looked up glyph by glyph from text strips, and cut with a trailing "..."
 * when it is too wide. Each font pixel is inked as a square block at the window scale times the
 * output scale. show repaints only when the output scale or the focus has changed, and the
 * buffer-release callback decides whether a replaced buffer is destroyed at once or when the
 * compositor lets go of it.
 */
#include "view/wayland/wayland_title_bar.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <optional>

#include "view/wayland/shm_buffer.h"

namespace {

// The caption's font: bold, 8 pixels down to the baseline and 2 below it,
// in the manner of the classic bitmap caption fonts, with the glyphs the
// caption needs. Each strip names its characters, then gives ten rows of
// their glyphs side by side: '#' ink, '.' none, a space from one glyph to
// the next.
struct Strip {
    std::string_view characters;
    std::array<std::string_view, 10> rows;
};
// A glyph is found by its position in `characters`: the n-th character is the n-th space-separated
// group in each row. So both must list the same glyphs in the same order, and the space character
// is one of them.
constexpr Strip font[] = {
    {"Quilmorant I3Lfs",
     {".#####. ...... ## ## .......... ....... ..... ...... ...... .... ... ## .####. ##.... ..### ......",
      "##...## ...... .. ## .......... ....... ..... ...... ...... .##. ... ## ##..## ##.... .##.. ......",
      "##...## ##..## ## ## #####.###. .#####. ##.## .####. #####. #### ... ## ....## ##.... ####. .####.",
      "##...## ##..## ## ## ##..##..## ##...## ####. ....## ##..## .##. ... ## ..###. ##.... .##.. ##....",
      "##...## ##..## ## ## ##..##..## ##...## ##... .##### ##..## .##. ... ## ....## ##.... .##.. .####.",
      "##...## ##..## ## ## ##..##..## ##...## ##... ##..## ##..## .##. ... ## ....## ##.... .##.. ....##",
      "##...## ##.### ## ## ##..##..## ##...## ##... ##..## ##..## .##. ... ## ##..## ##.... .##.. ....##",
      ".#####. .##.## ## ## ##..##..## .#####. ##... .##### ##..## ..## ... ## .####. ###### .##.. #####.",
      "....##. ...... .. .. .......... ....... ..... ...... ...... .... ... .. ...... ...... ..... ......",
      ".....## ...... .. .. .......... ....... ..... ...... ...... .... ... .. ...... ...... ..... ......"}},
    {"SpceB+-/*,.EC",
     {".#####. ...... ...... ...... ######. ........ ..... ....## ....... ... .. ###### .#####.",
      "##...## ...... ...... ...... ##...## ........ ..... ....## ..#.#.. ... .. ##.... ##...##",
      "##..... #####. .####. .####. ##...## ...##... ..... ...##. ...#... ... .. ##.... ##.....",
      ".#####. ##..## ##..## ##..## ######. ...##... ..... ..##.. ####### ... .. #####. ##.....",
      ".....## ##..## ##.... ###### ##...## ######## ##### ..##.. ...#... ... .. ##.... ##.....",
      ".....## ##..## ##.... ##.... ##...## ...##... ..... .##... ..#.#.. ... .. ##.... ##.....",
      "##...## ##..## ##..## ##..## ##...## ...##... ..... ##.... ....... .## ## ##.... ##...##",
      ".#####. #####. .####. .####. ######. ........ ..... ##.... ....... .## ## ###### .#####.",
      "....... ##.... ...... ...... ....... ........ ..... ...... ....... ##. .. ...... .......",
      "....... ##.... ...... ...... ....... ........ ..... ...... ....... ... .. ...... ......."}},
};
// At scale 1, rows 0 to 9 drawn from text_top reach row 13 of the 18-row bar.
constexpr int glyph_rows = 10;
constexpr int spacing = 1;   // between glyphs
constexpr int margin = 3;    // either side of the caption
constexpr int text_top = 4;  // the glyphs' first row in the bar
constexpr std::string_view cut_mark = "...";

// Where a glyph's ink lies: columns [column, column + width) of each of its strip's ten rows.
struct Glyph {
    const Strip* strip;
    std::size_t column;  // its first, in the strip's rows
    int width;
};

// Takes the first strip that lists `c`, and gives nullopt for a character in no strip, which
// callers skip.
std::optional<Glyph> glyph(char c) {
    for (const Strip& strip : font) {
        const std::size_t index = strip.characters.find(c);
        if (index == std::string_view::npos) continue;
        std::size_t column = 0;
        // Steps past one space for each glyph before this one. Example: 'u' is index 1 of the
        // first strip, so column becomes 8, just past ".#####." and its space.
        for (std::size_t i = 0; i < index; ++i) column = strip.rows[0].find(' ', column) + 1;
        // The last glyph of a row has no space after it, so find gives npos and the row's size
        // ends the glyph instead. For 'u', end is 14, so width is 6.
        const std::size_t end = std::min(strip.rows[0].find(' ', column), strip.rows[0].size());
        return Glyph{&strip, column, static_cast<int>(end - column)};
    }
    return std::nullopt;
}

struct Colours {
    std::uint32_t bar, text;
};
// XRGB values, matching the buffer's pixel format.
constexpr Colours active_colours{0x000080, 0xFFFFFF};    // white on navy
constexpr Colours inactive_colours{0x808080, 0xD4D0C8};  // the dialog face on grey

}  // namespace

// Spacing is added only between glyphs that are drawn: "Qu" is 7 + 1 + 6 = 14.
int caption_width(std::string_view text) {
    int width = 0;
    for (const char c : text)
        if (const auto g = glyph(c)) width += (width > 0 ? spacing : 0) + g->width;
    return width;
}

std::string fitted_caption(std::string_view caption, int room) {
    if (caption_width(caption) <= room) return std::string(caption);
    // Tries ever shorter beginnings, down to the empty one, so the first that fits is the longest.
    // Writing `length-- > 0` keeps the unsigned count from wrapping below zero.
    for (std::size_t length = caption.size(); length-- > 0;) {
        std::string cut(caption.substr(0, length));
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        // Trailing spaces are dropped first, so the cut mark sits against the last word.
        cut += cut_mark;
        if (caption_width(cut) <= room) return cut;
    }
    // Reached only when even "..." alone is too wide; in this font it takes 2 + 1 + 2 + 1 + 2 = 8
    // pixels.
    return {};
}

void paint_title_bar(std::span<std::uint32_t> pixels, int width, int height, int scale, std::string_view caption,
                     bool active) {
    const Colours& colours = active ? active_colours : inactive_colours;
    // The whole buffer starts as bar colour, and only the '#' pixels are overwritten.
    std::fill(pixels.begin(), pixels.end(), colours.bar);
    // Each pixel of the font a scale x scale block.
    const auto ink = [&](int x, int y) {
        for (int dy = 0; dy < scale; ++dy) {
            const int row = y * scale + dy;
            if (row >= height) return;
            // Rows past `height` are skipped, and columns are capped at width - x * scale so a
            // block never runs into the next row.
            const auto start = pixels.begin() + row * width + x * scale;
            std::fill_n(start, std::min(scale, width - x * scale), colours.text);
        }
    };
    int x = margin;
    // `room` is in font pixels: the bar's pixel width divided by scale, less a margin on each
    // side, matching where x starts.
    for (const char c : fitted_caption(caption, width / scale - 2 * margin)) {
        const auto g = glyph(c);
        if (!g) continue;
        for (int row = 0; row < glyph_rows; ++row)
            for (int column = 0; column < g->width; ++column)
                if (g->strip->rows[static_cast<std::size_t>(row)][g->column + static_cast<std::size_t>(column)] == '#')
                    ink(x + column, text_top + row);
        // x advances in font pixels; ink multiplies by scale.
        x += g->width + spacing;
    }
}

WaylandTitleBar::WaylandTitleBar(wl_compositor* compositor, wl_subcompositor* subcompositor, wl_shm* shm,
                                 wl_surface* window, std::string_view caption, int width, int window_scale)
    : shm_(shm), caption_(caption), width_(width), window_scale_(window_scale) {
    surface_ = wl_compositor_create_surface(compositor);
    subsurface_ = wl_subcompositor_get_subsurface(subcompositor, surface_, window);
    // The negative y places the bar directly above the client area, in the window's surface units.
    wl_subsurface_set_position(subsurface_, 0, -height());
}

WaylandTitleBar::~WaylandTitleBar() {
    if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
    // The subsurface refers to surface_, so it is destroyed first.
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
}

void WaylandTitleBar::show(int output_scale, bool active) {
    // painted_scale_ starts at 0, so the first call always paints.
    if (output_scale == painted_scale_ && active == painted_active_) return;
    // Buffer pixels are the bar's surface units times the output scale.
    const int w = width_ * output_scale, h = height() * output_scale;
    const ShmBuffer made = new_shm_buffer(shm_, w, h);
    // The glyph scale combines the window's scale with the output's, keeping the bar in step with
    // the client area's picture.
    paint_title_bar(made.pixels, w, h, window_scale_ * output_scale, caption_, active);
    // Only this process's mapping is removed; the wl_buffer remains usable.
    munmap(made.pixels.data(), made.pixels.size_bytes());

    // The bar before goes now if the compositor has let go of it, else when
    // it does.
    if (buffer_ != nullptr && buffer_released_) wl_buffer_destroy(buffer_);
    // Static because libwayland keeps the listener's address while the buffer lives; `this` is the
    // data handed to released.
    static const wl_buffer_listener release_listener{released};
    wl_buffer_add_listener(made.buffer, &release_listener, this);
    buffer_ = made.buffer;
    // A buffer that has just been attached belongs to the compositor until it sends release.
    buffer_released_ = false;
    wl_surface_attach(surface_, buffer_, 0, 0);
    // Declares output_scale buffer pixels per surface unit, so the buffer covers width_ x height()
    // units.
    wl_surface_set_buffer_scale(surface_, output_scale);
    wl_surface_damage_buffer(surface_, 0, 0, w, h);
    wl_surface_commit(surface_);
    painted_scale_ = output_scale;
    painted_active_ = active;
}

// Runs when the compositor lets go of a buffer.
void WaylandTitleBar::released(void* data, wl_buffer* buffer) {
    auto& bar = *static_cast<WaylandTitleBar*>(data);
    // The current buffer is kept and only marked, so that show destroys it once it is replaced. An
    // older buffer was replaced while still held, so nothing else will destroy it.
    if (buffer == bar.buffer_)
        bar.buffer_released_ = true;
    else
        wl_buffer_destroy(buffer);
}

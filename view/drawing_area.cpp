#include "view/drawing_area.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace drawing_area {

Units units_at(double px, double py, int scale) {
    return {static_cast<float>((px - border * scale) * units_wide / (inner_width * scale)),
            static_cast<float>((py - border * scale) * units_high / (inner_height * scale))};
}

bool in_inner_area(double px, double py, int scale) {
    return px >= border * scale && px < (border + inner_width) * scale && py >= border * scale &&
           py < (border + inner_height) * scale && py < client_height * scale;
}

namespace {

// Paints window pixel (x, y) of the unscaled window as an s x s block.
void paint_block(std::span<std::uint32_t> pixels, int pitch, int scale, int x, int y, std::uint32_t colour) {
    std::uint32_t* at = &pixels[static_cast<std::size_t>(y * scale * pitch + x * scale)];
    for (int row = 0; row < scale; ++row, at += pitch) std::fill_n(at, scale, colour);
}

// The classic sunken edge, two lines deep. Its bottom lies below the client
// area and is never painted.
void paint_border(std::span<std::uint32_t> pixels, int pitch, int scale) {
    const auto at = [&](int x, int y, std::uint32_t colour) { paint_block(pixels, pitch, scale, x, y, colour); };
    const int right = client_width - 1;
    for (int x = 0; x < right; ++x) at(x, 0, shadow);
    for (int y = 0; y < client_height; ++y) at(0, y, shadow);
    for (int y = 0; y < client_height; ++y) at(right, y, highlight);
    for (int x = 1; x < right - 1; ++x) at(x, 1, dark_shadow);
    for (int y = 1; y < client_height; ++y) at(1, y, dark_shadow);
    for (int y = 1; y < client_height; ++y) at(right - 1, y, light);
}

constexpr int shown_width = std::min(Picture::width, inner_width);
constexpr int shown_height = std::min({Picture::height, inner_height, client_height - border});
constexpr int shown_bytes = (shown_width + 7) / 8;

// Eight pixels of a frame byte, from a table: at full size this runs for
// every changed byte of every present.
const std::array<std::uint32_t, 8>& expanded(std::uint8_t byte) {
    static const auto table = [] {
        std::array<std::array<std::uint32_t, 8>, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int bit = 0; bit < 8; ++bit) t[b][bit] = (b >> (7 - bit)) & 1 ? white : black;
        return t;
    }();
    return table[byte];
}

// Paints frame byte `b` of frame row `y`, each pixel an s x s block.
void paint_byte(std::span<std::uint32_t> pixels, int pitch, int scale, int y, int b, std::uint8_t byte) {
    const int x = 8 * b;
    const int count = std::min(8, shown_width - x);
    std::uint32_t* first_row = &pixels[static_cast<std::size_t>((y + border) * scale * pitch + (x + border) * scale)];
    if (scale == 1) {
        std::copy_n(expanded(byte).begin(), count, first_row);
        return;
    }
    for (int i = 0; i < count; ++i)
        std::fill_n(first_row + i * scale, scale, expanded(byte)[static_cast<std::size_t>(i)]);
    for (int row = 1; row < scale; ++row) std::copy_n(first_row, count * scale, first_row + row * pitch);
}

// A frame row, or a grey row, as levels: a frame's pixels 0 or 255.
constexpr int row_levels = 8 * shown_bytes;  // whole bytes of a frame row: 152
using RowLevels = std::array<std::uint8_t, row_levels>;

const std::uint8_t* levels_of_row(const ScreenPicture& picture, int y, RowLevels& scratch) {
    if (picture.grey() != nullptr) return picture.grey()->row(y).data();
    const auto row = picture.frame()->row(y);
    for (int b = 0; b < shown_bytes; ++b)
        for (int bit = 0; bit < 8; ++bit)
            scratch[static_cast<std::size_t>(8 * b + bit)] =
                (row[static_cast<std::size_t>(b)] >> (7 - bit)) & 1 ? 255 : 0;
    return scratch.data();
}

// The columns [first, end) of picture row y where two pictures differ;
// first == end where they do not.
struct Columns {
    int first = 0;
    int end = 0;
};
Columns changed_columns(const ScreenPicture& a, const ScreenPicture& b, int y) {
    if (a.frame() != nullptr && b.frame() != nullptr) {
        if (a.frame() == b.frame()) return {};
        const std::uint8_t* p = a.frame()->row(y).data();
        const std::uint8_t* q = b.frame()->row(y).data();
        int first = 0, last = shown_bytes - 1;
        while (first < shown_bytes && p[first] == q[first]) ++first;
        if (first == shown_bytes) return {};
        while (p[last] == q[last]) --last;
        return {8 * first, std::min(8 * last + 8, shown_width)};
    }
    RowLevels scratch_a, scratch_b;
    const std::uint8_t* p = levels_of_row(a, y, scratch_a);
    const std::uint8_t* q = levels_of_row(b, y, scratch_b);
    if (std::memcmp(p, q, shown_width) == 0) return {};
    int first = 0, last = shown_width - 1;
    while (p[first] == q[first]) ++first;
    while (p[last] == q[last]) --last;
    return {first, last + 1};
}

// The client area's rows for picture rows [first, end), or none.
Rows client_rows(int first, int end, int scale) {
    if (end <= first) return {};
    return {(first + border) * scale, (end + border) * scale};
}

// Paints every pixel of `next` that differs from `painted` (nullopt:
// every pixel), in levels; the way from and to grey pictures. Each changed
// row of grey levels is copied into `kept` too, when given.
Rows paint_levels(std::span<std::uint32_t> pixels, int pitch, const ScreenPicture& next,
                  const std::optional<ScreenPicture>& painted, int scale, GreyPicture* kept = nullptr) {
    int first = shown_height, end = 0;
    for (int y = 0; y < shown_height; ++y) {
        RowLevels next_scratch, painted_scratch;
        const std::uint8_t* want = levels_of_row(next, y, next_scratch);
        const std::uint8_t* have = painted ? levels_of_row(*painted, y, painted_scratch) : nullptr;
        if (have != nullptr && std::memcmp(want, have, shown_width) == 0) continue;
        for (int x = 0; x < shown_width; ++x)
            if (have == nullptr || want[x] != have[x])
                paint_block(pixels, pitch, scale, x + border, y + border, grey_colour(want[x]));
        if (kept != nullptr) std::memcpy(kept->row(y).data(), want, GreyPicture::width);
        first = std::min(first, y);
        end = y + 1;
    }
    return client_rows(first, end, scale);
}

}  // namespace

void paint_client_area(std::span<std::uint32_t> pixels, int pitch, const Picture* picture, int scale) {
    std::fill(pixels.begin(), pixels.end(), face);
    paint_border(pixels, pitch, scale);
    if (picture != nullptr) paint_frame(pixels, pitch, *picture, nullptr, scale);
}

Rows paint_frame(std::span<std::uint32_t> pixels, int pitch, const Picture& picture, const Picture* painted,
                 int scale) {
    // Only the bytes that differ from the frame already painted: one phase
    // differs from the next in a small part.
    Rows changed{shown_height, 0};
    for (int y = 0; y < shown_height; ++y) {
        const auto row = picture.row(y);
        const std::uint8_t* before = painted != nullptr ? painted->row(y).data() : nullptr;
        if (before != nullptr && std::memcmp(row.data(), before, shown_bytes) == 0) continue;
        for (int b = 0; b < shown_bytes; ++b) {
            const std::uint8_t byte = row[static_cast<std::size_t>(b)];
            if (before != nullptr && before[b] == byte) continue;
            paint_byte(pixels, pitch, scale, y, b, byte);
        }
        changed.first = std::min(changed.first, y);
        changed.end = y + 1;
    }
    return client_rows(changed.first, changed.end, scale);
}

Rows ShownPicture::paint(std::span<std::uint32_t> pixels, int pitch, const ScreenPicture& next, int scale) {
    const std::optional<ScreenPicture> painted = picture();
    // Grey over grey, the steady blur of the fastest paces: only the rows
    // that changed are painted and kept.
    if (next.grey() != nullptr && grey_shown_ && next.grey() != grey_.get())
        return paint_levels(pixels, pitch, next, painted, scale, grey_.get());
    Rows rows;
    if (next.frame() != nullptr && (!painted || painted->frame() != nullptr))
        rows = paint_frame(pixels, pitch, *next.frame(), painted ? painted->frame() : nullptr, scale);
    else
        rows = paint_levels(pixels, pitch, next, painted, scale);
    take(next);
    return rows;
}

Rows ShownPicture::rows_changed_by(const ScreenPicture& next, int scale) const {
    const std::optional<ScreenPicture> shown = picture();
    if (!shown) return client_rows(0, shown_height, scale);
    int first = shown_height, end = 0;
    for (int y = 0; y < shown_height; ++y) {
        const Columns changed = changed_columns(*shown, next, y);
        if (changed.end <= changed.first) continue;
        first = std::min(first, y);
        end = y + 1;
    }
    return client_rows(first, end, scale);
}

std::vector<Area> ShownPicture::areas_changed_by(const ScreenPicture& next, int scale) const {
    const std::optional<ScreenPicture> shown = picture();
    if (!shown) return {{border * scale, border * scale, shown_width * scale, shown_height * scale}};
    // Rows this close share a rectangle: a damage rectangle costs its
    // receiver more than a few rows of pixels.
    constexpr int bridged_rows = 4;
    std::vector<Area> areas;
    Columns band;
    int band_first = -1, band_last = -1;
    const auto close_band = [&] {
        if (band_first < 0) return;
        areas.push_back({(band.first + border) * scale, (band_first + border) * scale, (band.end - band.first) * scale,
                         (band_last - band_first + 1) * scale});
    };
    for (int y = 0; y < shown_height; ++y) {
        const Columns changed = changed_columns(*shown, next, y);
        if (changed.end <= changed.first) continue;
        if (band_first >= 0 && y - band_last <= bridged_rows) {
            band = {std::min(band.first, changed.first), std::max(band.end, changed.end)};
        } else {
            close_band();
            band = changed;
            band_first = y;
        }
        band_last = y;
    }
    close_band();
    return areas;
}

bool ShownPicture::shows(const ScreenPicture& next) const {
    if (!grey_shown_ && next.frame() != nullptr) return frame_ == next.frame();
    const Rows rows = rows_changed_by(next, 1);
    return rows.end <= rows.first;
}

void ShownPicture::take(const ScreenPicture& next) {
    frame_ = next.frame();
    grey_shown_ = next.grey() != nullptr;
    if (!grey_shown_ || next.grey() == grey_.get()) return;
    if (!grey_) grey_ = std::make_unique<GreyPicture>();
    *grey_ = *next.grey();
}

std::optional<ScreenPicture> ShownPicture::picture() const {
    if (grey_shown_) return ScreenPicture(*grey_);
    if (frame_ != nullptr) return ScreenPicture(*frame_);
    return std::nullopt;
}

}  // namespace drawing_area

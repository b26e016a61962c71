#include "view/drawing_area.h"

#include <algorithm>
#include <array>
#include <cstring>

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
struct BlockPainter {
    std::span<std::uint32_t> pixels;
    int pitch;
    int scale;

    void operator()(int x, int y, std::uint32_t colour) const {
        for (int row = 0; row < scale; ++row)
            std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>((y * scale + row) * pitch + x * scale), scale,
                        colour);
    }
};

// The classic sunken edge, two lines deep. Its bottom lies below the client
// area and is never painted.
void paint_border(const BlockPainter& at) {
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

}  // namespace

void paint_client_area(std::span<std::uint32_t> pixels, int pitch, const Picture* picture, int scale) {
    std::fill(pixels.begin(), pixels.end(), face);
    paint_border({pixels, pitch, scale});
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
    if (changed.end == 0) return {};
    return {(changed.first + border) * scale, (changed.end + border) * scale};
}

}  // namespace drawing_area

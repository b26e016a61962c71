#pragma once
// The window's icon, in the sizes window managers and task bars pick from:
// the drawings of the themed icons, compiled in from desktop/icons/.

#include <cstdint>
#include <span>

struct IconImage {
    int size;
    // size x size pixels, rows top first, non-premultiplied 0xAARRGGBB.
    std::span<const std::uint32_t> argb;
};

// 16, 24, 32, 48 and 64 px, smallest first.
std::span<const IconImage> window_icons();

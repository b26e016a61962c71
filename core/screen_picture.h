#pragma once
// What a present puts on screen: one frame, pure black and white, or grey
// levels, the blend of the frames of many ticks shown within one refresh
// (core/tick_blend.h makes them).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "frames/picture.h"

// A frame's size in grey levels, one byte a pixel: 0 black .. 255 white.
struct GreyPicture {
    static constexpr int width = Picture::width;
    static constexpr int height = Picture::height;

    // Row y from the top, left to right.
    std::array<std::uint8_t, static_cast<std::size_t>(width* height)> levels{};

    std::span<const std::uint8_t, width> row(int y) const {
        return std::span<const std::uint8_t, width>(levels.data() + static_cast<std::ptrdiff_t>(y) * width, width);
    }
    std::span<std::uint8_t, width> row(int y) {
        return std::span<std::uint8_t, width>(levels.data() + static_cast<std::ptrdiff_t>(y) * width, width);
    }
};

// Either a frame or grey levels, never both. Refers to what it shows: a
// frame lives as long as the program, grey levels only until the next
// present, so a platform that draws later keeps its own copy of them.
class ScreenPicture {
public:
    // A frame shows as it is: wherever a frame was presented, it still is.
    ScreenPicture(const Picture& frame) : frame_(&frame) {}  // NOLINT(google-explicit-constructor)
    explicit ScreenPicture(const GreyPicture& grey) : grey_(&grey) {}

    // The frame, or nullptr when the picture is grey.
    const Picture* frame() const { return frame_; }
    // The grey levels, or nullptr when the picture is a frame.
    const GreyPicture* grey() const { return grey_; }

private:
    const Picture* frame_ = nullptr;
    const GreyPicture* grey_ = nullptr;
};

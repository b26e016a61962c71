#pragma once
// The picture that many ticks make on screen, worked out the plain way for
// the tests to hold the program's blend against: pixel by pixel, the share of
// the ticks whose frame is white there, in 255ths, rounded half up, or the
// level the last present showed while the share is within a level of it.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>

#include "core/screen_picture.h"
#include "frames/frame_table.h"

// `slots`: the slot of every tick, in any order. `held`: the levels the
// present before showed, when it was grey: a pixel keeps its level there
// while its share is less than one level from it (|255 white - level total|
// < total), and takes its share rounded otherwise.
inline GreyPicture plain_average(const FrameTable& frames, std::span<const int> slots,
                                 const GreyPicture* held = nullptr) {
    std::map<int, long long> ticks_of;
    for (const int slot : slots) ++ticks_of[slot];
    GreyPicture grey;
    for (int y = 0; y < Picture::height; ++y)
        for (int x = 0; x < Picture::width; ++x) {
            long long white = 0, total = 0;
            for (const auto& [slot, ticks] : ticks_of) {
                total += ticks;
                if (frames[static_cast<std::size_t>(slot)]->is_white(x, y)) white += ticks;
            }
            const auto rounded = static_cast<std::uint8_t>((510 * white + total) / (2 * total));
            std::uint8_t& level = grey.row(y)[static_cast<std::size_t>(x)];
            level = rounded;
            if (held == nullptr) continue;
            const std::uint8_t before = held->row(y)[static_cast<std::size_t>(x)];
            if (std::llabs(255 * white - before * total) < total) level = before;
        }
    return grey;
}

// Where two grey pictures first differ, "" when they do not.
inline std::string first_difference(const GreyPicture& got, const GreyPicture& want) {
    for (int y = 0; y < Picture::height; ++y)
        for (int x = 0; x < Picture::width; ++x) {
            const int g = got.row(y)[static_cast<std::size_t>(x)], w = want.row(y)[static_cast<std::size_t>(x)];
            if (g != w)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(g) +
                       ", expected " + std::to_string(w);
        }
    return "";
}

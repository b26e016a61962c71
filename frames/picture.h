#pragma once
// One decoded frame: 150 x 350 pixels, one bit each, read in place from its
// frame record, so that a frame costs no memory beyond the record itself.

#include <cstddef>
#include <cstdint>
#include <span>

struct Picture {
    static constexpr int width = 150;
    static constexpr int height = 350;
    static constexpr int row_bytes = 20;  // 150 bits padded to a 4-byte boundary

    // The record's pixel rows, bottom row first, as the record stores them;
    // set by decode_record once every header field has been checked. Within
    // a row the most significant bit is the left-most pixel; a set bit is
    // white, a clear bit black.
    const std::uint8_t* stored_rows = nullptr;

    // Row y, counted from the top.
    std::span<const std::uint8_t, row_bytes> row(int y) const {
        return std::span<const std::uint8_t, row_bytes>(
            stored_rows + static_cast<std::ptrdiff_t>(height - 1 - y) * row_bytes, row_bytes);
    }

    bool is_white(int x, int y) const { return ((row(y)[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1U) != 0; }
};

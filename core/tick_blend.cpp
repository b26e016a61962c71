#include "core/tick_blend.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using Weighted = TickBlend::Weighted;

constexpr int used_bytes = (Picture::width + 7) / 8;  // 19 of a row's 20

// A frame byte's eight pixels as lanes of all ones (white) or zeros (black),
// left-most first: a tick count ANDed with them adds to the white pixels
// only, eight lanes at once.
template <typename Lane>
using Lanes = std::array<Lane, 8>;
template <typename Lane>
constexpr std::array<Lanes<Lane>, 256> white_lanes = [] {
    std::array<Lanes<Lane>, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit) table[byte][bit] = (byte >> (7 - bit)) & 1 ? static_cast<Lane>(~Lane{0}) : 0;
    return table;
}();

// A frame byte's eight pixels as eight counts of 0 or 1 (white) side by
// side in a word, left-most pixel in the first byte.
constexpr std::array<std::uint64_t, 256> white_ones = [] {
    std::array<std::uint64_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        std::array<std::uint8_t, 8> lanes{};
        for (int bit = 0; bit < 8; ++bit) lanes[bit] = (byte >> (7 - bit)) & 1;
        table[byte] = std::bit_cast<std::uint64_t>(lanes);
    }
    return table;
}();

// A frame byte's eight pixels as pure levels.
using Levels = std::array<std::uint8_t, 8>;
constexpr std::array<Levels, 256> pure_levels = [] {
    std::array<Levels, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit) table[byte][bit] = (byte >> (7 - bit)) & 1 ? 255 : 0;
    return table;
}();

// 255 x white / total rounded to the nearest level, a half up, given
// per_tick = 255.0 / total. Exact for total < 2^38: the two roundings in
// white x per_tick err by less than 2^-43, while a share that is not a whole
// level plus a half lies at least 1 / (2 total) > 2^-39 from one; the 2^-40
// added lifts an exact half, computed a hair low, over its boundary.
inline std::uint8_t level_of(std::uint32_t white, double per_tick) {
    return static_cast<std::uint8_t>(static_cast<double>(white) * per_tick + (0.5 + 0x1p-40));
}

// Whether a pixel that showed `held` at the last present keeps it: while its
// share, 255 x white / total, is strictly less than one level from it (in
// whole numbers, |255 white - held total| < total). At a steady pace nearly
// every pixel keeps its level.
inline bool holds(std::uint8_t held, std::uint32_t white, std::int64_t total) {
    const std::int64_t off = 255 * static_cast<std::int64_t>(white) - held * total;
    return off > -total && off < total;
}

constexpr int stored_bytes = Picture::row_bytes * Picture::height;  // 7000

// Where stored byte i of a frame lands in the grey levels, and how many of
// its pixels are in the picture (the last byte of a row holds 6).
struct Place {
    int offset;
    int pixels;
};
Place place_of(int i) {
    const int y = Picture::height - 1 - i / Picture::row_bytes;
    const int b = i % Picture::row_bytes;
    return {y * Picture::width + 8 * b, std::min(8, Picture::width - 8 * b)};
}

void put_levels(std::uint8_t* out, Place at, const std::uint8_t* levels) {
    if (at.pixels == 8)
        std::memcpy(out + at.offset, levels, 8);
    else
        std::memcpy(out + at.offset, levels, static_cast<std::size_t>(at.pixels));
}

// The weight most of the frames have: at a steady pace the ticks of a
// refresh share out nearly evenly, all but a few of the frames getting the
// same number of them.
std::uint32_t commonest_weight(std::span<const Weighted> blended) {
    std::array<std::uint32_t, frame_count> weights{};
    std::transform(blended.begin(), blended.end(), weights.begin(), [](const Weighted& w) { return w.weight; });
    const auto end = weights.begin() + static_cast<std::ptrdiff_t>(blended.size());
    std::sort(weights.begin(), end);
    std::uint32_t commonest = weights[0];
    std::ptrdiff_t most = 0;
    for (auto run = weights.begin(); run != end;) {
        const auto run_end = std::upper_bound(run, end, *run);
        if (run_end - run > most) {
            most = run_end - run;
            commonest = *run;
        }
        run = run_end;
    }
    return commonest;
}

// The white weight of every pixel of the moving bytes, in lanes wide enough
// for the sum of all the weights, then their levels. Each pixel's weight is
// the commonest weight times the number of frames white there, corrected by
// the frames whose weight differs: a few instead of all of them. The lanes
// wrap on a negative correction, and come right again, since every sum is
// within their range. With `Hold`, `out` holds the levels of the last present
// and each pixel keeps its level there while its share allows; returns
// whether any level changed.
template <typename Lane, bool Hold>
bool sum_and_level(std::span<const Weighted> blended, std::span<const std::uint16_t> moving,
                   std::span<const std::uint64_t> frames_white, std::uint64_t total, std::uint8_t* out) {
    const double per_tick = 255.0 / static_cast<double>(total);
    bool changed = false;
    const std::uint32_t common = commonest_weight(blended);
    constexpr std::size_t chunk = 256;  // bytes whose sums stay in the first-level cache
    std::array<Lanes<Lane>, chunk> white;
    for (std::size_t first = 0; first < moving.size(); first += chunk) {
        const std::size_t count = std::min(chunk, moving.size() - first);
        const auto bytes = moving.subspan(first, count);
        const auto whites = frames_white.subspan(first, count);
        for (std::size_t d = 0; d < count; ++d) {
            const auto frames = std::bit_cast<Lanes<std::uint8_t>>(whites[d]);
            for (int bit = 0; bit < 8; ++bit) white[d][bit] = static_cast<Lane>(common * frames[bit]);
        }
        for (const Weighted& w : blended) {
            if (w.weight == common) continue;
            const auto correction = static_cast<Lane>(w.weight - common);
            for (std::size_t d = 0; d < count; ++d) {
                const Lanes<Lane>& lanes = white_lanes<Lane>[w.stored[bytes[d]]];
                for (int bit = 0; bit < 8; ++bit)
                    white[d][bit] = static_cast<Lane>(white[d][bit] + (lanes[bit] & correction));
            }
        }
        std::array<Levels, chunk> levels;
        for (std::size_t d = 0; d < count; ++d)
            for (int bit = 0; bit < 8; ++bit) levels[d][bit] = level_of(white[d][bit], per_tick);
        for (std::size_t d = 0; d < count; ++d) {
            const Place at = place_of(bytes[d]);
            if constexpr (Hold) {
                // Mostly the rounded levels are those held; only where they
                // are not does the share decide.
                Levels held = levels[d];
                std::memcpy(held.data(), out + at.offset, static_cast<std::size_t>(at.pixels));
                if (held == levels[d]) continue;
                for (int bit = 0; bit < at.pixels; ++bit)
                    if (levels[d][bit] != held[bit] &&
                        holds(held[bit], white[d][bit], static_cast<std::int64_t>(total)))
                        levels[d][bit] = held[bit];
                if (held == levels[d]) continue;
            }
            changed = true;
            put_levels(out, at, levels[d].data());
        }
    }
    return changed;
}

// The sums in lanes wide enough for `total`.
template <bool Hold>
bool sum_and_level(std::span<const Weighted> blended, std::span<const std::uint16_t> moving,
                   std::span<const std::uint64_t> frames_white, std::uint64_t total, std::uint8_t* out) {
    if (total <= 0xFFFF) return sum_and_level<std::uint16_t, Hold>(blended, moving, frames_white, total, out);
    return sum_and_level<std::uint32_t, Hold>(blended, moving, frames_white, total, out);
}

}  // namespace

ScreenPicture TickBlend::take_picture(const FrameTable& frames) {
    int slots = 0;
    std::uint64_t total = 0;
    for (const std::uint64_t n : ticks_) {
        slots += n != 0;
        total += n;
    }
    const bool grey = total >= fewest_blended_ticks && slots > 1;
    const Picture* frame = grey ? nullptr : frames[static_cast<std::size_t>(latest_)];
    if (grey)
        unchanged_ = !blend(frames, total) && last_grey_;
    else
        unchanged_ = frame == last_frame_;
    last_grey_ = grey;
    last_frame_ = frame;
    ticks_.fill(0);
    latest_ = -1;
    if (grey) return ScreenPicture(*grey_);
    return *frame;
}

bool TickBlend::blend(const FrameTable& frames, std::uint64_t total) {
    if (!grey_) grey_ = std::make_unique<GreyPicture>();
    // After a pure present the levels kept are of an older blur: no pixel
    // holds on to them.
    const bool hold = last_grey_;

    // Whole-number sums per pixel: counts beyond 32 bits (never seen: that is
    // over an hour of ticks in one refresh) lose their lowest bits together,
    // a share far below one grey level.
    const int shift = std::max(0, static_cast<int>(std::bit_width(total)) - 32);
    std::array<Weighted, frame_count> weighted{};
    int count = 0;
    std::uint64_t weight_total = 0;
    for (int slot = 0; slot < frame_count; ++slot) {
        const std::uint64_t weight = ticks_[static_cast<std::size_t>(slot)] >> shift;
        if (weight == 0) continue;
        weighted[static_cast<std::size_t>(count++)] = {frames[static_cast<std::size_t>(slot)]->stored_rows,
                                                       static_cast<std::uint32_t>(weight)};
        weight_total += weight;
    }
    const std::span<const Weighted> blended(weighted.data(), static_cast<std::size_t>(count));

    // Most of a drawing stands still from phase to phase: the bytes where
    // every frame agrees are its pure levels, and only the others are summed
    // pixel by pixel. At a steady pace every present blends the same frames,
    // so what they agree on is painted once and kept.
    const bool same_frames =
        std::equal(blended.begin(), blended.end(), blended_frames_.begin(), blended_frames_.end(),
                   [](const Weighted& w, const std::uint8_t* stored) { return w.stored == stored; });
    // Other frames than the last present's make another picture, all but
    // always: that counts as a change without looking.
    const bool changed = !same_frames;
    if (!same_frames) {
        blended_frames_.clear();
        for (const Weighted& w : blended) blended_frames_.push_back(w.stored);
        paint_still_parts(blended);
    }
    // (A still pixel's share is a whole level, 0 or 255: it takes that level
    // whether it holds or not, as painting it pure does.)
    std::uint8_t* out = grey_->levels.data();
    if (hold) return sum_and_level<true>(blended, moving_bytes_, frames_white_, weight_total, out) || changed;
    sum_and_level<false>(blended, moving_bytes_, frames_white_, weight_total, out);
    return true;
}

void TickBlend::paint_still_parts(std::span<const Weighted> blended) {
    // A word at a time: the 7000 bytes of a frame are 875 words.
    constexpr int words = stored_bytes / 8;
    std::array<std::uint64_t, words> all_white;
    std::memcpy(all_white.data(), blended[0].stored, stored_bytes);
    std::array<std::uint64_t, words> any_white = all_white;
    for (const Weighted& w : blended.subspan(1))
        for (int i = 0; i < words; ++i) {
            std::uint64_t word;
            std::memcpy(&word, w.stored + 8 * i, 8);
            all_white[static_cast<std::size_t>(i)] &= word;
            any_white[static_cast<std::size_t>(i)] |= word;
        }
    const auto* all = reinterpret_cast<const std::uint8_t*>(all_white.data());
    const auto* any = reinterpret_cast<const std::uint8_t*>(any_white.data());

    moving_bytes_.clear();
    for (int stored_row = 0; stored_row < Picture::height; ++stored_row) {
        std::uint8_t* out = grey_->row(Picture::height - 1 - stored_row).data();
        for (int b = 0; b < used_bytes; ++b) {
            const int i = stored_row * Picture::row_bytes + b;
            if (all[i] != any[i])
                moving_bytes_.push_back(static_cast<std::uint16_t>(i));
            else if (b + 1 < used_bytes)
                std::memcpy(out + 8 * b, pure_levels[all[i]].data(), 8);
            else
                std::memcpy(out + 8 * b, pure_levels[all[i]].data(), Picture::width - 8 * b);
        }
    }

    // How many frames are white at each pixel of the moving bytes: eight
    // counts of at most 54 side by side in a word, which never carry into
    // one another.
    frames_white_.assign(moving_bytes_.size(), 0);
    for (const Weighted& w : blended)
        for (std::size_t d = 0; d < moving_bytes_.size(); ++d)
            frames_white_[d] += white_ones[w.stored[moving_bytes_[d]]];
}

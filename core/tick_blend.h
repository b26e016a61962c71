#pragma once
// What one present shows of the ticks run since the last one.
//
// A screen cannot change faster than it refreshes, and an eye watching it
// sees in one refresh the light of every picture assigned in it. So when
// many ticks fall within a refresh, a present shows their average, each
// tick's frame weighted by its share of the ticks: grey where the moving
// parts pass, black where the drawing stands still. Showing only the latest
// of them would make the phase on screen step by (ticks a refresh) mod 18,
// a stroboscope that the refresh rate and the wake-ups decide, not the pace.
// Under half a turn a refresh the direction of motion is still plain from
// one picture to the next, and a present shows the latest frame as it is.
//
// At a steady fast pace the ticks of a refresh share out over the frames a
// little differently each time (16,666 or 16,667 of them, the turn starting
// at another phase), so a pixel whose share lies near the middle between two
// levels would round one way, then the other, from present to present: no
// eye sees that, but every present would differ in a few pixels and the
// screen be redrawn at every refresh. So a pixel keeps the level it showed
// at the last grey present while its share stays less than one level from
// it, and the blur of a steady pace stays the same, present after present.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/screen_picture.h"
#include "frames/frame_table.h"

// From this many ticks since the last present on, a present shows their
// average: half the 18 phases of a turn.
inline constexpr std::uint64_t fewest_blended_ticks = 9;

class TickBlend {
public:
    // The main loop's batch, after every tick: `slot` (0..53) is the frame
    // the tick assigned. Cheap: up to a million ticks a second.
    void count(int slot) {
        ++ticks_[static_cast<std::size_t>(slot)];
        latest_ = slot;
    }

    // Whether a tick has run since the last take_picture().
    bool empty() const { return latest_ < 0; }

    // At a present, when !empty(): what the ticks since the last present
    // show, and the count starts afresh. Fewer than fewest_blended_ticks of
    // them, or all of the same slot: the latest frame, pure. Otherwise their
    // average in grey levels. Each pixel's share is 255 x (the ticks whose
    // frame is white there) / (all the ticks); a pixel keeps the level it had
    // at the last present while that share is strictly less than one level
    // from it, and otherwise takes the share rounded to the nearest level, a
    // half up. The first grey present after a pure one (or the first ever)
    // rounds every pixel afresh. So a level is always less than one level
    // from its share. The grey levels stay valid until the next call.
    ScreenPicture take_picture(const FrameTable& frames);

    // Whether the picture the last take_picture() made shows, pixel for
    // pixel, what the one before it made: presenting it would change nothing
    // on screen. False for the first picture, and for grey levels of other
    // frames than the last ones blended.
    bool unchanged() const { return unchanged_; }

    // One slot's frame, as its rows are stored, and the weight of its ticks.
    struct Weighted {
        const std::uint8_t* stored;
        std::uint32_t weight;
    };

private:
    // Returns whether any level changed (always, when no level was held).
    bool blend(const FrameTable& frames, std::uint64_t total);
    void paint_still_parts(std::span<const Weighted> blended);

    std::array<std::uint64_t, frame_count> ticks_{};  // since the last present, per slot
    int latest_ = -1;
    // The last picture taken: a frame, or nullptr for the grey levels; and
    // whether it showed what the one before it did.
    const Picture* last_frame_ = nullptr;
    bool last_grey_ = false;
    bool unchanged_ = false;
    std::unique_ptr<GreyPicture> grey_;  // only once a present has been grey
    // The frames the grey levels were last made of, and the bytes where they
    // differ: the others hold in grey_ what every one of those frames shows.
    std::vector<const std::uint8_t*> blended_frames_;
    std::vector<std::uint16_t> moving_bytes_;
    std::vector<std::uint64_t> frames_white_;  // per moving byte, eight counts: how many frames are white
};

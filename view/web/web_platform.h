#pragma once
// The core's platform in a web page: the page's clock, its canvas and the
// end of the program where the page outlives it. The page's own script
// (page.js) owns the DOM; this side paints the client area into a pixel
// buffer with the drawing area's painting functions and hands the page the
// rows that changed, at most once in each of the page's animation frames.

#include <cstdint>
#include <vector>

#include "core/platform.h"
#include "frames/picture.h"

class WebPlatform final : public Platform {
public:
    Micros now() override;

    // The page's animation frames, not the loop's clock, keep the canvas to
    // one picture a refresh. The loop is told a shorter gap, so that a frame
    // that begins a little early by the clock still takes the next picture.
    Micros refresh_period() override { return frame_period_ * 3 / 4; }

    // Puts the picture on the canvas now when this animation frame has put
    // none yet; otherwise keeps it for the next frame, which it asks for.
    // Outside a frame (a timer, input) it always waits for the next: nothing
    // is drawn while the page is hidden.
    void present(const Picture& picture) override;

    // The page's handlers post input to the queue as it arrives; there is
    // nothing more to read.
    void read_input() override {}

    // The drawing area covers the whole client area, so none of the window's
    // own drawing surface shows.
    void clear_window() override {}

    // The page outlives the program: it stops the program's timer, its
    // animation frame and its input, and says the program has ended.
    void end_process() override;

    // An animation frame of the page begins and ends: a picture kept for it
    // goes on the canvas at its start.
    void begin_frame();
    void end_frame() { in_frame_ = false; }

    // Asks the page for one animation frame (once, however often asked
    // before it comes).
    void request_frame();

    // The canvas's backing store is `scale` pixels to a CSS pixel (the device
    // pixel ratio, rounded): everything is painted afresh at the new size,
    // in the next frame.
    void set_scale(int scale);

    // One refresh of the page's screen, as the page measured it.
    Micros frame_period() const { return frame_period_; }
    void set_frame_period(Micros period) { frame_period_ = period; }

private:
    void draw();
    void put_rows(int first, int end);

    Micros frame_period_ = 16'667;  // 60 Hz until the page has measured its screen
    int scale_ = 1;
    const Picture* presented_ = nullptr;  // the latest picture presented
    const Picture* painted_ = nullptr;    // the picture in the buffer
    bool painted_all_ = false;            // the buffer holds the whole client area at scale_
    bool waiting_ = false;                // presented_ (or a new scale) waits for a frame
    bool in_frame_ = false;
    bool put_in_frame_ = false;
    bool frame_requested_ = false;
    std::vector<std::uint32_t> argb_;  // the client area as the painting functions paint it
    std::vector<std::uint32_t> rgba_;  // the same in the canvas's byte order
};

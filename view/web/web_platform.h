#pragma once
// The core's platform in a web page: the page's clock, its canvas and the
// end of the program where the page outlives it. The page's own script
// (page.js) owns the DOM; this side paints the client area into a pixel
// buffer with the drawing area's painting functions and hands the page the
// rows that changed, in the page's animation frames.

#include <cstdint>
#include <vector>

#include "core/platform.h"
#include "core/screen_picture.h"
#include "view/drawing_area.h"
#include "view/window_identity.h"

class WebPlatform final : public Platform {
public:
    Micros now() override;
    Micros refresh_period() override { return refresh_period_; }

    // Keeps the picture and, when it changes what the canvas shows, asks the
    // page for one animation frame, in which draw() puts it there: the
    // canvas takes at most one picture a refresh, none while the page is
    // hidden, and a picture that changes nothing costs no frame at all.
    void present(const ScreenPicture& picture) override;

    // The page's handlers post input to the queue as it arrives; there is
    // nothing more to read.
    void read_input() override {}

    // The drawing area covers the whole client area, so none of the window's
    // own drawing surface shows.
    void clear_window() override {}

    // The page outlives the program: it stops the program's timer, its
    // animation frame and its input, and says the program has ended.
    void end_process() override;

    // The page's animation frame: paints what changed since the last one and
    // puts those rows on the canvas.
    void frame();

    // The canvas's backing store is `scale` pixels to a CSS pixel (the device
    // pixel ratio, rounded): everything is painted afresh at the new size,
    // in the next frame.
    void set_scale(int scale);

    // One refresh of the page's screen, as the page measured it.
    void set_refresh_period(Micros period) { refresh_period_ = period; }

private:
    void request_frame();
    void draw();
    void put_rows(int first, int end);

    Micros refresh_period_ = window_identity::sixty_hertz;  // until the page has measured its screen
    int scale_ = 1;
    drawing_area::ShownPicture presented_;  // the latest picture presented (its own copy of grey levels)
    drawing_area::ShownPicture painted_;    // what the buffer, and so the canvas, shows
    bool waiting_ = false;                  // presented_ is not yet on the canvas
    bool painted_all_ = false;              // the buffer holds the whole client area at scale_
    bool frame_requested_ = false;
    bool ever_painted_ = false;
    bool hold_for_a_frame_ = false;    // frame 0 is on the canvas and not yet on screen
    std::vector<std::uint32_t> argb_;  // the client area as the painting functions paint it
    std::vector<std::uint32_t> rgba_;  // the same in the canvas's byte order
};

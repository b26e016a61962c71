#pragma once
// The client area's pixels and how they reach the server: a shared-memory
// image (MIT-SHM) on a local server, a plain XImage sent over the connection
// otherwise. 32-bit xRGB pixels are painted straight into the image; on a
// 16-bit screen they are painted on a canvas and converted row by row.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <span>
#include <vector>

#include "view/drawing_area.h"

class X11Image {
public:
    // Throws FatalError when the visual is not one it can draw on (only
    // TrueColor with 32-bit xRGB or 16-bit RGB 565 pixels), naming it.
    X11Image(Display* display, Visual* visual, int depth, int width, int height);
    ~X11Image();
    X11Image(const X11Image&) = delete;
    X11Image& operator=(const X11Image&) = delete;

    // Where the client area is painted: `height` rows of pitch() pixels,
    // 0xAARRGGBB. Paint only while !busy().
    std::span<std::uint32_t> pixels() { return canvas_; }
    int pitch() const { return pitch_; }

    // Sends rows [rows.first, rows.end) to `window`. Does not wait for the
    // server: a shared image stays busy until its ShmCompletion event.
    void put(Window window, GC gc, drawing_area::Rows rows);

    // Whether the server may still be reading the shared image.
    bool busy() const { return in_flight_ > 0; }
    // The event type that says a shared put is done, or -1 without sharing.
    int completion_event() const { return completion_event_; }
    void completed() {
        if (in_flight_ > 0) --in_flight_;
    }

private:
    void attach_shared_memory(Visual* visual, int depth);
    void convert_rows(drawing_area::Rows rows);

    Display* display_;
    int width_, height_;
    int bytes_per_pixel_ = 4;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    int completion_event_ = -1;
    int in_flight_ = 0;
    std::vector<std::uint32_t> own_canvas_;  // 16-bit screens, and plain images
    std::span<std::uint32_t> canvas_;
    int pitch_ = 0;
};

#include "view/web/web_platform.h"

#include <emscripten.h>

#include "view/drawing_area.h"
#include "view/web/page_calls.h"

namespace da = drawing_area;

Micros WebPlatform::now() {
    // performance.now(): milliseconds since the page began, monotonic, finer
    // than a millisecond.
    return static_cast<Micros>(emscripten_get_now() * 1000.0);
}

void WebPlatform::present(const ScreenPicture& picture) {
    presented_.take(picture);
    if (!ever_painted_) {
        // Frame 0: on the canvas at once, and kept there for the frame that
        // takes it to the screen, whatever comes before that frame.
        ever_painted_ = true;
        waiting_ = true;
        draw();
        hold_for_a_frame_ = true;
        return;
    }
    waiting_ = !(painted_all_ && painted_.shows(picture));
    if (waiting_) request_frame();
}

void WebPlatform::end_process() { page_ended(); }

void WebPlatform::request_frame() {
    if (frame_requested_) return;
    frame_requested_ = true;
    page_request_frame();
}

void WebPlatform::set_scale(int scale) {
    if (scale == scale_ && painted_all_) return;
    scale_ = scale;
    painted_all_ = false;
    // The canvas's new size has cleared it; the frame comes before the page
    // is next shown.
    request_frame();
}

void WebPlatform::frame() {
    frame_requested_ = false;
    if (hold_for_a_frame_) {
        hold_for_a_frame_ = false;
        request_frame();
        return;
    }
    draw();
}

void WebPlatform::draw() {
    const int width = da::client_width * scale_;
    const int height = da::client_height * scale_;
    if (!painted_all_) {
        argb_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        rgba_.resize(argb_.size());
        da::paint_client_area(argb_, width, nullptr, scale_);
        painted_ = da::ShownPicture{};
        if (const auto picture = presented_.picture()) painted_.paint(argb_, width, *picture, scale_);
        painted_all_ = true;
        waiting_ = false;
        put_rows(0, height);
        return;
    }
    if (!waiting_) return;
    waiting_ = false;
    const auto picture = presented_.picture();
    if (!picture) return;
    const da::Rows rows = painted_.paint(argb_, width, *picture, scale_);
    if (rows.end > rows.first) put_rows(rows.first, rows.end);
}

void WebPlatform::put_rows(int first, int end) {
    // 0xAARRGGBB to the canvas's R, G, B, A bytes: in a little-endian word
    // that is 0xAABBGGRR.
    const int width = da::client_width * scale_;
    const auto begin = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
    const auto stop = static_cast<std::size_t>(end) * static_cast<std::size_t>(width);
    for (std::size_t i = begin; i < stop; ++i) {
        const std::uint32_t p = argb_[i];
        rgba_[i] = (p & 0xFF00FF00U) | ((p >> 16) & 0xFFU) | ((p & 0xFFU) << 16);
    }
    page_put_rows(rgba_.data(), width, da::client_height * scale_, first, end);
}

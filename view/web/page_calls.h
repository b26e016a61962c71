#pragma once
// What the program asks of the page's script (page_library.js), which owns
// the canvas, the timer, the animation frames and the page's text.

#include <cstdint>

extern "C" {
// One requestAnimationFrame, whose callback calls web_frame.
void page_request_frame();
// Puts rows [first, end) of `pixels` (width x height, R, G, B, A bytes) on the canvas.
void page_put_rows(const std::uint32_t* pixels, int width, int height, int first, int end);
// One timer: web_timer runs after `delay_ms`, in place of any timer set before.
void page_set_timer(double delay_ms);
// The program has ended: nothing of it runs again, and the page says so.
void page_ended();
// The program has stopped on a fatal error; the page says why in one line.
void page_failed(const char* reason);
}

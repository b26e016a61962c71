// The program's host in a web page. The page's script calls these functions
// from its own callbacks: once to start, then from its one timer, its input
// handlers and its animation frames. Each runs one step of the main loop at
// most and returns; between them nothing of the program runs, so a page with
// nothing due costs nothing.

#include <emscripten.h>

#include <cmath>
#include <exception>
#include <string_view>
#include <type_traits>

#include "frames/image_holders.h"
#include "frames/stored_records.h"
#include "view/form1.h"
#include "view/web/page_calls.h"
#include "view/web/web_input.h"
#include "view/web/web_platform.h"

namespace {

struct Page {
    EventQueue queue;
    ImageHolders holders{stored_records()};
    WebPlatform platform;
    Form1 form{platform, queue, holders};
    web_input::Pointers pointers;
    bool hidden = false;
    bool stopped = false;     // the program ended or failed: nothing runs again
    Micros timer_at = never;  // when the page's timer is set to fire
};

Page* page = nullptr;
char key_name[32];  // the `key` of a keydown, written by the page

bool running() { return page != nullptr && !page->stopped; }

void fail(const char* reason) {
    if (page != nullptr) page->stopped = true;
    page_failed(reason);
}

void cancel_timer() {
    if (page->timer_at == never) return;
    page->timer_at = never;
    page_set_timer(-1);
}

// The page's one timer, at `wake`. setTimeout takes whole milliseconds: round
// up, so the timer never fires before the tick it is for; and it takes no
// more than 2^31 - 1 of them (a pause of years wakes once a few weeks).
void set_timer(Micros wake) {
    if (wake == page->timer_at) return;
    page->timer_at = wake;
    const double delay = std::ceil(static_cast<double>(wake - page->platform.now()) / 1000.0);
    page_set_timer(std::fmin(std::fmax(delay, 0.0), 2147483647.0));
}

// One step of the main loop, then the timer for the next. A hidden page sets
// none: it steps again when it is shown, and the loop's far-behind rule then
// starts the schedule afresh rather than running the missed ticks.
void step() {
    const Micros wake = page->form.step(page->platform.now());
    if (wake == never) {
        page->stopped = true;
        return;
    }
    if (!page->hidden) set_timer(wake);
}

// Input: posted, then handed to its handler by a step at once.
void step_for_input() {
    if (!page->queue.empty()) step();
}

// Each entry runs its body through one of these: what the core throws (a
// fatal error) stops the page with the error's message, and the entry gives
// what it gives when the page no longer runs. Only the entries are built to
// catch exceptions, so these are always inlined into them.
template <typename Body>
[[gnu::always_inline]] inline auto caught(Body body) {
    using Result = std::invoke_result_t<Body&>;
    try {
        return body();
    } catch (const std::exception& e) {
        fail(e.what());
        return Result();
    }
}

template <typename Body>
[[gnu::always_inline]] inline auto guarded(Body body) {
    using Result = std::invoke_result_t<Body&>;
    if (!running()) return Result();
    return caught(body);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_start(int scale, int hidden) {
    caught([&] {
        page = new Page;
        page->hidden = hidden != 0;
        page->platform.set_scale(scale);
        page->form.activate();
        if (page->form.ended()) return;
        step();
    });
}

EMSCRIPTEN_KEEPALIVE void web_timer() {
    guarded([] {
        page->timer_at = never;
        step();
    });
}

EMSCRIPTEN_KEEPALIVE void web_frame() {
    guarded([] { page->platform.frame(); });
}

EMSCRIPTEN_KEEPALIVE void web_visibility(int hidden) {
    guarded([&] {
        page->hidden = hidden != 0;
        if (page->hidden)
            cancel_timer();
        else
            step();
    });
}

EMSCRIPTEN_KEEPALIVE void web_set_scale(int scale) {
    guarded([&] { page->platform.set_scale(scale); });
}

EMSCRIPTEN_KEEPALIVE void web_set_refresh(double period_ms) {
    if (running()) page->platform.set_refresh_period(static_cast<Micros>(period_ms * 1000.0));
}

EMSCRIPTEN_KEEPALIVE char* web_key_name() { return key_name; }

// The loop's counts, for the page's tests and benchmark.
EMSCRIPTEN_KEEPALIVE const LoopCounters* web_loop_counters() {
    return page != nullptr ? &page->form.counters : nullptr;
}

// Whether the page cancels the browser's own use of the key.
EMSCRIPTEN_KEEPALIVE int web_key_down() {
    return guarded([] {
        const bool taken = web_input::key_down(std::string_view(key_name), page->queue);
        step_for_input();
        return taken;
    });
}

EMSCRIPTEN_KEEPALIVE int web_key_press(unsigned char_code) {
    return guarded([&] {
        const bool taken = web_input::key_press(char_code, page->queue);
        step_for_input();
        return taken;
    });
}

// `what`: 0 over, 1 move, 2 down, 3 up, 4 cancel; `type`: 0 mouse, 1 pen,
// 2 touch. Returns whether the page captures the pointer.
EMSCRIPTEN_KEEPALIVE int web_pointer(int what, int type, int primary, int button, int buttons, double x, double y,
                                     double time_ms) {
    return guarded([&] {
        const web_input::PointerSample p{static_cast<web_input::PointerSample::Type>(type),
                                         primary != 0,
                                         button,
                                         static_cast<unsigned>(buttons),
                                         x,
                                         y,
                                         time_ms};
        bool capture = false;
        switch (what) {
            case 0: page->pointers.over(p, page->queue); break;
            case 1: page->pointers.move(p, page->queue); break;
            case 2: capture = page->pointers.down(p, page->queue); break;
            case 3: page->pointers.up(p, page->queue); break;
            default: page->pointers.cancel(p); break;
        }
        step_for_input();
        return capture;
    });
}

}  // extern "C"

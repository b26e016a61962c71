#pragma once
// The platform on an X server: plain Xlib, presents through MIT-SHM where the
// server offers it (a local server) and XPutImage where it does not (over
// ssh). Everything X is behind this header.

#include <memory>

#include "core/platform.h"

class X11Platform final : public Platform {
public:
    // Opens $DISPLAY and maps the window Form1 at `scale` (0: the desktop's
    // own), its client area painted with no frame yet. Throws FatalError
    // naming what failed: no server, a visual it cannot draw on, a refused
    // call.
    explicit X11Platform(int scale);
    ~X11Platform() override;
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    Micros now() override;
    Micros refresh_period() override;
    void present(const Picture& picture) override;
    bool sleep_until(Micros deadline) override;
    std::span<const WindowEvent> take_events() override;
    void clear_window() override;
    [[noreturn]] void end_process() override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

#pragma once
// The platform on an X server: plain Xlib, presents through MIT-SHM where the
// server offers it (a local server) and XPutImage where it does not (over
// ssh). Everything X is behind this header.

#include <memory>

#include "core/event_queue.h"
#include "view/posix_process.h"

class X11Platform final : public PosixPlatform {
public:
    // Opens $DISPLAY and creates the window Form1 at `scale` (0: the
    // desktop's own), its client area painted with no frame yet; the first
    // present maps it. Input goes to `queue`. Throws FatalError naming what
    // failed: no server, a visual it cannot draw on, a refused call.
    X11Platform(int scale, EventQueue& queue);
    ~X11Platform() override;
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    Micros refresh_period() override;
    void present(const ScreenPicture& picture) override;
    void read_input() override;
    void wait_for_input(Micros deadline) override;
    void clear_window() override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

#pragma once
// The platform on Win32: a plain window of its own class, painted from a
// device-independent bitmap with GDI, paused on a high-resolution waitable
// timer. Everything Windows is behind this header.

#include <memory>

#include "core/event_queue.h"
#include "view/desktop_host.h"

class Win32Platform final : public DesktopPlatform {
public:
    // Creates the window Form1 at `scale` (0: from the monitor's density),
    // hidden until its first picture; input goes to `queue`. Throws
    // FatalError naming the call that failed and the system's reason.
    Win32Platform(int scale, EventQueue& queue);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    Micros now() override;
    Micros refresh_period() override;
    void present(const ScreenPicture& picture) override;
    void read_input() override;
    void wait_for_input(Micros deadline) override;
    void clear_window() override;
    void end_process() override;

    struct State;

private:
    std::unique_ptr<State> s_;
};

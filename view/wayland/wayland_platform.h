#pragma once
// The platform on a Wayland compositor: libwayland-client, xdg-shell and
// wl_shm buffers; a title bar through xdg-decoration where the compositor
// draws one, a plain one of its own where it leaves that to the client.
// Everything Wayland is behind this header and view/wayland/.

#include <memory>

#include "core/event_queue.h"
#include "view/posix_process.h"

class WaylandPlatform final : public PosixPlatform {
public:
    // Connects to $WAYLAND_DISPLAY and maps the window Form1, its size
    // `scale` (0: 1) times the client area, drawn at the output's own
    // scale on top. Input goes to `queue`. Throws PlatformUnavailable when there is no compositor to
    // use, FatalError naming the call for any other failure.
    WaylandPlatform(int scale, EventQueue& queue);
    ~WaylandPlatform() override;
    WaylandPlatform(const WaylandPlatform&) = delete;
    WaylandPlatform& operator=(const WaylandPlatform&) = delete;

    Micros refresh_period() override;
    void present(const ScreenPicture& picture) override;
    void read_input() override;
    void wait_for_input(Micros deadline) override;
    void clear_window() override;

    struct State;

private:
    std::unique_ptr<State> s_;
};

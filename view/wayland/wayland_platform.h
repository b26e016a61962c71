#pragma once
// The platform on a Wayland compositor: libwayland-client, xdg-shell and
// wl_shm buffers; a title bar through xdg-decoration where the compositor
// draws one, through libdecor where it leaves that to the client.
// Everything Wayland is behind this header and view/wayland/.

#include <memory>

#include "core/fatal_error.h"
#include "core/platform.h"

// No compositor answered at WAYLAND_DISPLAY, or it lacks what the window
// needs: open_platform then tries X11.
struct WaylandUnavailable : FatalError {
    using FatalError::FatalError;
};

class WaylandPlatform final : public Platform {
public:
    // Connects to $WAYLAND_DISPLAY and maps the window Form1, its size
    // `scale` (0: 1) times the client area, drawn at the output's own
    // scale on top. Throws WaylandUnavailable when there is no compositor to
    // use, FatalError naming the call for any other failure.
    explicit WaylandPlatform(int scale);
    ~WaylandPlatform() override;
    WaylandPlatform(const WaylandPlatform&) = delete;
    WaylandPlatform& operator=(const WaylandPlatform&) = delete;

    Micros now() override;
    Micros refresh_period() override;
    void present(const Picture& picture) override;
    bool sleep_until(Micros deadline) override;
    std::span<const WindowEvent> take_events() override;
    void clear_window() override;
    [[noreturn]] void end_process() override;

    struct State;

private:
    std::unique_ptr<State> s_;
};

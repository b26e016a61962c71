#pragma once
// The one place that chooses the window system and opens it.

#include <memory>

#include "core/event_queue.h"
#include "view/desktop_host.h"

struct PlatformOptions {
    int scale = 0;  // --scale N; 0 for the desktop's own
};

// Opens the window Form1 on the first platform of this build that opens,
// in the order of the chooser's table (view/open_platform.cpp): Wayland at
// WAYLAND_DISPLAY, then X11 at DISPLAY; on Windows, its own window system.
// Input goes to `queue`. Throws FatalError naming every attempt when none
// opens.
std::unique_ptr<DesktopPlatform> open_platform(const PlatformOptions& options, EventQueue& queue);

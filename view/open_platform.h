#pragma once
// The one place that chooses the window system and opens it.

#include <memory>

#include "core/platform.h"

struct PlatformOptions {
    int scale = 0;  // --scale N; 0 for the desktop's own
};

// Opens the window Form1: on the Wayland compositor named by WAYLAND_DISPLAY
// when it answers (in a build with Wayland), else on the X server named by
// DISPLAY. Throws FatalError naming what failed, both attempts when neither
// opens.
std::unique_ptr<Platform> open_platform(const PlatformOptions& options);

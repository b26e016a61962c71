#pragma once
// What the window is called and what every platform assumes of a screen it
// knows nothing about.

#include "core/platform.h"

namespace window_identity {

// The caption bar's text, exactly.
inline constexpr const char* caption = "Quilmorant In 3Lifts SpaceBar+-/*mouse,. ESC";

// The name the desktop knows the program by: its desktop entry, the X11
// window class, the Wayland app id.
inline constexpr const char* app_id = "quilmorant";

// The refresh period of a screen whose rate the platform cannot learn.
inline constexpr Micros sixty_hertz = 16'667;

}  // namespace window_identity

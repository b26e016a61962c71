/*
 * Wraps the compiled-in icon drawings, private to this file, as a span.
 */
#include "view/window_icon.h"

namespace {
#include "window_icon_pixels.inc"
}  // namespace

std::span<const IconImage> window_icons() { return drawn_window_icons; }

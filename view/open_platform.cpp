#include "view/open_platform.h"

#include "view/x11/x11_platform.h"

#ifdef QUILMORANT_WAYLAND
#include <cstdlib>
#include <string>

#include "view/wayland/wayland_platform.h"

namespace {

// What a failed attempt said, less the words the combined line has once.
std::string reason(const std::exception& e) {
    std::string text = e.what();
    const std::string lead = "cannot open the display: ";
    return text.rfind(lead, 0) == 0 ? text.substr(lead.size()) : text;
}

}  // namespace

// As current toolkits choose: the Wayland compositor at WAYLAND_DISPLAY when
// it answers and offers what the window needs, else the X server at DISPLAY.
std::unique_ptr<Platform> open_platform(const PlatformOptions& options) {
    std::string wayland_failed;
    try {
        return std::make_unique<WaylandPlatform>(options.scale);
    } catch (const WaylandUnavailable& e) {
        wayland_failed = e.what();
    }
    try {
        return std::make_unique<X11Platform>(options.scale);
    } catch (const FatalError& e) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        throw FatalError("cannot open the display: Wayland (WAYLAND_DISPLAY=" + std::string(wayland ? wayland : "") +
                         "): " + wayland_failed + "; X11 (DISPLAY=" + (x11 ? x11 : "") + "): " + reason(e));
    }
}
#else
std::unique_ptr<Platform> open_platform(const PlatformOptions& options) {
    return std::make_unique<X11Platform>(options.scale);
}
#endif

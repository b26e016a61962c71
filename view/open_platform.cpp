/*
 * Picks the window system at run time: a table built from this build's platform macros pairs each
 * platform with its display variable and an opener, and open_platform tries them in order,
 * returning the first that opens. Each unavailable platform's reason is collected, and when all
 * fail they make up one FatalError.
 */
#include "view/open_platform.h"

#include <cstdlib>
#include <string>

#include "view/platform_unavailable.h"

#ifdef QUILMORANT_WAYLAND
#include "view/wayland/wayland_platform.h"
#endif
#ifdef QUILMORANT_X11
#include "view/x11/x11_platform.h"
#endif
#ifdef QUILMORANT_WIN32
#include "view/win32/win32_platform.h"
#endif

namespace {

// Adapts each platform's constructor, taking the scale and the queue, to the one function-pointer
// type of the table.
template <class P>
std::unique_ptr<DesktopPlatform> open(const PlatformOptions& options, EventQueue& queue) {
    return std::make_unique<P>(options.scale, queue);
}

// One row a platform, tried in this order: as current toolkits choose, a
// Wayland compositor before the X server it may also offer.
struct Choice {
    const char* name;
    const char* variable;  // the environment variable naming its display, or null
    std::unique_ptr<DesktopPlatform> (*open)(const PlatformOptions&, EventQueue&);
};
constexpr Choice choices[] = {
#ifdef QUILMORANT_WAYLAND
    {"Wayland", "WAYLAND_DISPLAY", open<WaylandPlatform>},
#endif
#ifdef QUILMORANT_X11
    {"X11", "DISPLAY", open<X11Platform>},
#endif
#ifdef QUILMORANT_WIN32
    {"Win32", nullptr, open<Win32Platform>},
#endif
};
static_assert(std::size(choices) > 0, "a build needs at least one platform");

std::string attempt(const Choice& choice, const std::string& reason) {
    std::string text = choice.name;
    if (choice.variable != nullptr) {
        const char* value = std::getenv(choice.variable);
        // An unset variable shows as empty, as in "X11 (DISPLAY=): reason".
        text += std::string(" (") + choice.variable + "=" + (value != nullptr ? value : "") + ")";
    }
    return text + ": " + reason;
}

}  // namespace

std::unique_ptr<DesktopPlatform> open_platform(const PlatformOptions& options, EventQueue& queue) {
    std::string failed;
    for (const Choice& choice : choices) {
        try {
            return choice.open(options, queue);
        } catch (const PlatformUnavailable& e) {
            failed += (failed.empty() ? "" : "; ") + attempt(choice, e.what());
        }
    }
    throw FatalError("cannot open the display: " + failed);
}

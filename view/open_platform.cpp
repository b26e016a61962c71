#include "view/open_platform.h"

#include "view/x11/x11_platform.h"

std::unique_ptr<Platform> open_platform(const PlatformOptions& options) {
    return std::make_unique<X11Platform>(options.scale);
}

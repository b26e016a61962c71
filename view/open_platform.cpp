#include "view/open_platform.h"

#include "view/x11/x11_platform.h"

std::unique_ptr<Platform> open_platform(const PlatformOptions& options, const Picture& icon_frame) {
    return std::make_unique<X11Platform>(options.scale, icon_frame);
}

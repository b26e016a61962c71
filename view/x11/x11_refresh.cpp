/*
 * Reads the refresh rate of the monitor under the window from RandR: watch_screen_changes selects
 * screen-change events once and gives the event base, which every later call takes, -1 meaning no
 * RandR. take_screen_change updates Xlib's view of the screen, after which the caller measures
 * again.
 */
#include "view/x11/x11_refresh.h"

#include <X11/extensions/Xrandr.h>

int watch_screen_changes(Display* display) {
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return -1;
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    return event_base;
}

bool take_screen_change(int event_base, XEvent& event) {
    if (event_base < 0 || event.type != event_base + RRScreenChangeNotify) return false;
    XRRUpdateConfiguration(&event);
    return true;
}

std::int64_t refresh_period_under(Display* display, Window window, int width, int height, int event_base) {
    if (event_base < 0) return 0;
    int x = 0, y = 0;
    Window child = 0;
    // The window's centre in root coordinates picks the monitor.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), width / 2, height / 2, &x, &y, &child);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return 0;
    std::int64_t period = 0;
    // Stops at the first CRTC that yields a period; CRTCs with no mode or not holding the centre
    // are skipped.
    for (int c = 0; c < resources->ncrtc && period == 0; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (crtc == nullptr) continue;
        const bool here = crtc->mode != None && x >= crtc->x && y >= crtc->y &&
                          x < crtc->x + static_cast<int>(crtc->width) && y < crtc->y + static_cast<int>(crtc->height);
        for (int m = 0; here && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id != crtc->mode || mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0) continue;
            // Pixels per frame over pixels per second: hTotal 2200, vTotal 1125 at 148.5 MHz give
            // 2475000 / 148500000 s, truncated to 16666 microseconds.
            period = static_cast<std::int64_t>(1e6 * static_cast<double>(mode.hTotal) *
                                               static_cast<double>(mode.vTotal) / static_cast<double>(mode.dotClock));
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return period;
}

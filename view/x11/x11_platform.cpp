#include "view/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "view/drawing_area.h"
#include "view/platform_unavailable.h"
#include "view/posix_process.h"
#include "view/window_icon.h"
#include "view/window_identity.h"
#include "view/x11/desktop_scale.h"
#include "view/x11/x11_events.h"
#include "view/x11/x11_image.h"
#include "view/x11/x11_refresh.h"

namespace da = drawing_area;
using window_identity::caption;

namespace {

int report_lost_display(Display*) { lost_the_display(); }

int report_refused_request(Display* display, XErrorEvent* e) {
    // A window manager may keep the focus from a window it has not shown
    // yet; the window then takes it as the manager gives it.
    if (e->request_code == X_SetInputFocus) return 0;
    char reason[200];
    XGetErrorText(display, e->error_code, reason, sizeof reason);
    char text[320];
    std::snprintf(text, sizeof text, "quilmorant: the X server refused request %d.%d: %s\n", e->request_code,
                  e->minor_code, reason);
    write_stderr(text);
    _exit(1);
}

// _NET_WM_ICON: for each size, width, height, then ARGB pixels, each a long.
std::vector<unsigned long> icon_property() {
    std::vector<unsigned long> data;
    for (const IconImage& icon : window_icons()) {
        data.push_back(static_cast<unsigned long>(icon.size));
        data.push_back(static_cast<unsigned long>(icon.size));
        data.insert(data.end(), icon.argb.begin(), icon.argb.end());
    }
    return data;
}

}  // namespace

struct X11Platform::State {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int scale = 1;
    int width = 0, height = 0;
    std::unique_ptr<X11Image> image;
    std::unique_ptr<X11Events> events;
    bool mapped = false;
    int randr_event_base = -1;
    Micros refresh = window_identity::sixty_hertz;
    da::ShownPicture shown;  // what the image's drawing area shows

    EventQueue& queue;  // the program's, where input goes as it arrives
    PosixWait wait;

    explicit State(EventQueue& queue) : queue(queue), wait(queue) {}

    void create_window();
    void show_window();
    void measure_refresh();
    void handle(XEvent& ev);
    void handle_next_event() {
        XEvent ev;
        XNextEvent(display, &ev);
        handle(ev);
    }
    void read_connection();
    void wait_until_image_is_free();
    void put(da::Rows rows) { image->put(window, gc, rows); }
};

void X11Platform::State::create_window() {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    image = std::make_unique<X11Image>(display, visual, depth, width, height);

    XSetWindowAttributes attributes{};
    // No background: the window shows only what the program puts there, so
    // an expose never flashes the server's fill before the repaint.
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | StructureNotifyMask;
    // Centred, for a server with no window manager; the size hints state no
    // position, so a window manager places it where it likes.
    const int x = std::max(0, (DisplayWidth(display, screen) - width) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - height) / 2);
    window = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, depth, InputOutput, visual, CWBackPixmap | CWEventMask,
                           &attributes);
    gc = XCreateGC(display, window, 0, nullptr);

    XSizeHints size{};
    size.flags = PMinSize | PMaxSize;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    std::string name = window_identity::app_id;
    XClassHint class_hint{name.data(), name.data()};
    std::string title = caption;
    XTextProperty title_property{};
    char* title_list[] = {title.data()};
    XStringListToTextProperty(title_list, 1, &title_property);
    XSetWMProperties(display, window, &title_property, &title_property, nullptr, 0, &size, &wm, &class_hint);
    XFree(title_property.value);

    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption), static_cast<int>(std::strlen(caption)));
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const std::vector<unsigned long> icon = icon_property();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));

    // The Motif hints: a title and a border, move only (no resize, no
    // minimise or maximise, no close button). Flags, functions, decorations.
    const long motif[5] = {1 | 2, 4, 2 | 8, 0, 0};
    const Atom motif_atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motif_atom, motif_atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);

    Atom wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &wm_delete, 1);
    events = std::make_unique<X11Events>(window, XInternAtom(display, "WM_PROTOCOLS", False), wm_delete, scale);

    da::paint_client_area(image->pixels(), image->pitch(), nullptr, scale);
}

void X11Platform::State::show_window() {
    // Mapped with its first picture already painted, so that the window
    // appears with it and not blank a moment before.
    XMapRaised(display, window);
    put({0, height});
    mapped = true;
}

void X11Platform::State::measure_refresh() {
    const Micros measured = refresh_period_under(display, window, width, height, randr_event_base);
    refresh = measured > 0 ? measured : window_identity::sixty_hertz;
}

void X11Platform::State::handle(XEvent& ev) {
    if (ev.type == image->completion_event()) {
        image->completed();
        return;
    }
    if (take_screen_change(randr_event_base, ev)) {
        measure_refresh();
        return;
    }
    if (ev.type == KeyPress) {
        char typed[32];
        KeySym keysym = 0;
        const int length = XLookupString(&ev.xkey, typed, sizeof typed, &keysym, nullptr);
        X11Events::typed({typed, static_cast<std::size_t>(std::max(length, 0))}, queue);
        return;
    }
    switch (events->translate(ev, queue)) {
        case X11Events::Effect::repaint: put({0, height}); break;
        case X11Events::Effect::mapped:
            // The drawing area takes the keyboard focus at start.
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            measure_refresh();
            break;
        case X11Events::Effect::keymap_changed: XRefreshKeyboardMapping(&ev.xmapping); break;
        case X11Events::Effect::configured: measure_refresh(); break;
        case X11Events::Effect::none: break;
    }
}

void X11Platform::State::read_connection() {
    // Sends what is buffered and takes in, without blocking, every event that
    // has arrived: on the socket, and those the library read while waiting
    // for a reply, which the socket no longer shows. A closed connection
    // ends the program through the lost-display handler.
    while (XPending(display) > 0) handle_next_event();
}

void X11Platform::State::wait_until_image_is_free() {
    // Only when the server has not yet read the last shared put, which a
    // refresh later it almost always has.
    while (image->busy()) handle_next_event();
}

X11Platform::X11Platform(int scale, EventQueue& queue) : s_(std::make_unique<State>(queue)) {
    prepare_process();
    State& s = *s_;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') throw PlatformUnavailable("DISPLAY is not set");
    errno = 0;
    s.display = XOpenDisplay(nullptr);
    if (s.display == nullptr)
        throw PlatformUnavailable(std::string("XOpenDisplay(\"") + name +
                                  "\") failed: " + (errno != 0 ? std::strerror(errno) : "no X server answers there"));
    XSetIOErrorHandler(report_lost_display);
    XSetErrorHandler(report_refused_request);

    s.scale = scale > 0 ? scale : desktop_scale::desktop_scale(s.display);
    s.width = da::client_width * s.scale;
    s.height = da::client_height * s.scale;
    s.randr_event_base = watch_screen_changes(s.display);

    s.create_window();
}

X11Platform::~X11Platform() {
    if (s_->display == nullptr) return;
    s_->image.reset();
    if (s_->gc != nullptr) XFreeGC(s_->display, s_->gc);
    XCloseDisplay(s_->display);
}

Micros X11Platform::refresh_period() { return s_->refresh; }

void X11Platform::present(const ScreenPicture& picture) {
    State& s = *s_;
    // Nothing on screen would change: the same frame, or grey levels that
    // paint no row (the painting finds those).
    if (picture.frame() != nullptr && s.shown.shows(picture)) return;
    s.wait_until_image_is_free();
    const da::Rows rows = s.shown.paint(s.image->pixels(), s.image->pitch(), picture, s.scale);
    if (s.mapped && rows.end <= rows.first) return;
    if (s.mapped)
        s.put(rows);
    else
        s.show_window();
    XFlush(s.display);
}

void X11Platform::wait_for_input(Micros deadline) {
    State& s = *s_;
    for (;;) {
        s.read_connection();
        if (!s.queue.empty() || deadline <= now()) return;
        s.wait.wait(ConnectionNumber(s.display), deadline);
    }
}

void X11Platform::read_input() {
    s_->read_connection();
    s_->wait.read_signals();
}

void X11Platform::clear_window() {
    // The window's own surface shows only where the drawing area does not
    // cover the client area; docked and taller than it, the area covers all,
    // so this changes no pixel. The clearing stays, should that ever change.
    State& s = *s_;
    s.wait_until_image_is_free();
    const auto pixels = s.image->pixels();
    const int pitch = s.image->pitch();
    for (int y = da::first_uncovered_row * s.scale; y < s.height; ++y)
        std::fill_n(pixels.begin() + y * pitch, s.width, da::face);
    s.put({da::first_uncovered_row * s.scale, s.height});
    XFlush(s.display);
}

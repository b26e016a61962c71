#include "view/wayland/wayland_platform.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "view/drawing_area.h"
#include "view/platform_unavailable.h"
#include "view/posix_process.h"
#include "view/wayland/shm_buffer.h"
#include "view/wayland/wayland_input.h"
#include "view/wayland/wayland_title_bar.h"
#include "view/window_identity.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace da = drawing_area;

namespace {

// The connection failed: a protocol error names the object and its code;
// anything else is the compositor gone.
[[noreturn]] void connection_failed(wl_display* display) {
    const int error = wl_display_get_error(display);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        char text[200];
        std::snprintf(text, sizeof text, "quilmorant: the compositor reported protocol error %u on %s@%u\n", code,
                      interface != nullptr ? interface->name : "an object", id);
        write_stderr(text);
        _exit(1);
    }
    lost_the_display();
}

struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    std::int32_t refresh_mhz = 0;
};

// One wl_shm buffer with a mapping of its own, so that buffers of an old
// scale go one by one as the compositor releases them.
struct Buffer {
    WaylandPlatform::State* platform = nullptr;
    wl_buffer* buffer = nullptr;
    std::span<std::uint32_t> pixels;
    int scale = 1;
    bool busy = false;       // attached; the compositor has not released it
    da::ShownPicture shown;  // what is painted in its drawing area

    ~Buffer() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (!pixels.empty()) munmap(pixels.data(), pixels.size_bytes());
    }
};

struct Seat {
    WaylandPlatform::State* platform = nullptr;
    wl_seat* seat = nullptr;
    std::uint32_t name = 0;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    bool pointer_on_window = false;  // the title bar is another surface
    bool pointer_on_title_bar = false;
};

}  // namespace

struct WaylandPlatform::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Seat>> seats;

    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    bool own_title_bar = false;  // the compositor draws none
    std::unique_ptr<WaylandTitleBar> title_bar;
    int toplevel_sized_for_bar = -1;  // the bar's height when the window's size was last set
    bool active = false;              // the window has the focus
    bool configured = false;

    int window_scale = 1;  // --scale: the window's size in surface coordinates
    int output_scale = 1;  // the buffer scale
    std::vector<wl_output*> entered;
    std::vector<std::unique_ptr<Buffer>> buffers;

    da::ShownPicture wanted;       // the picture to show: a present's grey levels outlive it here
    da::ShownPicture displayed;    // the picture of the last commit
    bool surface_current = false;  // the last commit shows the client area at the current scale
    wl_callback* frame_callback = nullptr;

    WaylandInput input;
    EventQueue& queue;  // the program's, where input goes as it arrives
    PosixWait wait;
    Micros refresh = window_identity::sixty_hertz;

    State(int scale, EventQueue& queue) : window_scale(scale), input(scale), queue(queue), wait(queue) {}
    ~State();

    int width() const { return da::client_width * window_scale; }
    int height() const { return da::client_height * window_scale; }
    int scale() const { return window_scale * output_scale; }

    void connect();
    void create_window();
    void decorate();
    void take_output_changes();
    Buffer* free_buffer();
    void draw();
    void wait_for_input(Micros wake);
    void dispatch_queued();
};

// ---- listeners -----------------------------------------------------------------

namespace {

using State = WaylandPlatform::State;

// An event the window has no use for: a listener needs a handler all the same.
template <class... Arguments>
void ignore(void*, Arguments...) {}

void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wm_base_listener{on_ping};

void on_surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto& s = *static_cast<State*>(data);
    s.decorate();
    xdg_surface_ack_configure(surface, serial);
    // The acknowledgement takes effect with the next commit; the first one
    // comes with the first buffer.
    if (s.configured) wl_surface_commit(s.surface);
    s.configured = true;
}
const xdg_surface_listener shell_surface_listener{on_surface_configure};

// The size is ours, min = max; of the states the compositor sets, only the
// focus shows, on the title bar the program draws.
void on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t, std::int32_t, wl_array* states) {
    const std::span<const std::uint32_t> set(static_cast<const std::uint32_t*>(states->data),
                                             states->size / sizeof(std::uint32_t));
    static_cast<State*>(data)->active = std::ranges::find(set, XDG_TOPLEVEL_STATE_ACTIVATED) != set.end();
}
void on_toplevel_close(void* data, xdg_toplevel*) {
    static_cast<State*>(data)->queue.post({WindowEvent::Kind::close_request});
}
// Bound at version 1: configure_bounds and wm_capabilities never come.
const xdg_toplevel_listener toplevel_listener = [] {
    xdg_toplevel_listener l{};
    l.configure = on_toplevel_configure;
    l.close = on_toplevel_close;
    return l;
}();

// The compositor may answer a request for its title bar with "draw your own".
void on_decoration_configure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
    static_cast<State*>(data)->own_title_bar = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
}
const zxdg_toplevel_decoration_v1_listener decoration_listener{on_decoration_configure};

void on_output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t, std::int32_t, std::int32_t refresh) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) static_cast<Output*>(data)->refresh_mhz = refresh;
}
void on_output_scale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->scale = std::clamp(factor, 1, 8);
}
// Bound at version 2: name and description never come.
const wl_output_listener output_listener = [] {
    wl_output_listener l{};
    l.geometry = ignore;
    l.mode = on_output_mode;
    l.done = ignore;
    l.scale = on_output_scale;
    return l;
}();

void on_enter(void* data, wl_surface*, wl_output* output) {
    auto& s = *static_cast<State*>(data);
    s.entered.push_back(output);
    s.take_output_changes();
}
void on_leave(void* data, wl_surface*, wl_output* output) {
    auto& s = *static_cast<State*>(data);
    std::erase(s.entered, output);
    s.take_output_changes();
}
const wl_surface_listener surface_listener{on_enter, on_leave};

void on_frame_done(void* data, wl_callback* callback, std::uint32_t) {
    auto& s = *static_cast<State*>(data);
    wl_callback_destroy(callback);
    s.frame_callback = nullptr;
    s.draw();
}
const wl_callback_listener frame_listener{on_frame_done};

void on_buffer_release(void* data, wl_buffer*) {
    auto* buffer = static_cast<Buffer*>(data);
    buffer->busy = false;
    // A picture that found every buffer in the compositor's hands goes out
    // now, unless a frame callback will send it.
    State& s = *buffer->platform;
    if (s.frame_callback == nullptr && s.wanted.picture()) s.draw();
}
const wl_buffer_listener buffer_listener{on_buffer_release};

// ---- keyboard ----

void on_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    auto& s = *static_cast<Seat*>(data)->platform;
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            if (!s.input.set_keymap({static_cast<const char*>(text), size}))
                write_stderr("quilmorant: the seat's keymap does not compile; keys type nothing\n");
            munmap(text, size);
        }
    }
    close(fd);
}
void on_key_enter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    static_cast<Seat*>(data)->platform->input.keyboard_enter();
}
void on_key_leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    static_cast<Seat*>(data)->platform->input.keyboard_leave();
}
void on_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    auto& s = *static_cast<Seat*>(data)->platform;
    s.input.key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED, monotonic_now(), s.queue);
}
void on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                  std::uint32_t locked, std::uint32_t group) {
    static_cast<Seat*>(data)->platform->input.modifiers(depressed, latched, locked, group);
}
void on_repeat_info(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    static_cast<Seat*>(data)->platform->input.repeat_info(rate, delay);
}
const wl_keyboard_listener keyboard_listener{on_keymap, on_key_enter, on_key_leave,
                                             on_key,    on_modifiers, on_repeat_info};

// ---- pointer ----

void on_pointer_enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    auto& seat = *static_cast<Seat*>(data);
    seat.pointer_on_window = surface == seat.platform->surface;
    seat.pointer_on_title_bar = seat.platform->title_bar != nullptr && seat.platform->title_bar->is(surface);
    if (seat.pointer_on_window)
        seat.platform->input.pointer_enter(wl_fixed_to_double(x), wl_fixed_to_double(y), seat.platform->queue);
}
void on_pointer_leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    auto& seat = *static_cast<Seat*>(data);
    if (seat.pointer_on_window) seat.platform->input.pointer_leave();
    seat.pointer_on_window = false;
    seat.pointer_on_title_bar = false;
}
void on_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& seat = *static_cast<Seat*>(data);
    if (seat.pointer_on_window)
        seat.platform->input.pointer_motion(wl_fixed_to_double(x), wl_fixed_to_double(y), seat.platform->queue);
}
void on_button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
               std::uint32_t state) {
    auto& seat = *static_cast<Seat*>(data);
    // The title bar moves the window, and does nothing else.
    if (seat.pointer_on_title_bar && button == BTN_LEFT && state == WL_POINTER_BUTTON_STATE_PRESSED)
        xdg_toplevel_move(seat.platform->toplevel, seat.seat, serial);
    if (seat.pointer_on_window)
        seat.platform->input.pointer_button(button, state == WL_POINTER_BUTTON_STATE_PRESSED, time,
                                            seat.platform->queue);
}
// The wheel steps nothing; a seat of version 5 sends its events all the same.
const wl_pointer_listener pointer_listener{on_pointer_enter, on_pointer_leave, on_motion, on_button, ignore,
                                           ignore,           ignore,           ignore,    ignore,    nullptr};

// ---- seat ----

// A device or seat goes by its release request where its version has one,
// else by a destroy the compositor never hears of.
template <class Proxy>
void release(Proxy* proxy, std::uint32_t release_since, void (*release_request)(Proxy*), void (*destroy)(Proxy*)) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(proxy)) >= release_since)
        release_request(proxy);
    else
        destroy(proxy);
}

void release_keyboard(Seat& seat) {
    if (seat.keyboard == nullptr) return;
    release(seat.keyboard, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release, wl_keyboard_destroy);
    seat.keyboard = nullptr;
    seat.platform->input.keyboard_gone();
}

void release_pointer(Seat& seat) {
    if (seat.pointer == nullptr) return;
    release(seat.pointer, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release, wl_pointer_destroy);
    seat.pointer = nullptr;
    seat.pointer_on_window = false;
    seat.pointer_on_title_bar = false;
    seat.platform->input.pointer_gone();
}

// Devices come and go: the window takes the input the seat has now.
void on_capabilities(void* data, wl_seat* wl_seat, std::uint32_t caps) {
    auto& seat = *static_cast<Seat*>(data);
    const bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && seat.keyboard == nullptr) {
        seat.keyboard = wl_seat_get_keyboard(wl_seat);
        wl_keyboard_add_listener(seat.keyboard, &keyboard_listener, &seat);
    } else if (!keyboard) {
        release_keyboard(seat);
    }
    if (pointer && seat.pointer == nullptr) {
        seat.pointer = wl_seat_get_pointer(wl_seat);
        wl_pointer_add_listener(seat.pointer, &pointer_listener, &seat);
    } else if (!pointer) {
        release_pointer(seat);
    }
}
const wl_seat_listener seat_listener{on_capabilities, ignore};

void destroy_seat(Seat& seat) {
    release_keyboard(seat);
    release_pointer(seat);
    release(seat.seat, WL_SEAT_RELEASE_SINCE_VERSION, wl_seat_release, wl_seat_destroy);
}

// ---- registry ----

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& s = *static_cast<State*>(data);
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name) {
        s.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (which == wl_subcompositor_interface.name) {
        s.subcompositor = bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (which == wl_shm_interface.name) {
        s.shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (which == xdg_wm_base_interface.name) {
        s.wm_base = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(s.wm_base, &wm_base_listener, &s);
    } else if (which == zxdg_decoration_manager_v1_interface.name) {
        s.decorations =
            bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (which == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->name = name;
        output->output = bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        wl_output_add_listener(output->output, &output_listener, output.get());
        s.outputs.push_back(std::move(output));
    } else if (which == wl_seat_interface.name) {
        auto seat = std::make_unique<Seat>();
        seat->platform = &s;
        seat->name = name;
        seat->seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(seat->seat, &seat_listener, seat.get());
        s.seats.push_back(std::move(seat));
    }
}

void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
    auto& s = *static_cast<State*>(data);
    for (auto it = s.seats.begin(); it != s.seats.end(); ++it) {
        if ((*it)->name != name) continue;
        destroy_seat(**it);
        s.seats.erase(it);
        return;
    }
    for (auto it = s.outputs.begin(); it != s.outputs.end(); ++it) {
        if ((*it)->name != name) continue;
        std::erase(s.entered, (*it)->output);
        wl_output_destroy((*it)->output);
        s.outputs.erase(it);
        s.take_output_changes();
        return;
    }
}
const wl_registry_listener registry_listener{on_global, on_global_remove};

}  // namespace

// ---- the state -------------------------------------------------------------------

WaylandPlatform::State::~State() {
    if (display == nullptr) return;
    buffers.clear();
    if (frame_callback != nullptr) wl_callback_destroy(frame_callback);
    title_bar.reset();
    if (decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration);
    if (toplevel != nullptr) xdg_toplevel_destroy(toplevel);
    if (shell_surface != nullptr) xdg_surface_destroy(shell_surface);
    if (surface != nullptr) wl_surface_destroy(surface);
    for (auto& seat : seats) destroy_seat(*seat);
    for (auto& output : outputs) wl_output_destroy(output->output);
    if (decorations != nullptr) zxdg_decoration_manager_v1_destroy(decorations);
    if (wm_base != nullptr) xdg_wm_base_destroy(wm_base);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (subcompositor != nullptr) wl_subcompositor_destroy(subcompositor);
    if (compositor != nullptr) wl_compositor_destroy(compositor);
    if (registry != nullptr) wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

void WaylandPlatform::State::connect() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') throw PlatformUnavailable("WAYLAND_DISPLAY is not set");
    errno = 0;
    display = wl_display_connect(nullptr);
    if (display == nullptr)
        throw PlatformUnavailable(std::string("wl_display_connect(\"") + name + "\") failed" +
                                  (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, this);
    // The globals, then what the outputs and seats say of themselves.
    for (int i = 0; i < 2; ++i)
        if (wl_display_roundtrip(display) < 0)
            throw PlatformUnavailable("wl_display_roundtrip failed: the compositor hung up");
    std::string missing;
    if (compositor == nullptr || wl_proxy_get_version(reinterpret_cast<wl_proxy*>(compositor)) < 4)
        missing += " wl_compositor 4";
    if (subcompositor == nullptr) missing += " wl_subcompositor";
    if (shm == nullptr) missing += " wl_shm";
    if (wm_base == nullptr) missing += " xdg_wm_base";
    if (!missing.empty()) throw PlatformUnavailable("the compositor lacks" + missing);
}

void WaylandPlatform::State::create_window() {
    surface = wl_compositor_create_surface(compositor);
    wl_surface_add_listener(surface, &surface_listener, this);
    take_output_changes();
    shell_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(shell_surface, &shell_surface_listener, this);
    toplevel = xdg_surface_get_toplevel(shell_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, this);
    xdg_toplevel_set_title(toplevel, window_identity::caption);
    xdg_toplevel_set_app_id(toplevel, window_identity::app_id);
    own_title_bar = decorations == nullptr;
    if (decorations != nullptr) {
        decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations, toplevel);
        zxdg_toplevel_decoration_v1_add_listener(decoration, &decoration_listener, this);
        zxdg_toplevel_decoration_v1_set_mode(decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    decorate();
    wl_surface_commit(surface);
}

// The title bar the program draws, when the compositor draws none, above
// the client area and part of the window; min = max, so a tiling compositor
// floats the window at its size.
void WaylandPlatform::State::decorate() {
    if (own_title_bar && title_bar == nullptr)
        title_bar = std::make_unique<WaylandTitleBar>(compositor, subcompositor, shm, surface, window_identity::caption,
                                                      width(), window_scale);
    else if (!own_title_bar)
        title_bar.reset();
    const int bar = title_bar != nullptr ? title_bar->height() : 0;
    if (bar != toplevel_sized_for_bar) {
        xdg_surface_set_window_geometry(shell_surface, 0, -bar, width(), height() + bar);
        xdg_toplevel_set_min_size(toplevel, width(), height() + bar);
        xdg_toplevel_set_max_size(toplevel, width(), height() + bar);
        toplevel_sized_for_bar = bar;
    }
    if (title_bar != nullptr) title_bar->show(output_scale, active);
}

// The buffer scale: the largest scale of the outputs the window is on (of
// all outputs before it is on any, so the first frame is already crisp);
// the refresh: the fastest of those outputs'.
void WaylandPlatform::State::take_output_changes() {
    int scale_now = 1;
    std::int32_t fastest = 0;
    for (const auto& output : outputs) {
        if (!entered.empty() && std::find(entered.begin(), entered.end(), output->output) == entered.end()) continue;
        scale_now = std::max(scale_now, output->scale);
        fastest = std::max(fastest, output->refresh_mhz);
    }
    refresh = fastest > 0 ? static_cast<Micros>(1'000'000'000LL / fastest) : window_identity::sixty_hertz;
    if (scale_now == output_scale) return;
    output_scale = scale_now;
    surface_current = false;
    // Buffers of the old scale go now, or when the compositor releases them.
    std::erase_if(buffers, [](const auto& b) { return !b->busy; });
    if (title_bar != nullptr) title_bar->show(output_scale, active);
    if (configured && frame_callback == nullptr && wanted.picture()) draw();
}

Buffer* WaylandPlatform::State::free_buffer() {
    std::erase_if(buffers, [&](const auto& b) { return !b->busy && b->scale != scale(); });
    for (auto& b : buffers)
        if (!b->busy) return b.get();
    if (buffers.size() >= 4) return nullptr;  // all in the compositor's hands: draw on release

    const int w = width() * output_scale, h = height() * output_scale;
    auto b = std::make_unique<Buffer>();
    b->platform = this;
    b->scale = scale();
    const ShmBuffer made = new_shm_buffer(shm, w, h);
    b->buffer = made.buffer;
    b->pixels = made.pixels;
    da::paint_client_area(b->pixels, w, nullptr, b->scale);
    wl_buffer_add_listener(b->buffer, &buffer_listener, b.get());
    buffers.push_back(std::move(b));
    return buffers.back().get();
}

// Paints the wanted picture into a free buffer and commits it with a frame
// callback, damaged where it changed; the next commit waits for that
// callback. Commits nothing when nothing on screen would change.
void WaylandPlatform::State::draw() {
    const std::optional<ScreenPicture> next = wanted.picture();
    if (surface_current && !next) return;  // the client area is on screen; no picture yet
    const int s = scale();
    const bool whole = !surface_current || !displayed.picture();
    std::vector<da::Area> damage;
    if (!whole) {
        damage = displayed.areas_changed_by(*next, s);
        if (damage.empty()) return;
    }
    Buffer* b = free_buffer();
    if (b == nullptr) return;
    const int pitch = width() * output_scale;
    if (next) b->shown.paint(b->pixels, pitch, *next, s);

    wl_surface_attach(surface, b->buffer, 0, 0);
    wl_surface_set_buffer_scale(surface, output_scale);
    if (whole) damage = {{0, 0, pitch, height() * output_scale}};
    for (const da::Area& area : damage) wl_surface_damage_buffer(surface, area.x, area.y, area.width, area.height);
    frame_callback = wl_surface_frame(surface);
    wl_callback_add_listener(frame_callback, &frame_listener, this);
    wl_surface_commit(surface);
    b->busy = true;
    if (next) displayed.take(*next);
    surface_current = true;
}

void WaylandPlatform::State::dispatch_queued() {
    if (wl_display_dispatch_pending(display) < 0) connection_failed(display);
}

// Reads what arrives on the connection or the signal descriptor until
// `wake` (now: only what has arrived), and dispatches it.
void WaylandPlatform::State::wait_for_input(Micros wake) {
    while (wl_display_prepare_read(display) != 0) dispatch_queued();
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        connection_failed(display);
    }
    bool readable = false;
    try {
        readable = wait.wait(wl_display_get_fd(display), wake);
    } catch (...) {
        wl_display_cancel_read(display);
        throw;
    }
    if (readable) {
        if (wl_display_read_events(display) < 0) connection_failed(display);
    } else {
        wl_display_cancel_read(display);
    }
    dispatch_queued();
}

// ---- the platform ------------------------------------------------------------------

WaylandPlatform::WaylandPlatform(int scale, EventQueue& queue)
    : s_(std::make_unique<State>(scale > 0 ? scale : 1, queue)) {
    State& s = *s_;
    prepare_process();
    s.connect();
    // A seat without a keymap of its own still types through the usual one.
    s.input.set_keymap_from_names(nullptr);
    s.create_window();
    // The first buffer comes with the first present, so that the window
    // appears with frame 0 in it.
    while (!s.configured)
        if (wl_display_dispatch(s.display) < 0) connection_failed(s.display);
}

WaylandPlatform::~WaylandPlatform() = default;

Micros WaylandPlatform::refresh_period() { return s_->refresh; }

void WaylandPlatform::present(const ScreenPicture& picture) {
    State& s = *s_;
    s.wanted.take(picture);
    // One commit a refresh: with a frame callback outstanding the picture
    // waits for it (on_frame_done draws the latest wanted).
    if (s.frame_callback != nullptr) return;
    s.draw();
    if (wl_display_flush(s.display) < 0 && errno != EAGAIN) connection_failed(s.display);
}

void WaylandPlatform::wait_for_input(Micros deadline) {
    State& s = *s_;
    for (;;) {
        s.dispatch_queued();
        const Micros at = now();
        s.input.repeat_due(at, s.queue);
        if (!s.queue.empty() || at >= deadline) return;
        s.wait_for_input(std::min(deadline, s.input.repeat_deadline()));
    }
}

void WaylandPlatform::read_input() {
    State& s = *s_;
    s.wait_for_input(0);
    s.input.repeat_due(now(), s.queue);
}

void WaylandPlatform::clear_window() {
    // The drawing area, docked and taller than the client area, covers all
    // of it: no pixel of the window's own surface shows, so none changes.
    static_assert(da::first_uncovered_row == da::client_height);
}

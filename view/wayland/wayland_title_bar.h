#pragma once
// The title bar the program draws where the compositor draws none (GNOME,
// weston): the caption on a plain bar above the client area, as much of it
// as fits, and nothing else: the window has no control box, so no system
// menu and no minimise, maximise or close button. A press on the bar starts
// the compositor's move.
//
// The caption is drawn in a bitmap font of the program's own, scaled by
// whole numbers as the picture is, so the bar needs no font library.

#include <wayland-client.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class WaylandTitleBar {
public:
    // The bar's height at scale 1, in pixels.
    static constexpr int unscaled_height = 18;

    // A subsurface over `window`, `width` surface units wide, at the
    // window's --scale. Its content is applied with the window's next commit.
    WaylandTitleBar(wl_compositor* compositor, wl_subcompositor* subcompositor, wl_shm* shm, wl_surface* window,
                    std::string_view caption, int width, int window_scale);
    ~WaylandTitleBar();
    WaylandTitleBar(const WaylandTitleBar&) = delete;
    WaylandTitleBar& operator=(const WaylandTitleBar&) = delete;

    // In surface units.
    int height() const { return unscaled_height * window_scale_; }
    bool is(const wl_surface* surface) const { return surface == surface_; }

    // The bar as it must look: painted again when the output's scale or the
    // window's focus has changed since it was last painted.
    void show(int output_scale, bool active);

private:
    static void released(void* data, wl_buffer* buffer);

    wl_shm* shm_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    wl_buffer* buffer_ = nullptr;  // the last one attached
    bool buffer_released_ = false;
    std::string caption_;
    int width_;
    int window_scale_;
    int painted_scale_ = 0;  // 0: not painted yet
    bool painted_active_ = false;
};

// How wide `text` is in the bar's font at scale 1, in pixels. A character
// the font lacks takes no room.
int caption_width(std::string_view text);

// The caption cut to fit in `room` pixels at scale 1: whole when it fits,
// else the longest beginning that fits with "..." after it, else nothing.
std::string fitted_caption(std::string_view caption, int room);

// Paints the bar, `width` x `height` pixels at `scale`, into `pixels`
// (XRGB, row by row): the caption in white on navy when the window has the
// focus, in the dialog face's grey on grey when not.
void paint_title_bar(std::span<std::uint32_t> pixels, int width, int height, int scale, std::string_view caption,
                     bool active);

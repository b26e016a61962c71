#pragma once
// A wl_shm buffer of XRGB pixels, with the program's own mapping of them to
// paint in. The compositor maps the memory itself: the program may unmap its
// mapping once it has painted.

#include <wayland-client.h>

#include <cstdint>
#include <span>

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::span<std::uint32_t> pixels;  // width x height, row by row
};

// A new buffer of `width` x `height` pixels. Fails loudly (FatalError) when
// the memory cannot be had.
ShmBuffer new_shm_buffer(wl_shm* shm, int width, int height);

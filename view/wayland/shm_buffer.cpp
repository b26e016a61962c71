/*
 * Makes an XRGB wl_shm buffer from an anonymous memfd, mapped read-write here so the program can
 * paint into the same memory the compositor reads.
 */
#include "view/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include "view/posix_process.h"

ShmBuffer new_shm_buffer(wl_shm* shm, int width, int height) {
    // Computed in size_t so a large width times height cannot overflow int; 4 bytes per pixel, so
    // 153 x 352 gives 215424 bytes.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const Descriptor fd(memfd_create("quilmorant-buffer", MFD_CLOEXEC));
    if (fd.get() < 0) throw call_failed("memfd_create");
    if (ftruncate(fd.get(), static_cast<off_t>(bytes)) != 0) throw call_failed("ftruncate of a window buffer");
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (pixels == MAP_FAILED) throw call_failed("mmap of a window buffer");
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd.get(), static_cast<std::int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, so the pool can go at once.
    wl_shm_pool_destroy(pool);
    // The span counts pixels, not bytes: width times height.
    return {buffer, {static_cast<std::uint32_t*>(pixels), bytes / 4}};
}

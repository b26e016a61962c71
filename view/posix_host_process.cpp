/*
 * Answers the host questions on Linux: the counter file is created or emptied, sized to one
 * LoopCounters and mapped shared, and tell_user writes to stdout or stderr.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/fatal_error.h"
#include "view/host_process.h"

// The layout the header promises for the file: ticks at offset 0, presents at offset 8, 16 bytes
// in all.
static_assert(sizeof(LoopCounters) == 16 && offsetof(LoopCounters, presents) == 8);

LoopCounters* shared_loop_counters() {
    const char* path = std::getenv("QUILMORANT_COUNTERS");
    if (path == nullptr) return nullptr;
    const auto failed = [path](const char* call, int error) {
        return FatalError(std::string(call) + " on the counter file \"" + path + "\" failed: " + std::strerror(error));
    };
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw failed("open", errno);
    if (ftruncate(fd, sizeof(LoopCounters)) != 0) {
        const int error = errno;
        close(fd);
        throw failed("ftruncate", error);
    }
    void* mapping = mmap(nullptr, sizeof(LoopCounters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // errno is kept before close, which may change it, so the message gives mmap's reason.
    const int error = errno;
    close(fd);  // the mapping keeps the file open
    if (mapping == MAP_FAILED) throw failed("mmap", error);
    return new (mapping) LoopCounters{};
}

void tell_user(UserStream stream, const std::string& text) {
    std::fputs(text.c_str(), stream == UserStream::out ? stdout : stderr);
}

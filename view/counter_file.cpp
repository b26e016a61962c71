/*
 * Finds or creates the counter file and maps it shared, with LoopCounters placed just after the
 * header. An exclusive create is tried first. When something already exists, it is checked with
 * lstat, reopened without following links, and matched by device, inode and size so that a swap
 * between the two looks is refused. A new file gets its header and zero counts written before
 * mapping. Each refusal or failed call throws a FatalError naming the file.
 */
#include "view/counter_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/fatal_error.h"
#include "core/main_loop.h"
#include "view/posix_process.h"

// These tie the struct's layout to the documented offsets, so the counts land at bytes 16 and 24
// where a reader looks.
static_assert(sizeof(LoopCounters) == counter_file::size - counter_file::header_size);
static_assert(offsetof(LoopCounters, ticks) == counter_file::ticks_at - counter_file::header_size);
static_assert(offsetof(LoopCounters, presents) == counter_file::presents_at - counter_file::header_size);

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

FatalError failed_on(const std::string& call, const std::string& path) {
    return call_failed(call + " on the counter file " + quoted(path));
}

FatalError refused(const std::string& path, const std::string& what) {
    return FatalError("QUILMORANT_COUNTERS names " + quoted(path) + ", which is " + what +
                      ": only a new file or a counter file from an earlier run is used");
}

// The file's first contents: the header, then counts of zero.
void write_new(int fd, const std::string& path) {
    // Zero-initialised, so everything after the header starts at zero.
    std::array<char, counter_file::size> contents{};
    counter_file::header.copy(contents.data(), counter_file::header_size);
    const ssize_t written = pwrite(fd, contents.data(), contents.size(), 0);
    if (written == static_cast<ssize_t>(contents.size())) return;
    if (written >= 0) errno = ENOSPC;  // a short write to a regular file: the disk is full
    const FatalError error = failed_on("write", path);
    unlink(path.c_str());  // it is the program's own, and of no use half written
    throw error;
}

// Refuses an existing file at `path` unless it is a counter file, reading
// only; returns it opened for writing when it is one.
int open_existing(const std::string& path) {
    struct stat seen {};
    // lstat, not stat, so a symbolic link is seen as itself rather than as its target.
    if (lstat(path.c_str(), &seen) != 0) throw failed_on("lstat", path);
    if (S_ISLNK(seen.st_mode)) throw refused(path, "a symbolic link");
    if (S_ISDIR(seen.st_mode)) throw refused(path, "a directory");
    if (!S_ISREG(seen.st_mode)) throw refused(path, "not a regular file");
    if (seen.st_size != static_cast<off_t>(counter_file::size))
        throw refused(path, "a file of " + std::to_string(seen.st_size) + " bytes (a counter file has " +
                                std::to_string(counter_file::size) + ")");

    // O_NOFOLLOW makes the open fail if a link was put at the path after the lstat.
    Descriptor fd(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) throw failed_on("open", path);
    struct stat opened {};
    if (fstat(fd.get(), &opened) != 0) throw failed_on("fstat", path);
    if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino || opened.st_size != seen.st_size)
        throw refused(path, "a file that changed while it was being checked");
    std::array<char, counter_file::header_size> header{};
    // Reads only the header. A short read leaves fewer than 16 bytes, which cannot equal the
    // header, so the file is refused.
    const ssize_t got = pread(fd.get(), header.data(), header.size(), 0);
    if (got < 0) throw failed_on("read", path);
    if (std::string_view(header.data(), static_cast<std::size_t>(got)) != counter_file::header)
        throw refused(path, "a file of " + std::to_string(counter_file::size) +
                                " bytes that does not start as a counter file does");
    // Hands the raw descriptor back, and open_counter_file wraps it again.
    return fd.release();
}

}  // namespace

LoopCounters* open_counter_file(const std::string& path) {
    // O_EXCL succeeds only when nothing is at the path. This is what tells a new file from an
    // existing one.
    const int made = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (made < 0 && errno != EEXIST) throw failed_on("open", path);
    const Descriptor fd(made >= 0 ? made : open_existing(path));
    // Only a file made in this call gets written, so an existing counter file keeps its header.
    if (made >= 0) write_new(fd.get(), path);
    void* mapping = mmap(nullptr, counter_file::size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapping == MAP_FAILED) throw failed_on("mmap", path);
    // Constructs LoopCounters{} over the counts, so they restart at zero on every run, reused file
    // included. Nothing here unmaps the mapping.
    return new (static_cast<char*>(mapping) + counter_file::header_size) LoopCounters{};
}

LoopCounters* shared_loop_counters() {
    const char* path = std::getenv("QUILMORANT_COUNTERS");
    return path == nullptr ? nullptr : open_counter_file(path);
}

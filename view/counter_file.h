#pragma once
// The counter file: with QUILMORANT_COUNTERS=FILE the main loop counts its
// ticks and presents in FILE, mapped shared, so that a benchmark can read them
// while the program runs without stopping it.
//
// The file is the program's own or it is not used: FILE is created new, or
// reused when it already is a counter file, which the program tells by all of
// these at once: a regular file (not a link to one) of exactly `size` bytes
// whose first `header_size` bytes are `header`. Anything else is refused
// before a byte is written, so a mistyped name cannot damage another file.
//
// The layout, in the machine's byte order:
//   bytes  0..15  the header, "quilmorant loop\n"
//   bytes 16..23  the ticks, a 64-bit count
//   bytes 24..31  the presents, a 64-bit count

#include <cstddef>
#include <string>
#include <string_view>

struct LoopCounters;

namespace counter_file {

inline constexpr std::string_view header = "quilmorant loop\n";
inline constexpr std::size_t header_size = 16;
inline constexpr std::size_t ticks_at = header_size;
inline constexpr std::size_t presents_at = header_size + 8;
inline constexpr std::size_t size = header_size + 16;
static_assert(header.size() == header_size);

}  // namespace counter_file

// Maps the counter file at `path` shared and returns its counts, set to zero;
// the mapping lasts as long as the process. Throws FatalError naming the file
// and why when it is refused (nothing is written to it then) or a call fails.
LoopCounters* open_counter_file(const std::string& path);

// The counts in the file QUILMORANT_COUNTERS names; null when it is unset,
// and the main loop counts in memory of its own.
LoopCounters* shared_loop_counters();

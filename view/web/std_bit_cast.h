#pragma once
// Included first in every file of the page's build: the C++ library of
// Debian's emscripten (3.1.6) predates std::bit_cast, which its compiler
// has built in. Where the library has it, this adds nothing.

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#pragma once
// A failure that ends the program: a platform call that did not work, a
// frame slot out of range. (A bad frame record is the frame set's own
// HolderError.) The entry point prints what() on
// stderr and exits with status 1.

#include <stdexcept>

struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

#pragma once
// How a platform says that it cannot open here (no display server of its
// kind answers, or the one that answers cannot show the window): only the
// reason, which the chooser puts beside the other platforms' reasons.

#include "core/fatal_error.h"

struct PlatformUnavailable : FatalError {
    using FatalError::FatalError;
};

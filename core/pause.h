#pragma once
// The pause that ends every tick.

#include <cstdint>

#include "core/platform.h"

// How many passes a pause with delay count k lasts: floor(k) + 1 for k >= 0,
// none for k < 0 (or not a number). One pass is one microsecond.
std::int64_t pause_passes(float k);

// How far the main loop's schedule moves on for that pause. A pause of no
// passes still moves it one microsecond, the schedule's finest step: a tick
// cannot take no time at all, and the loop must reach its next wake-up.
Micros pause_length(float k);

#pragma once
// The event pump: the only place where the window's handlers run once
// start-up has begun.

#include "core/platform.h"

// Hands every event that has arrived to its handler, oldest first, then
// returns (unless a handler ended the process).
void pump_events(Platform& platform, EventHandlers& handlers);

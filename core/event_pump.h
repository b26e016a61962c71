#pragma once
// The event pump: the only place where the window's handlers run once
// start-up has begun.

#include "core/event_queue.h"
#include "core/platform.h"

// Takes in what has arrived, then hands every waiting event to its handler,
// oldest first. Once a handler has run the exit sequence (the queue is
// closed), no further handler runs.
void pump_events(Platform& platform, EventQueue& queue, EventHandlers& handlers);

/*
 * Reads the platform's input into the queue, then hands each taken event to its handler.
 */
#include "core/event_pump.h"

void pump_events(Platform& platform, EventQueue& queue, EventHandlers& handlers) {
    platform.read_input();
    for (const WindowEvent& event : queue.take()) {
        // A handler that closes the queue drops the rest of this batch.
        if (queue.closed()) return;
        handlers.handle(event);
    }
}

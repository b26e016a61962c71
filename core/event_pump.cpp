#include "core/event_pump.h"

void pump_events(Platform& platform, EventHandlers& handlers) {
    for (const WindowEvent& event : platform.take_events()) handlers.handle(event);
}

#include "core/start_up.h"

#include "core/event_pump.h"

void start_up(AnimationState& state, FrameTable& frames, ImageHolders& holders, Platform& platform, EventQueue& queue,
              EventHandlers& handlers, MainLoop& loop) {
    // Frame 0 is on screen before any event is pumped; the window then stays
    // responsive while the rest load, one pump after each.
    frames[0] = &holders.picture(1);
    platform.present(*frames[0]);
    const Micros shown_at = platform.now();
    for (int slot = 1; slot < frame_count; ++slot) {
        frames[static_cast<std::size_t>(slot)] = &holders.picture(slot + 1);
        pump_events(platform, queue, handlers);
        if (queue.closed()) return;
    }

    // Only these four: whatever the handlers wrote to the other fields during
    // loading (a click's mouse-drive mode, say) stays.
    state.n = command::forward_step;
    state.k = 1000000;
    state.hl = 0;
    state.updo = 1;

    loop.begin(shown_at);
}

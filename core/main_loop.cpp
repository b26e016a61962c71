#include "core/main_loop.h"

#include <algorithm>

#include "core/event_pump.h"
#include "core/pause.h"
#include "core/tick.h"

void run_main_loop(AnimationState& state, const FrameTable& frames, Platform& platform, EventHandlers& handlers,
                   LoopCounters& counters, Micros shown_at) {
    Micros now = platform.now();
    Micros due = now;                                          // when the next tick falls due
    Micros next_frame = shown_at + platform.refresh_period();  // the earliest next present
    const Picture* assigned = nullptr;                         // the latest tick's picture, not yet presented
    bool input = false;                                        // events have arrived since the last pump

    for (;;) {
        if (now - due > far_behind) due = now;

        // Every tick that has fallen due, each followed by its pause (Delay):
        // the pause moves the schedule on, and its pump has nothing to hand
        // out, since any input arrived after the last of these ticks.
        // (k cannot change between them: no handler runs until the pump.)
        const Micros pause = pause_length(state.k);
        std::uint64_t ran = 0;
        while (due <= now) {
            assigned = &tick(state, frames);
            ++ran;
            due += pause;
        }
        counters.ticks += ran;
        if (input) pump_events(platform, handlers);

        const Micros refresh = platform.refresh_period();
        if (assigned != nullptr && now >= next_frame) {
            platform.present(*assigned);
            ++counters.presents;
            assigned = nullptr;
            next_frame = now + refresh;
        }

        // A picture waiting for its refresh wakes the loop then; otherwise the
        // next tick does, but not before the next refresh: ticks that fall due
        // sooner are run together when it comes.
        const Micros wake = assigned != nullptr ? next_frame : std::max(due, next_frame);
        input = platform.sleep_until(wake);
        now = platform.now();
    }
}

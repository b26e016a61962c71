#include "core/main_loop.h"

#include <algorithm>

#include "core/event_pump.h"
#include "core/fatal_error.h"
#include "core/pause.h"
#include "core/tick.h"

void MainLoop::begin(Micros shown_at) {
    begun_ = true;
    next_frame_ = shown_at + platform_.refresh_period();
}

Micros MainLoop::step(Micros now) {
    if (queue_.closed()) return never;
    if (!begun_) throw FatalError("the main loop stepped before start-up began it");
    if (!scheduled_ || now - due_ > far_behind) {
        due_ = now;
        scheduled_ = true;
    }

    // Every tick that has fallen due, each followed by its pause (Delay): the
    // pause moves the schedule on, and its pump has nothing to hand out,
    // since any input arrived after the last of these ticks. (k cannot change
    // between them: no handler runs until the pump.)
    // (The schedule is kept in a local: it would be stored on every tick
    // otherwise, as the counts the blend keeps might alias it.)
    const Micros pause = pause_length(state_.k);
    Micros due = due_;
    std::uint64_t ran = 0;
    while (due <= now) {
        blend_.count(tick_slot(state_));
        ++ran;
        due += pause;
    }
    due_ = due;
    counters_.ticks += ran;
    if (!queue_.empty()) {
        pump_events(platform_, queue_, handlers_);
        if (queue_.closed()) return never;
    }

    const Micros refresh = platform_.refresh_period();
    if (!blend_.empty() && now >= next_frame_) {
        // A picture that changes nothing is not handed on: a steady blur
        // would otherwise cost every platform a redraw at every refresh.
        const ScreenPicture picture = blend_.take_picture(frames_);
        if (!blend_.unchanged()) platform_.present(picture);
        ++counters_.presents;
        next_frame_ = now + refresh;
    }

    // A picture waiting for its refresh wants the loop then; otherwise the
    // next tick does, but not before the next refresh: ticks that fall due
    // sooner are run together when it comes.
    return !blend_.empty() ? next_frame_ : std::max(due_, next_frame_);
}

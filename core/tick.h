#pragma once
// The tick: one step of the animation. Called only by the main loop, once
// for every pause.

#include "core/animation_state.h"
#include "frames/frame_table.h"

// Applies the pending command and the run flags to the phase and returns the
// frame slot to show, 18 x hl + l. Plain arithmetic on the state.
int advance_animation(AnimationState& s);

// advance_animation with the slot checked: a slot outside 0..53 is a
// FatalError.
int tick_slot(AnimationState& s);

// advance_animation, then the picture the tick assigns to the drawing area:
// frames[slot], on every tick, also when the slot did not change. A slot
// outside 0..53 is a FatalError.
const Picture& tick(AnimationState& s, const FrameTable& frames);

#pragma once
// Start-up: what the window does when it is first activated. Loads the frame
// table, sets the starting state, then runs the main loop until an exit ends
// the process.

#include "core/animation_state.h"
#include "core/main_loop.h"
#include "core/platform.h"
#include "frames/frame_table.h"
#include "frames/image_holders.h"

// Returns only by an exception: a bad frame record or another fatal error,
// or a test's fake platform ending the run.
void start_up(AnimationState& state, FrameTable& frames, ImageHolders& holders, Platform& platform,
              EventHandlers& handlers, LoopCounters& counters);

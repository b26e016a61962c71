#pragma once
// Start-up: what the window does when it is first activated. Loads the frame
// table with a pump after each frame, sets the starting state and begins the
// main loop, whose steps the host then runs.

#include "core/animation_state.h"
#include "core/event_queue.h"
#include "core/main_loop.h"
#include "core/platform.h"
#include "frames/frame_table.h"
#include "frames/image_holders.h"

// Returns once the main loop is ready to step, or as soon as the exit
// sequence has run during loading (on a host whose process outlives it).
// A bad frame record throws HolderError.
void start_up(AnimationState& state, FrameTable& frames, ImageHolders& holders, Platform& platform, EventQueue& queue,
              EventHandlers& handlers, MainLoop& loop);

#pragma once
// The host of a desktop program: the main loop's steps, with the platform's
// wait between them. A page has a host of its own, driven by its callbacks.

#include "core/event_queue.h"
#include "core/platform.h"

struct Form1;

// A platform that owns the thread it runs on and can wait on it.
class DesktopPlatform : public Platform {
public:
    // Between two steps: sleeps until `deadline` or until input arrives,
    // whichever comes first, posting what arrives to the platform's queue;
    // repaints the window meanwhile when the display asks. Returns at once
    // when input is already waiting. Never spins.
    virtual void wait_for_input(Micros deadline) = 0;
};

// Start-up, then steps of the main loop until the program ends (on the
// desktop the exit sequence ends the process, so this returns only when
// the platform's end_process came back).
void run_on_desktop(DesktopPlatform& platform, Form1& form);

/*
 * Activates the form once, then alternates its steps with the platform's waits until a step
 * returns never.
 */
#include "view/desktop_host.h"

#include "view/form1.h"

void run_on_desktop(DesktopPlatform& platform, Form1& form) {
    form.activate();
    for (Micros wake; (wake = form.step(platform.now())) != never;) platform.wait_for_input(wake);
}

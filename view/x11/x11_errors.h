#pragma once
// X errors that a few calls may draw and that are no failure of the program:
// a server that cannot reach a shared segment, a settings manager's window
// destroyed between two reads. They are caught here instead of reaching the
// display's error handler, which ends the program.

#include <X11/Xlib.h>

// Runs `calls` and waits for the server's answers; returns the code of the
// last X error they drew, 0 for none. Errors of earlier requests stay the
// display's own.
template <class Calls>
int x_error_of(Display* display, Calls calls) {
    static int error;
    error = 0;
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
        error = e->error_code;
        return 0;
    });
    calls();
    XSync(display, False);
    XSetErrorHandler(previous);
    return error;
}

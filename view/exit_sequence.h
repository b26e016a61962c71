#pragma once
// The way out, used by Esc, a double-click and a close request: clear the
// window, then end the process at once. Nothing runs after it: the event
// queue is closed first, so where the process outlives it (a page) no
// handler and no step of the main loop runs again.

class EventQueue;
class Platform;

void exit_sequence(Platform& platform, EventQueue& queue);

/*
 * Queue closed, window cleared, then the process ended, in that order.
 */
#include "view/exit_sequence.h"

#include "core/event_queue.h"
#include "core/platform.h"

void exit_sequence(Platform& platform, EventQueue& queue) {
    queue.close();
    platform.clear_window();
    platform.end_process();
}

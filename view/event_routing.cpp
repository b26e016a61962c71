/*
 * Starts Form1 through start_up and sends each WindowEvent to its handler; a key press whose
 * outcome is end_program, a DblClick and a close request all take the exit sequence.
 */
#include "core/start_up.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "view/exit_sequence.h"
#include "view/form1.h"

void Form1::activate() { start_up(state, frames, holders, platform, queue, *this, loop); }

void Form1::handle(const WindowEvent& event) {
    switch (event.kind) {
        case WindowEvent::Kind::key_press:
            if (key_press(state, event.code) == KeyOutcome::end_program) exit_sequence(platform, queue);
            return;
        case WindowEvent::Kind::click: click(state); return;
        case WindowEvent::Kind::mouse_move: mouse_move(state, event.x, event.y); return;
        case WindowEvent::Kind::dbl_click:
        case WindowEvent::Kind::close_request: exit_sequence(platform, queue);
    }
}

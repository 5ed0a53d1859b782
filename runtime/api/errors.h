// errors.h — raising errors, ERR and ERL, the state of a program's own error
// handler, and message boxes.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// ERROR n and every runtime error: the error waits in pending_error for the
// next checkpoint, which shows the error dialog or enters the program's
// handler. A critical error shows its box and ends the process at once.
void raise_error(int32_t number);
// Division by zero in the program's arithmetic ends the program with the
// critical "Division by zero" box; the compiled routine installs this first.
void trap_division_by_zero();

// ERR and ERL of the last error.
int32_t err_function();
double erl_function();
// Where the last error happened: its line, and its line and file when that
// statement came from an included file (0 and "" otherwise).
int32_t error_place_line();
int32_t error_place_include_line();
rt_string* error_place_include_file();

// State a program with its own error handler uses: a handler is armed (ON
// ERROR GOTO), the handler runs, the checkpoint asks the compiled code to
// jump to it, and the line number ERL answers.
extern std::atomic<int32_t> error_handler_set;
extern std::atomic<int32_t> in_error_handler;
extern std::atomic<int32_t> error_jump_flag;
extern double erl_source;

// Message boxes. style is the buttons, with message_system_modal for a box
// that stays above other windows.
enum message_style : int32_t {
    message_ok = 0,
    message_ok_cancel = 1,
    message_abort_retry_ignore = 2,
    message_yes_no_cancel = 3,
    message_yes_no = 4,
    message_retry_cancel = 5,
    message_buttons = 0xF,  // the bits that choose the buttons
    message_system_modal = 0x1000,
};
// Shows the box and answers the button chosen, in the classic message-box
// values (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
int32_t show_message(const char* text, const char* caption, int32_t style);
// A box with the text (or the number) and an OK button.
void alert_box(const char* text);
void alert_box_number(int32_t number);

}  // namespace basic_runtime

// errors.h — run-time error numbers, their messages, and the error dialog.
#pragma once

#include <cstdint>
#include <string>

namespace basic_runtime {

// Message of the error dialog for a number ("Unprintable error" when unknown).
const char* error_message(uint32_t number);

// Critical numbers end the process with a message box at once.
bool is_critical_error(int32_t number);
// Caption and text of a critical error's box.
std::string critical_error_caption(int32_t number);
const char* critical_error_text(int32_t number);

// Memory-block errors are shown by the dialog but are never survivable.
inline bool is_fatal_after_display(uint32_t number) { return number >= 300 && number <= 313; }

// The dialog texts for a pending error at a place.
struct error_dialog_texts {
    std::string body;
    std::string caption;
};
error_dialog_texts format_error_dialog(uint32_t number, int32_t line, int32_t include_line,
                                       const char* include_file);

// Runs before every fatal box (critical errors, and the box of a memory-block
// error that ends the program): the display module registers its last frame
// there, so the drawing stays visible behind the box.
void set_fatal_box_preparation(void (*prepare)());

// Called by the checkpoint after it stored the place of the statement.
void store_error_place(int32_t line, int32_t include_line, const char* include_file);
void handle_pending_error();

// ERR and ERL values (program thread only).
struct error_state {
    int32_t number = 0;  // ERR
    double line = 0;     // ERL
};
extern error_state errors;

}  // namespace basic_runtime

// program_end.cpp — END, restarting the program, exit polling and exiting.
#include <cstdio>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/display/window.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/event_slots.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/process_context.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/image_record.h"
#include "runtime/io/file_statements.h"
#include "runtime/platform/process.h"
#include "runtime/platform/terminal.h"

namespace basic_runtime {

namespace {
// True when INKEY$ gave a key; the temporaries since the mark are released.
bool key_read(int32_t mark) {
    const bool got = inkey_string()->length != 0;
    release_temporaries(mark, 0);
    return got;
}

// The prompt on the display page's last text row, then a key typed after it.
void press_any_key() {
    set_destination_slot(image_table.display_slot);
    const image_record& page = *image_table.destination_image;
    const int32_t last_row = text_grid_rows(page);
    view_print(last_row, last_row, 1);
    print_string(shared_empty_string, 1);
    print_string(string_from_text("Press any key to continue"), 0);

    // Keys typed before the prompt do not count.
    const int32_t mark = temp_mark();
    while (key_read(mark)) sleep_ms(0);
    housekeeping_flags.auto_display.store(auto_display_state::on, std::memory_order_release);
    for (;;) {
        sleep_ms(100);
        if (lifecycle.stopping.load(std::memory_order_acquire)) park_program_thread();
        if (key_read(mark)) return;
    }
}
}  // namespace

void end_statement() {
    if (gl_scope_active.load(std::memory_order_relaxed))
        raise_error(error_code::end_inside_gl_scope);
    // Output that could not be written out is said before the program ends
    // (the dialog, or the program's error handler); then END goes on.
    if (const closing_failure failed = close_all_files(); failed.status != 0) {
        raise_transfer_error(failed.status);
        if (error_pending()) checkpoint(0, 0, nullptr);
    }
    lifecycle.exit_polled.store(0, std::memory_order_relaxed);
    if (!main_window.screen_hidden.load(std::memory_order_relaxed)) {
        press_any_key();
    } else if (process_context.console_option) {
        std::fputs("\nPress enter to continue", stdout);
        std::fflush(stdout);
        // One character (or the end of the input), unless the program is stopped first.
        while (terminal_character(100) == terminal_nothing_yet)
            if (lifecycle.stopping.load(std::memory_order_acquire)) park_program_thread();
    }
    lifecycle.stop_requested.store(1, std::memory_order_relaxed);
    park_program_thread();
}

void restart_program() {
    raise_transfer_error(close_all_files().status);
    free_user_images();
    restart_key_event_slots();
    error_handler_set.store(0, std::memory_order_relaxed);
    in_error_handler.store(0, std::memory_order_relaxed);
}

int32_t exit_function() {
    lifecycle.exit_polled.store(1, std::memory_order_relaxed);
    return lifecycle.close_request.exchange(0, std::memory_order_relaxed);
}

void runtime_exit(int32_t status) { end_process(status); }

}  // namespace basic_runtime

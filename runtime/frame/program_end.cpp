// program_end.cpp — END, restarting the program, exit polling and exiting.
#include <cstdio>

#include "runtime/display/housekeeping.h"
#include "runtime/frame/startup.h"
#include "runtime/input/window.h"
#include "runtime/platform/process.h"
#include "runtime/runtime.h"

void end_statement() {
    if (gl_scope_active.load(std::memory_order_relaxed)) raise_error(271);
    // Still to come: closing all files (file statements).
    exit_polled.store(0, std::memory_order_relaxed);
    if (!screen_hidden.load(std::memory_order_relaxed)) {
        // Still to come: the "Press any key to continue" prompt on the last text
        // row and the wait for a fresh key (text output and input statements).
    } else if (console_option) {
        std::fputs("\nPress enter to continue", stdout);
        std::fflush(stdout);
        std::getchar();
    }
    stop_requested.store(1, std::memory_order_relaxed);
    park_program_thread();
}

void restart_program() {
    // Still to come: closing all files.
    free_user_images();
    error_handler_set.store(0, std::memory_order_relaxed);
    in_error_handler.store(0, std::memory_order_relaxed);
}

int32_t exit_function() {
    exit_polled.store(1, std::memory_order_relaxed);
    return close_request.exchange(0, std::memory_order_relaxed);
}

void runtime_exit(int32_t status) { end_process(status); }

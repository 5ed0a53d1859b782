// process_context.h — what the process was started with: the translation
// options of the compiled program, the command line and the directories.
// Start-up fills it (init_runtime_state); the rest of the runtime reads it.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// What the process was started with.
struct process_context_state {
    // Translation options: constants of the compiled program (all off by
    // default); a program sets them before it calls runtime_start.
    int32_t console_option = 0;
    int32_t start_hidden_option = 0;
    int32_t resizable_option = 0;
    int32_t resize_mode_option = 0;

    // The command string (arguments joined by single spaces) and the arguments.
    rt_string* command_line = nullptr;
    int argument_count = 0;
    char** argument_vector = nullptr;

    // Current directory at entry, and the executable's directory (made current).
    rt_string* startup_directory = nullptr;
    rt_string* program_directory = nullptr;
};
extern process_context_state process_context;

}  // namespace basic_runtime

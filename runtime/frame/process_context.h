// process_context.h — what the process was started with: the translation
// options of the compiled program, the command line and the directories.
// Start-up fills it (init_runtime_state); the rest of the runtime reads it.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// Translation options: constants of the compiled program (all off by default);
// a program sets them before it calls runtime_start.
extern int32_t console_option;
extern int32_t start_hidden_option;
extern int32_t resizable_option;
extern int32_t resize_mode_option;

// The command string (arguments joined by single spaces) and the arguments.
extern rt_string* command_line;
extern int argument_count;
extern char** argument_vector;

// Current directory at entry, and the executable's directory (made current).
extern rt_string* startup_directory;
extern rt_string* program_directory;

}  // namespace basic_runtime

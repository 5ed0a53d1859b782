// startup.h — state that start-up takes from the process and the translation.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/runtime.h"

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

// Joins argv[1..] with one space between arguments, none added at either end.
rt_string* join_arguments(int argc, char** argv);

// Directory part of an executable path: the text before its last '/'
// ("/" for a file in the root, the whole text when there is no '/').
std::string directory_of_executable(const std::string& path);

// Brings every piece of runtime state into its initial form, in order, on the
// calling thread; starts no thread and opens no window. runtime_start calls it
// first; tests run a compiled routine on top of it.
void init_runtime_state(int argc, char** argv);

// The one line said on standard error when no X display can be opened at
// start: what is missing, and how to run the program without a screen.
// `display` is DISPLAY as set, empty when unset.
std::string missing_display_message(const std::string& program_path, const std::string& display);

// The one line said on standard error when the connection to the X server
// breaks while the program runs.
std::string lost_display_message(const std::string& program_path, const std::string& display);

}  // namespace basic_runtime

// startup.h — start-up: bringing the runtime state into its initial form, the
// process context it fills (process_context.h), and its messages.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/api/types.h"

namespace basic_runtime {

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

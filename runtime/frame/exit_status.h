// exit_status.h — the statuses the runtime itself ends the process with,
// besides the program's own (docs/platform.md lists them all).
#pragma once

namespace basic_runtime {

namespace exit_status {
// The window cannot be made: the window library cannot give the display mode
// it needs, or fails making it (for example on a display without GLX).
constexpr int window_unavailable = 1;
// No X display could be opened at start (sysexits' "service unavailable").
constexpr int no_display = 69;
// The connection to the X server broke while the program ran (sysexits'
// "input/output error"); the program was stopped in order.
constexpr int display_lost = 74;
// A machine-code call met an opcode the interpreter does not know; the
// "X86 Error" box said which.
constexpr int unknown_machine_code = 86;
}  // namespace exit_status

}  // namespace basic_runtime

// system.h — the program's surroundings: the environment, directories and
// special folders, the clipboard, and external commands (SHELL).
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Environment and folders -------------------------------------------------

// ENVIRON$(name), ENVIRON$(n) (error 5 for n below 1), ENVIRON "name=value".
rt_string* environ_value(rt_string* name);
rt_string* environ_entry(int64_t n);
void environ_set(rt_string* text);
// "[LINUX][64BIT]".
rt_string* os_string();
// The current directory, and the one the program was started in.
rt_string* current_dir();
rt_string* start_dir();
// A special folder of the user by its classic name ("DOCUMENTS", "MUSIC",
// "DESKTOP", "APPDATA", ...), ending in "/".
rt_string* special_folder(rt_string* word);

// --- Clipboard ---------------------------------------------------------------

// The clipboard's text, and putting text on it (up to a zero byte); neither
// looks at a pending error.
rt_string* clipboard_get();
void clipboard_set(rt_string* text);

// --- External commands -------------------------------------------------------

// Bits of the flag word of the hidden and don't-wait SHELL statements: the
// other of the two options (hidden and not waiting, either way), and whether
// the command argument was given.
enum shell_flags : int32_t { shell_other_option = 1, shell_command_given = 2 };
// SHELL [command$] and SHELL(command$): the command shown, waited for; the
// function answers its exit code. No command (given 0) or an empty one opens
// an interactive shell.
void shell_statement(rt_string* command, int32_t given);
int32_t shell_function(rt_string* command, int32_t given);
// The hidden statement and function: waited for, no output shown; error 5
// for an empty command.
void shell_hidden(rt_string* command, int32_t flags);
int32_t shell_hidden_function(rt_string* command);
// The don't-wait statement (no command: an interactive shell in a terminal)
// and the hidden don't-wait statement (error 5 for an empty command).
void shell_no_wait(rt_string* command, int32_t flags);
void shell_hidden_no_wait(rt_string* command, int32_t flags);

}  // namespace basic_runtime

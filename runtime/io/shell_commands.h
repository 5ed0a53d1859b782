// shell_commands.h — reading a SHELL command's text: its first word and the
// rest, and whether only the command interpreter (/bin/sh) can run it.
#pragma once

#include <string_view>

namespace basic_runtime {

// The command split at its first space outside double quotes: `first` is
// the text before it (quotes kept), `rest` the text after it; with no such
// space `first` is the whole command and `rest` is empty.
struct command_split {
    std::string_view first;
    std::string_view rest;
};
command_split split_first_word(std::string_view command);

// A name that only exists inside the shell (a builtin or a keyword such as
// cd, export, source, if, for), so it is never started as a program.
bool interpreter_only(std::string_view name);

// Text the shell would read differently from a plain split into words at
// spaces and double quotes: operators, redirections, expansions, globbing,
// comments, single quotes or backslashes, control characters, an unclosed
// double quote, or an assignment in the first word.
bool has_shell_syntax(std::string_view command);

}  // namespace basic_runtime

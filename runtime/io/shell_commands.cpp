// shell_commands.cpp — the first word of a SHELL command, the names only the
// shell knows, and the characters that make a command the shell's to read.
#include "runtime/io/shell_commands.h"

#include <algorithm>

namespace basic_runtime {

namespace {

// Builtins and reserved words of the POSIX shell (and the common ones of
// bash) that have no program of their own, or whose program could not act
// on our behalf (cd, export, umask change only the shell that runs them).
constexpr std::string_view interpreter_names[] = {
    ".",        ":",       "[[",     "alias", "bg",    "break", "case",     "cd",      "command",
    "continue", "declare", "do",     "done",  "elif",  "else",  "esac",     "eval",    "exec",
    "exit",     "export",  "fc",     "fg",    "fi",    "for",   "function", "getopts", "hash",
    "if",       "in",      "jobs",   "let",   "local", "read",  "readonly", "return",  "select",
    "set",      "shift",   "source", "then",  "times", "trap",  "type",     "typeset", "ulimit",
    "umask",    "unalias", "unset",  "until", "wait",  "while",
};

// Characters that mean something to the shell outside double quotes.
constexpr std::string_view shell_characters = "|&;<>()$`\\*?[]~'#{}!";

}  // namespace

command_split split_first_word(std::string_view command) {
    bool quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '"') quoted = !quoted;
        if (command[i] == ' ' && !quoted) return {command.substr(0, i), command.substr(i + 1)};
    }
    return {command, {}};
}

bool interpreter_only(std::string_view name) {
    return std::find(std::begin(interpreter_names), std::end(interpreter_names), name) !=
           std::end(interpreter_names);
}

bool has_shell_syntax(std::string_view command) {
    bool quoted = false;
    for (const char c : command) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (c == '"') quoted = !quoted;
        if (shell_characters.find(c) != std::string_view::npos) return true;
    }
    if (quoted) return true;
    return split_first_word(command).first.find('=') != std::string_view::npos;
}

}  // namespace basic_runtime

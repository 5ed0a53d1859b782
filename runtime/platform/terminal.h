// terminal.h — the text console of a program translated with one: on Linux
// the terminal it was started from.
#pragma once

#include <string>

namespace basic_runtime {

// What terminal_character answers besides a character.
constexpr int terminal_nothing_yet = -1;  // nothing came within the time
constexpr int terminal_ended = -2;        // standard input is at its end or unreadable

// One byte from standard input (0-255), waiting at most timeout_ms for it.
int terminal_character(int timeout_ms);

// Sets the terminal's window title (an xterm title sequence on standard
// output); nothing when standard output is not a terminal.
void set_terminal_title(const std::string& title);

}  // namespace basic_runtime

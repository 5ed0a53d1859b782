// terminal.h — the text console of a program translated with one: on Linux
// the terminal it was started from.
#pragma once

#include <string>

// Sets the terminal's window title (an xterm title sequence on standard
// output); nothing when standard output is not a terminal.
void set_terminal_title(const std::string& title);

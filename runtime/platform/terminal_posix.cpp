// terminal_posix.cpp — the text console as a terminal.
#include "runtime/platform/terminal.h"

#include <unistd.h>

#include <cstdio>

void set_terminal_title(const std::string& title) {
    if (!isatty(STDOUT_FILENO)) return;
    // Control characters would end the sequence early or start another.
    std::string text;
    for (const char c : title)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) text += c;
    std::printf("\033]0;%s\007", text.c_str());
    std::fflush(stdout);
}

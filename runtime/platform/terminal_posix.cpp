// terminal_posix.cpp — the text console as a terminal.
#include "runtime/platform/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace basic_runtime {

int terminal_character(int timeout_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, timeout_ms);
    if (ready == 0) return terminal_nothing_yet;
    if (ready < 0) return errno == EINTR ? terminal_nothing_yet : terminal_ended;
    unsigned char c = 0;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return terminal_nothing_yet;
    return terminal_ended;
}

void set_terminal_title(const std::string& title) {
    if (!isatty(STDOUT_FILENO)) return;
    // Control characters would end the sequence early or start another.
    std::string text;
    for (const char c : title)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) text += c;
    std::printf("\033]0;%s\007", text.c_str());
    std::fflush(stdout);
}

}  // namespace basic_runtime

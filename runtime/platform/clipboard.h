// clipboard.h — the text on the system clipboard, as UTF-8. Without a
// clipboard (no X display) it reads as empty and writes do nothing.
#pragma once

#include <chrono>
#include <string>

namespace basic_runtime {

// How long one clipboard request may take in all: the owner's answer and
// every piece of a large text.
inline constexpr std::chrono::milliseconds clipboard_time_limit{4000};

// The clipboard's text; "" when it holds none, cannot be reached, or has not
// come within the limit.
std::string read_clipboard_text(std::chrono::milliseconds limit = clipboard_time_limit);
// Puts the text on the clipboard, where it stays for other programs until
// another one takes the clipboard or the process ends.
void write_clipboard_text(const std::string& text,
                          std::chrono::milliseconds limit = clipboard_time_limit);

}  // namespace basic_runtime

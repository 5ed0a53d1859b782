// clipboard.h — the text on the system clipboard, as UTF-8. Without a
// clipboard (no X display) it reads as empty and writes do nothing.
#pragma once

#include <string>

namespace basic_runtime {

// The clipboard's text; "" when it holds none or cannot be reached.
std::string read_clipboard_text();
// Puts the text on the clipboard, where it stays for other programs until
// another one takes the clipboard or the process ends.
void write_clipboard_text(const std::string& text);

}  // namespace basic_runtime

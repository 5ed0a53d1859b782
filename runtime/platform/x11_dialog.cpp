// x11_dialog.cpp — the modal message dialog drawn with Xlib.
#include "runtime/platform/message_box.h"

std::optional<int> x11_message_box(const DialogRequest&) { return std::nullopt; }

// desktop_input.cpp — the screen click and screen print statements: input
// sent to the whole desktop, as if the user clicked or typed.
#include "runtime/api/strings.h"
#include "runtime/api/window.h"
#include "runtime/frame/error_codes.h"
#include "runtime/platform/synthetic_input.h"

namespace basic_runtime {

void screen_click(int32_t x, int32_t y) {
    if (error_pending()) return;
    send_desktop_click(x, y);
}

void screen_print(rt_string* text) {
    if (!error_pending()) send_desktop_keys(text->characters, text->length);
    if (text->temporary) string_free(text);
}

}  // namespace basic_runtime

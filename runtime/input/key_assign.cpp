// key_assign.cpp — KEY n, text$: soft-key texts of the function keys and the
// user-defined keys of ON KEY(15) to ON KEY(29). Program thread.
#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/event_slots.h"
#include "runtime/image/screen_state.h"
#include "runtime/input/soft_key_texts.h"

namespace basic_runtime {

namespace {

bool is_soft_key(int32_t n) { return (n >= 1 && n <= 10) || n == 30 || n == 31; }
bool is_user_key(int32_t n) { return n >= 15 && n <= 29; }

void assign_soft_key(int32_t n, const std::string& text) {
    if (text.size() > static_cast<size_t>(soft_key_text_limit))
        return raise_error(error_code::illegal_function_call);
    set_soft_key_text(n, text);
    emulated_screen.key_line_dirty = 1;
    key_line_refresh();
}

void assign_user_key(int32_t n, const std::string& text) {
    std::atomic<user_key_definition>& user = event_tables.key_slots[n].user_key;
    if (text.empty()) {
        // The key no longer matches; its flags do not matter any more.
        user_key_definition cleared = user.load(std::memory_order_relaxed);
        cleared.scan_code = 0;
        user.store(cleared, std::memory_order_relaxed);
        return;
    }
    uint8_t flags = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) flags |= static_cast<uint8_t>(text[i]);
    user.store(user_key_definition{static_cast<uint8_t>(text.back()), flags},
               std::memory_order_relaxed);
}

}  // namespace

void key_assign(int32_t n, rt_string* text) {
    const std::string characters = text_of_string(text);
    if (text->temporary) string_free(text);
    if (error_pending()) return;
    if (is_soft_key(n))
        assign_soft_key(n, characters);
    else if (is_user_key(n))
        assign_user_key(n, characters);
    else
        raise_error(error_code::illegal_function_call);
}

}  // namespace basic_runtime

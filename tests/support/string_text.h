// string_text.h — moving text in and out of runtime strings in tests.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

using namespace basic_runtime;

inline std::string text_of(const rt_string* s) {
    return std::string(reinterpret_cast<const char*>(s->characters), s->length);
}

// A main-heap temporary holding the text.
inline rt_string* temp_of(std::string_view text) {
    rt_string* s = string_new(static_cast<int32_t>(text.size()), 1);
    std::memcpy(s->characters, text.data(), text.size());
    return s;
}

// A permanent main-heap string (a variable) holding the text.
inline rt_string* variable_of(std::string_view text) {
    return string_assign(string_new(0, 0), temp_of(text));
}

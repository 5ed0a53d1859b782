// string_store.h — the string engine's stores: descriptor pool, main heap,
// low string area, their index lists and the temporary list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/api/types.h"

namespace basic_runtime {

// A copy of a string's characters as text.
inline std::string text_of_string(const rt_string* s) {
    return std::string(reinterpret_cast<const char*>(s->characters),
                       static_cast<std::size_t>(s->length));
}

// A new temporary string holding a copy of the text, or of `count` bytes.
rt_string* temporary_text(std::string_view text);
inline rt_string* temporary_text(const uint8_t* bytes, std::size_t count) {
    return temporary_text(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

// Static initialisation of the stores (also brings them back to that state).
void init_string_storage();

// Start-up: the low string area inside the default data segment (top lowered
// to 65,528 with its 8 bytes zeroed, strings from offset 256), then the shared
// empty string and the one-space string.
void init_low_string_area();

// FIELD bindings are kept by the file statements, which install these
// handlers: `field_unbind_handler` runs when a variable with a field_link is
// freed, `field_store_handler` after LSET or RSET changed one. Null = none.
extern void (*field_unbind_handler)(rt_string* variable);
extern void (*field_store_handler)(rt_string* variable);

}  // namespace basic_runtime

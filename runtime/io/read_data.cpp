// read_data.cpp — READ: numbers and strings from the items of the program's
// DATA text.

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/io/numeric_field.h"

namespace basic_runtime {

void read_data_number(const uint8_t* text, int32_t length, int32_t* position, void* address,
                      int32_t type) {
    if (error_pending()) return;
    const int32_t start = *position;
    numeric_field field;
    switch (scan_data_number(text, length, *position, field)) {
        case scan_result::ok:
            if (!store_numeric_field(field, address, type)) {
                *position = start;
                raise_error(error_code::overflow);
            }
            return;
        case scan_result::overflow:  // the position was left at the item
            raise_error(error_code::overflow);
            return;
        case scan_result::no_number: raise_error(error_code::out_of_data); return;
        case scan_result::failed: raise_error(error_code::syntax_error); return;
    }
}

// An item opening with a double quote runs to the next one, commas included,
// and only its comma or the end of the text may follow; otherwise a double
// quote is an ordinary character and the item runs to its comma.
void read_data_string(const uint8_t* text, int32_t length, int32_t* position, rt_string* variable) {
    if (error_pending()) return;
    int32_t p = *position;
    const auto fail = [variable] {
        string_assign(variable, string_new(0, 1));
        raise_error(error_code::out_of_data);
    };
    if (p >= length) {
        fail();
        return;
    }

    int32_t first, end;
    if (text[p] == '"') {
        first = ++p;
        while (p < length && text[p] != '"') ++p;
        end = p;
        if (p < length) ++p;  // the closing quote
        if (p < length && text[p] != ',') {
            fail();
            return;
        }
    } else {
        first = p;
        while (p < length && text[p] != ',') ++p;
        end = p;
    }
    if (p < length) ++p;  // the comma

    rt_string* item = temporary_text(text + first, static_cast<size_t>(end - first));
    if (error_pending()) return;
    string_assign(variable, item);
    *position = p;
}

}  // namespace basic_runtime

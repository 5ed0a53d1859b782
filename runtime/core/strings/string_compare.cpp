// string_compare.cpp — the six string comparisons: unsigned bytes, and on an
// equal common prefix the shorter string is the smaller. Results are BASIC
// truth values (-1 true, 0 false); arguments are not freed.
#include <algorithm>
#include <cstring>

#include "runtime/api/strings.h"
#include "runtime/core/strings/string_internal.h"

namespace basic_runtime {

using namespace strings_internal;

namespace {

int order(const rt_string* a, const rt_string* b) {
    const int32_t common = std::min(a->length, b->length);
    if (common > 0) {
        const int r = std::memcmp(a->characters, b->characters, static_cast<std::size_t>(common));
        if (r != 0) return r < 0 ? -1 : 1;
    }
    return (a->length > b->length) - (a->length < b->length);
}

int32_t truth(bool value) { return value ? -1 : 0; }

}  // namespace

int32_t string_equal(rt_string* a, rt_string* b) {
    if (error_pending()) return 0;
    return truth(a->length == b->length &&
                 (a->length == 0 || std::memcmp(a->characters, b->characters,
                                                static_cast<std::size_t>(a->length)) == 0));
}

int32_t string_not_equal(rt_string* a, rt_string* b) {
    if (error_pending()) return 0;
    return ~string_equal(a, b);
}

int32_t string_less(rt_string* a, rt_string* b) {
    if (error_pending()) return 0;
    return truth(order(a, b) < 0);
}

int32_t string_less_equal(rt_string* a, rt_string* b) {
    if (error_pending()) return 0;
    return truth(order(a, b) <= 0);
}

int32_t string_greater(rt_string* a, rt_string* b) {
    if (error_pending()) return 0;
    return truth(order(a, b) > 0);
}

int32_t string_greater_equal(rt_string* a, rt_string* b) {
    if (error_pending()) return 0;
    return truth(order(a, b) >= 0);
}

}  // namespace basic_runtime

// string_builtins.cpp — the string functions and statements of BASIC:
// concatenation, case, CHR$, LEFT$/RIGHT$/MID$, trimming, SPACE$/STRING$,
// INSTR, ASC, the MID$ statement, LSET and RSET.
//
// A plain temporary argument is changed in place and returned; otherwise the
// result is a new temporary and a temporary argument is freed after use.
#include <algorithm>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

using namespace strings_internal;

namespace {

// The n bytes of s from `offset` (the caller keeps them inside s).
rt_string* substring(rt_string* s, int64_t offset, int64_t n) {
    // The whole string is wanted, so s itself is the result and is neither copied nor freed,
    // whether or not it is temporary.
    if (offset == 0 && n == s->length) return s;
    // A plain temporary is cut down in place by moving its character pointer and shortening its
    // length. For RIGHT$ keeping 3 of 10 bytes, offset is 7, so characters advances by 7 and
    // length becomes 3.
    if (plain_temporary(s)) {
        s->characters += offset;
        s->length = static_cast<int32_t>(n);
        return s;
    }
    // string_new may compact the main heap and move s's bytes, so s->characters is read only after
    // it returns. s is freed only after its bytes have been copied.
    rt_string* r = string_new(static_cast<int32_t>(n), 1);
    std::memcpy(r->characters, s->characters + offset, static_cast<std::size_t>(n));
    free_if_temporary(s);
    return r;
}

// A zero-length slice: s itself when s is already empty or is a plain temporary, otherwise a new
// empty temporary, with a temporary s freed.
rt_string* empty_of(rt_string* s) { return substring(s, 0, 0); }

template <typename Map>
rt_string* map_bytes(rt_string* s, Map map) {
    if (error_pending()) return empty_temporary();
    // An empty string has nothing to map and is returned as it is.
    if (s->length == 0) return s;
    // A plain temporary is rewritten in place; any other string is read into a new temporary of
    // the same length.
    rt_string* r = plain_temporary(s) ? s : string_new(s->length, 1);
    for (int32_t i = 0; i < s->length; ++i) r->characters[i] = map(s->characters[i]);
    if (r != s) free_if_temporary(s);
    return r;
}

rt_string* filled(int32_t n, uint8_t byte) {
    if (error_pending()) return empty_temporary();
    // A negative count gives an empty string.
    rt_string* r = string_new(std::max(n, 0), 1);
    std::memset(r->characters, byte, static_cast<std::size_t>(r->length));
    return r;
}

int32_t byte_at(rt_string* s, int64_t position) {
    if (error_pending()) return 0;
    int32_t result = 0;
    // Positions are 1-based. Outside 1..length the call raises illegal function call and returns
    // 0, so ASC of an empty string is an error. s is freed on either path.
    if (position < 1 || position > s->length)
        raise_error(error_code::illegal_function_call);
    else
        result = s->characters[position - 1];
    free_if_temporary(s);
    return result;
}

}  // namespace

rt_string* string_concat(rt_string* a, rt_string* b) {
    if (error_pending()) return empty_temporary();
    // If both are empty, kept is a and b is dropped. When a and b are the same descriptor, it is
    // not freed, because it is also the result.
    if (b->length == 0 || a->length == 0) {
        rt_string* kept = b->length == 0 ? a : b;
        rt_string* dropped = kept == a ? b : a;
        if (dropped != kept) free_if_temporary(dropped);
        return kept;
    }
    const int32_t la = a->length, lb = b->length;
    // The sum is formed in 64 bits so that two large lengths cannot wrap before the check.
    if (int64_t{la} + lb > INT32_MAX) {
        free_if_temporary(a);
        if (b != a) free_if_temporary(b);
        raise_error(error_code::out_of_string_space);
        return empty_temporary();
    }
    rt_string* r = string_new(la + lb, 1);  // may move a and b: read them afterwards
    std::memcpy(r->characters, a->characters, static_cast<std::size_t>(la));
    std::memcpy(r->characters + la, b->characters, static_cast<std::size_t>(lb));
    free_if_temporary(a);
    // When a and b are one descriptor, it is freed once.
    if (b != a) free_if_temporary(b);
    return r;
}

rt_string* string_ucase(rt_string* s) {
    // Only ASCII letters change. Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41), and bytes
    // above 127 pass through.
    return map_bytes(
        s, [](uint8_t c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c & ~0x20 : c); });
}

rt_string* string_lcase(rt_string* s) {
    return map_bytes(
        s, [](uint8_t c) { return static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); });
}

rt_string* string_chr(int32_t code) {
    if (error_pending()) return empty_temporary();
    if (code < 0 || code > 255) {
        raise_error(error_code::illegal_function_call);
        return empty_temporary();
    }
    rt_string* r = string_new(1, 1);
    r->characters[0] = static_cast<uint8_t>(code);
    return r;
}

rt_string* string_left(rt_string* s, int32_t n) {
    if (error_pending()) return empty_temporary();
    // The count is clamped to 0..length, so LEFT$ asking for 5 bytes of a 3-byte string gives the
    // whole string.
    return substring(s, 0, std::clamp(n, 0, s->length));
}

rt_string* string_right(rt_string* s, int32_t n) {
    if (error_pending()) return empty_temporary();
    // For "hello" with n = 2, kept is 2 and the slice starts at offset 3, giving "lo".
    const int32_t kept = std::clamp(n, 0, s->length);
    return substring(s, s->length - kept, kept);
}

rt_string* string_mid(rt_string* s, int32_t start, int32_t n, int32_t passed) {
    if (error_pending()) return empty_temporary();
    const int64_t length = s->length;
    int64_t first = start;
    if (passed & string_optional_given) {
        int64_t count = n;
        // A start before 1 uses up part of the count. For start -1 and n 4, the count drops by 2
        // to 2 and first becomes 1, so MID$("hello", -1, 4) gives "he".
        if (first <= 0) {
            count -= 1 - first;
            first = 1;
        }
        if (count <= 0 || first > length) return empty_of(s);
        // The count is also limited to the bytes left from first onward.
        return substring(s, first - 1, std::min(count, length - first + 1));
    }
    // With no count given, the slice runs from first to the end, and a start before 1 counts as 1.
    if (first <= 0) first = 1;
    if (first > length) return empty_of(s);
    return substring(s, first - 1, length - first + 1);
}

void string_mid_statement(rt_string* dest, int32_t start, int32_t n, rt_string* src,
                          int32_t passed) {
    // The shared empty string is never written to.
    if (error_pending() || dest == shared_empty_string) return;
    int64_t count = (passed & string_optional_given) ? n : src->length;
    int64_t first = start;
    int64_t skipped = 0;  // leading bytes of src left out
    // As in MID$, a start before 1 reduces the count, and here the same number of leading src
    // bytes are skipped. With start 0 and n 3, one byte is skipped, count becomes 2, and src[1..2]
    // goes to dest[0..1].
    if (first <= 0) {
        skipped = 1 - first;
        count -= skipped;
        first = 1;
    }
    if (count > 0 && first <= dest->length) {
        // The copy is limited by dest's room from first and by the src bytes left after skipping.
        // dest's length never changes.
        count = std::min({count, dest->length - first + 1, src->length - skipped});
        if (count > 0)
            std::memmove(dest->characters + first - 1, src->characters + skipped,
                         static_cast<std::size_t>(count));
    }
    // src is freed only when it is not dest itself.
    if (src != dest) free_if_temporary(src);
}

rt_string* string_ltrim(rt_string* s) {
    if (error_pending()) return empty_temporary();
    // Only the space byte counts as blank; tabs and other bytes stop the scan.
    int32_t lead = 0;
    while (lead < s->length && s->characters[lead] == ' ') ++lead;
    return substring(s, lead, s->length - lead);
}

rt_string* string_rtrim(rt_string* s) {
    if (error_pending()) return empty_temporary();
    // kept shrinks past trailing spaces only, so a string of all spaces ends up empty.
    int32_t kept = s->length;
    while (kept > 0 && s->characters[kept - 1] == ' ') --kept;
    return substring(s, 0, kept);
}

rt_string* string_space(int32_t n) { return filled(n, ' '); }

rt_string* string_repeat(int32_t n, int32_t byte) { return filled(n, static_cast<uint8_t>(byte)); }

int32_t string_instr(int32_t start, rt_string* s, rt_string* pattern, int32_t passed) {
    if (error_pending()) return 0;
    const int64_t length = s->length;
    const int64_t pattern_length = pattern->length;
    // Neither s nor pattern is freed here. Without a given start, the search begins at 1.
    int64_t first = (passed & string_optional_given) ? start : 1;
    // An empty s always gives 0, even for an empty pattern. A start below 1 with an empty pattern
    // also gives 0. Otherwise an empty pattern matches at first, so INSTR(3, "abc", "") is 3.
    if (length == 0) return 0;
    if (first <= 0) {
        if (pattern_length == 0) return 0;
        first = 1;
    }
    if (first > length) return 0;
    if (pattern_length == 0) return static_cast<int32_t>(first);
    if (pattern_length > length - first + 1) return 0;

    const uint8_t* text = s->characters;
    const uint8_t* p = pattern->characters;
    const int64_t last = length - pattern_length;  // last 0-based place p can start
    for (int64_t i = first - 1; i <= last; ++i) {
        // memchr finds the next place where the pattern's first byte occurs, within the places the
        // whole pattern still fits, and memcmp checks the rest. For "abcab" and "ab" from 2, last
        // is 3, the byte is found at index 3, and the result is 4.
        const void* hit = std::memchr(text + i, p[0], static_cast<std::size_t>(last - i + 1));
        if (!hit) return 0;
        i = static_cast<const uint8_t*>(hit) - text;
        if (std::memcmp(text + i + 1, p + 1, static_cast<std::size_t>(pattern_length - 1)) == 0)
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

int32_t string_asc(rt_string* s) { return byte_at(s, 1); }

int32_t string_asc_at(rt_string* s, int32_t position) { return byte_at(s, position); }

void string_lset(rt_string* dest, rt_string* src) {
    if (error_pending()) return;
    // LSET left-justifies src in dest, cutting it off or padding with spaces. dest keeps its
    // length, and src is not freed.
    const int32_t n = std::min(dest->length, src->length);
    std::memmove(dest->characters, src->characters, static_cast<std::size_t>(n));
    std::memset(dest->characters + n, ' ', static_cast<std::size_t>(dest->length - n));
    // A string linked to a field is passed to the handler after the write, when a handler is
    // installed.
    if (dest->field_link && field_store_handler) field_store_handler(dest);
}

void string_rset(rt_string* dest, rt_string* src) {
    if (error_pending()) return;
    const int32_t n = std::min(dest->length, src->length);
    // pad is the count of leading spaces. For a 5-byte dest and "ab", pad is 3 and dest becomes "
    // ab".
    const int32_t pad = dest->length - n;
    std::memmove(dest->characters + pad, src->characters, static_cast<std::size_t>(n));
    std::memset(dest->characters, ' ', static_cast<std::size_t>(pad));
    if (dest->field_link && field_store_handler) field_store_handler(dest);
}

}  // namespace basic_runtime

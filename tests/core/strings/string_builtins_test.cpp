// String built-ins: results, argument errors, what they do with temporary
// arguments, the comparisons and the pending-error rule.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

// Each test starts from fresh string storage and a clear error. Teardown clears event_flag and the
// field handlers because tests set them globally.
class StringBuiltins : public ::testing::Test {
  protected:
    void SetUp() override {
        pending_error = 0;
        init_string_storage();
        init_low_string_area();
        // Records the temporary-stack position so tests can show every temporary was released.
        mark = temp_mark();
    }
    void TearDown() override {
        pending_error = 0;
        event_flag = 0;
        field_unbind_handler = nullptr;
        field_store_handler = nullptr;
    }
    int32_t mark = 0;
};

// Each one-string built-in changes a plain temporary in place, and otherwise
// makes a new temporary, freeing a temporary argument.
TEST_F(StringBuiltins, PlainTemporariesChangeInPlaceOthersAreReplaced) {
    // Every case is applied to " aBcD ". string_mid takes a start, a count and whether the count
    // was given: start 3 with no count runs to the end ("BcD "), and start 9 lies past the 6 bytes
    // and gives "".
    const struct {
        const char* name;
        std::function<rt_string*(rt_string*)> apply;
        const char* result;
    } cases[] = {
        {"LEFT$", [](rt_string* s) { return string_left(s, 3); }, " aB"},
        {"RIGHT$", [](rt_string* s) { return string_right(s, 3); }, "cD "},
        {"MID$", [](rt_string* s) { return string_mid(s, 2, 3, 1); }, "aBc"},
        {"MID$ to the end", [](rt_string* s) { return string_mid(s, 3, 0, 0); }, "BcD "},
        {"MID$ empty", [](rt_string* s) { return string_mid(s, 9, 0, 0); }, ""},
        {"LTRIM$", string_ltrim, "aBcD "},
        {"RTRIM$", string_rtrim, " aBcD"},
        {"UCASE$", string_ucase, " ABCD "},
        {"LCASE$", string_lcase, " abcd "},
    };
    const std::string source = " aBcD ";
    for (const auto& c : cases) {
        rt_string* plain = temp_of(source);
        // A plain temporary is edited in place, so the same pointer comes back.
        EXPECT_EQ(c.apply(plain), plain) << c.name;
        EXPECT_EQ(text_of(plain), c.result) << c.name;
        // Frees everything back to the mark so each case starts with the same temporaries.
        release_temporaries(mark, 0);

        // A variable argument gets a new temporary result and keeps its own text.
        rt_string* variable = variable_of(source);
        rt_string* result = c.apply(variable);
        EXPECT_NE(result, variable) << c.name;
        EXPECT_EQ(result->temporary, 1) << c.name;
        EXPECT_EQ(text_of(result), c.result) << c.name;
        EXPECT_EQ(text_of(variable), source) << c.name << ": the variable is untouched";

        rt_string* low = string_new_low(6, 1);
        std::memcpy(low->characters, source.data(), 6);
        // These temporaries are not edited in place. The built-in frees them, and the next
        // string_new(0, 1) returning the same pointer shows the freed slot is reused first.
        for (rt_string* other : {string_from_bytes(source.data(), 6), low}) {
            result = c.apply(other);
            EXPECT_EQ(text_of(result), c.result) << c.name;
            EXPECT_EQ(string_new(0, 1), other) << c.name << ": the freed argument is reused first";
        }
        release_temporaries(mark, 0);
    }
}

// When the result would be the whole argument, the argument itself is returned and no temporary is
// made, so the mark is unchanged.
TEST_F(StringBuiltins, WholeStringsAndStringsWithoutSpacesComeBackUnchanged) {
    rt_string* v = variable_of("abc");
    EXPECT_EQ(string_left(v, 3), v);
    EXPECT_EQ(string_left(v, 99), v);
    EXPECT_EQ(string_right(v, 3), v);
    EXPECT_EQ(string_mid(v, 1, 3, 1), v);
    EXPECT_EQ(string_mid(v, 0, 0, 0), v);
    EXPECT_EQ(string_ltrim(v), v);
    EXPECT_EQ(string_rtrim(v), v);
    EXPECT_EQ(string_ucase(shared_empty_string), shared_empty_string);
    EXPECT_EQ(temp_mark(), mark);
    // Negative counts give empty strings.
    EXPECT_EQ(text_of(string_left(v, -4)), "");
    EXPECT_EQ(text_of(string_right(v, -4)), "");
}

// Positions before 1 still use up the count. Start 0 with 3 covers positions 0 to 2, so only "ab"
// is taken, and start -5 with 7 reaches only position 1. INT_MIN plus INT_MAX ends at -1 and gives
// "".
TEST_F(StringBuiltins, MidFunction) {
    const struct {
        int32_t start, n;
        bool n_given;
        const char* result;
    } cases[] = {
        {0, 3, true, "ab"},
        {-5, 7, true, "a"},
        {-6, 7, true, ""},
        {2, 3, true, "bcd"},
        {3, 100, true, "cdef"},
        {6, 1, true, "f"},
        {7, 1, true, ""},
        {2, 0, true, ""},
        {2, -1, true, ""},
        {2, INT_MAX, true, "bcdef"},
        {INT_MIN, INT_MAX, true, ""},
        {7, 0, false, ""},
        {0, 0, false, "abcdef"},
        {6, 0, false, "f"},
        {-9, 0, false, "abcdef"},
    };
    rt_string* s = variable_of("abcdef");
    for (const auto& c : cases) {
        // When n_given is false the count is ignored and the result runs to the end.
        EXPECT_EQ(text_of(string_mid(s, c.start, c.n, c.n_given)), c.result)
            << c.start << ", " << c.n << (c.n_given ? "" : " (no length)");
    }
}

// The source is copied from `start`, limited by the count if given, by the source length and by
// the room left. The destination length never changes. Start 0 with "XYZ" drops the 'X' that falls
// before position 1 and gives "YZcdef". Start 5 fits only "XY".
TEST_F(StringBuiltins, MidStatementOverwritesWithoutChangingTheLength) {
    const struct {
        int32_t start, n;
        bool n_given;
        const char* source;
        const char* result;
    } cases[] = {
        {2, 0, false, "XY", "aXYdef"},   {0, 0, false, "XYZ", "YZcdef"},
        {-1, 0, false, "XYZ", "Zbcdef"}, {-2, 0, false, "XYZ", "abcdef"},
        {5, 0, false, "XYZ", "abcdXY"},  {7, 0, false, "XY", "abcdef"},
        {2, 1, true, "XYZ", "aXcdef"},   {2, 9, true, "XY", "aXYdef"},
        {1, 0, true, "XYZ", "abcdef"},   {0, 2, true, "XYZ", "Ybcdef"},
        {1, 0, false, "", "abcdef"},
    };
    for (const auto& c : cases) {
        rt_string* dest = variable_of("abcdef");
        string_mid_statement(dest, c.start, c.n, temp_of(c.source), c.n_given);
        EXPECT_EQ(text_of(dest), c.result) << c.start << ", " << c.n << ", " << c.source;
        // The temporary source must be freed by the statement.
        EXPECT_EQ(temp_mark(), mark) << "the temporary source is freed";
    }

    rt_string* same = variable_of("abcdef");
    // Source and destination are the same string. Copying it from position 2 gives "aabcde", not
    // the "aaaaaa" a forward byte-by-byte copy would make.
    string_mid_statement(same, 2, 0, same, 0);
    EXPECT_EQ(text_of(same), "aabcde") << "overlapping copy";

    // Writing into the shared empty string leaves its length at 0.
    string_mid_statement(shared_empty_string, 1, 0, temp_of("x"), 0);
    EXPECT_EQ(shared_empty_string->length, 0);
}

// The result is a 1-based position, or 0 when nothing is found. Starts below 1 count from 1, so 0
// and -7 both find "c" at 3. An empty pattern returns the start only while the start lies within a
// nonempty string. "aaab" with "aab" gives 2, so a partial match at 1 must not skip ahead.
TEST_F(StringBuiltins, Instr) {
    const struct {
        int32_t start;
        bool start_given;
        std::string_view s, pattern;
        int32_t result;
    } cases[] = {
        {0, true, "abc", "", 0},
        {2, true, "abc", "", 2},
        {4, true, "abc", "", 0},
        {1, false, "abc", "", 1},
        {1, false, "", "", 0},
        {1, false, "", "a", 0},
        {0, true, "abcabc", "c", 3},
        {-7, true, "abcabc", "c", 3},
        {1, false, "abcabc", "bc", 2},
        {3, true, "abcabc", "bc", 5},
        {5, true, "abcabc", "bc", 5},
        {6, true, "abcabc", "bc", 0},
        {7, true, "abcabc", "c", 0},
        {1, false, "aaab", "aab", 2},
        {1, false, "abc", "abcd", 0},
        {1, false, "abc", "abd", 0},
        {1, false,
         "a\xff"
         "b",
         "\xff", 2},
        {1, false, std::string_view("a\0b", 3), "b", 3},
    };
    for (const auto& c : cases) {
        rt_string* s = temp_of(c.s);
        rt_string* p = temp_of(c.pattern);
        // The mark is taken after both temporaries exist, so an unchanged mark means INSTR freed
        // neither argument.
        const int32_t before = temp_mark();
        EXPECT_EQ(string_instr(c.start, s, p, c.start_given), c.result)
            << c.start << " \"" << c.s << "\" \"" << c.pattern << "\"";
        EXPECT_EQ(temp_mark(), before) << "arguments are not freed";
    }
}

// Strings are compared byte by byte as unsigned values, and a string that is a prefix of the other
// comes first. "b" beats "abc" because the first byte decides before length does, and 0x80 beats
// 0x7f. True is -1 and false is 0. Each case is also run with the arguments swapped and the order
// negated.
TEST_F(StringBuiltins, ComparisonsAreUnsignedWithTheShorterStringFirst) {
    const struct {
        std::string_view a, b;
        int order;
    } cases[] = {
        {"", "", 0},         {"", "a", -1},
        {"ab", "abc", -1},   {"b", "abc", 1},
        {"abc", "abc", 0},   {"abd", "abc", 1},
        {"\x80", "\x7f", 1}, {std::string_view("a\0b", 3), std::string_view("a\0c", 3), -1},
        {"A", "a", -1},
    };
    for (const auto& c : cases) {
        for (const bool swapped : {false, true}) {
            rt_string* a = temp_of(swapped ? c.b : c.a);
            rt_string* b = temp_of(swapped ? c.a : c.b);
            const int order = swapped ? -c.order : c.order;
            const auto truth = [](bool v) { return v ? -1 : 0; };
            const std::string where = std::string(c.a) + " vs " + std::string(c.b);
            EXPECT_EQ(string_equal(a, b), truth(order == 0)) << where;
            EXPECT_EQ(string_not_equal(a, b), truth(order != 0)) << where;
            EXPECT_EQ(string_less(a, b), truth(order < 0)) << where;
            EXPECT_EQ(string_less_equal(a, b), truth(order <= 0)) << where;
            EXPECT_EQ(string_greater(a, b), truth(order > 0)) << where;
            EXPECT_EQ(string_greater_equal(a, b), truth(order >= 0)) << where;
            // Both arguments must still be marked temporary after all six comparisons.
            EXPECT_EQ(a->temporary + b->temporary, 2) << "arguments are not freed";
        }
    }
}

TEST_F(StringBuiltins, ConcatenationFreesTemporariesAndPassesEmptySidesThrough) {
    rt_string* joined = string_concat(temp_of("ab"), temp_of("cd"));
    EXPECT_EQ(text_of(joined), "abcd");
    string_free(joined);
    // Freeing the result brings the mark back, so both temporary arguments were released by the
    // concatenation.
    EXPECT_EQ(temp_mark(), mark) << "the arguments were freed: their slots go with the result's";

    rt_string* v = variable_of("v");
    // An empty side returns the other argument itself, with no new string.
    EXPECT_EQ(string_concat(v, temp_of("")), v);
    EXPECT_EQ(string_concat(temp_of(""), v), v);
    EXPECT_EQ(string_concat(v, shared_empty_string), v);
    // Joining a variable with itself gives a new "vv" and leaves v as it was.
    rt_string* twice = string_concat(v, v);
    EXPECT_EQ(text_of(twice), "vv");
    EXPECT_EQ(text_of(v), "v");
}

// Two lengths whose sum passes the 32-bit limit: "Out of string space", and
// nothing is copied (the texts here are never read).
TEST_F(StringBuiltins, ConcatenationPastTheLengthLimitIsOutOfStringSpace) {
    // One real byte stands behind strings with huge lengths. The concatenation refuses before
    // copying, so those lengths are never read.
    static const uint8_t byte = 'x';
    const struct {
        int32_t a, b;
    } cases[] = {{0x40000000, 0x40000000}, {INT32_MAX, 1}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : cases) {
        rt_string* r = string_concat(string_from_bytes(&byte, c.a), string_from_bytes(&byte, c.b));
        // exchange(0) reads the error and clears it in one step, so the next case starts clear.
        EXPECT_EQ(pending_error.exchange(0), number(error_code::out_of_string_space))
            << c.a << " + " << c.b;
        EXPECT_EQ(r->length, 0);
        string_free(r);
        // The arguments are freed even when the concatenation fails.
        EXPECT_EQ(temp_mark(), mark);
    }
}

TEST_F(StringBuiltins, CaseConversionTouchesOnlyAsciiLetters) {
    // '{', '`', '@' and '[' sit next to the letters in ASCII, and bytes 0xE4 and 0xC4 lie outside
    // it. All of them must stay as they are.
    const std::string source = "aZ{`@[\xe4\xc4 09";
    EXPECT_EQ(text_of(string_ucase(temp_of(source))), "AZ{`@[\xe4\xc4 09");
    EXPECT_EQ(text_of(string_lcase(temp_of(source))), "az{`@[\xe4\xc4 09");
}

TEST_F(StringBuiltins, ChrAndAsc) {
    // 0 and 255 are the ends of the accepted range.
    for (int32_t code : {0, 65, 255}) {
        rt_string* c = string_chr(code);
        ASSERT_EQ(c->length, 1);
        EXPECT_EQ(c->characters[0], code);
        EXPECT_EQ(string_asc(c), code);
        EXPECT_EQ(pending_error.load(), 0u);
    }
    // Each string_asc call freed the CHR$ temporary it was given.
    EXPECT_EQ(temp_mark(), mark) << "ASC frees its temporary argument";

    // Codes outside 0 to 255 give an empty temporary and illegal function call.
    for (int32_t code : {-1, 256}) {
        pending_error = 0;
        rt_string* c = string_chr(code);
        EXPECT_EQ(c->length, 0) << code;
        EXPECT_EQ(c->temporary, 1) << code;
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << code;
    }

    const struct {
        int32_t position;
        int32_t result;
        uint32_t error;
    } positions[] = {{1, 'a', 0}, {3, 0xff, 0}, {0, 0, 5}, {4, 0, 5}};
    for (const auto& p : positions) {
        pending_error = 0;
        EXPECT_EQ(string_asc_at(temp_of("a\x01\xff"), p.position), p.result) << p.position;
        EXPECT_EQ(pending_error.load(), p.error) << p.position;
    }
    pending_error = 0;
    // ASC of an empty string is an illegal function call.
    EXPECT_EQ(string_asc(temp_of("")), 0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

TEST_F(StringBuiltins, SpaceAndRepeat) {
    EXPECT_EQ(text_of(string_space(3)), "   ");
    EXPECT_EQ(text_of(string_space(-3)), "");
    EXPECT_EQ(text_of(string_repeat(4, 'A')), "AAAA");
    EXPECT_EQ(text_of(string_repeat(-1, 'A')), "");
    // A repeated NUL is kept and counted in the length.
    EXPECT_EQ(text_of(string_repeat(2, 0)), std::string(2, '\0'));
}

// LSET pads on the right and RSET on the left. Longer sources are cut to their first 5 bytes
// either way, and an empty source leaves only spaces.
TEST_F(StringBuiltins, LsetAndRsetKeepTheLength) {
    const struct {
        bool right;
        const char* source;
        const char* result;
    } cases[] = {
        {false, "ab", "ab   "}, {false, "abcdefg", "abcde"}, {false, "", "     "},
        {true, "ab", "   ab"},  {true, "abcdefg", "abcde"},  {true, "", "     "},
    };
    for (const auto& c : cases) {
        char storage[5];
        // The same cases run on a fixed 5-byte buffer and on a variable.
        rt_string* fixed = string_wrap_fixed(storage, 5, 0);
        rt_string* variable = variable_of("#####");
        for (rt_string* dest : {fixed, variable}) {
            rt_string* src = temp_of(c.source);
            (c.right ? string_rset : string_lset)(dest, src);
            EXPECT_EQ(text_of(dest), c.result) << (c.right ? "RSET " : "LSET ") << c.source;
            // LSET and RSET leave the source temporary; they do not free it.
            EXPECT_EQ(src->temporary, 1) << "the source is not freed";
        }
        release_temporaries(mark, 0);
    }
}

// The handlers below capture nothing, so they record the variable they were given in this global.
rt_string* last_field_call = nullptr;

TEST_F(StringBuiltins, FieldBoundVariablesAreReportedToTheFileLayer) {
    int binding = 0;
    field_store_handler = [](rt_string* v) { last_field_call = v; };
    field_unbind_handler = [](rt_string* v) {
        last_field_call = v;
        v->field_link = nullptr;
    };
    rt_string* v = variable_of("12345");
    // A non-null field_link marks the variable as bound. LSET, RSET and string_free must each pass
    // it to one of the handlers; the unbind handler also clears the link.
    v->field_link = &binding;

    last_field_call = nullptr;
    string_lset(v, temp_of("x"));
    EXPECT_EQ(last_field_call, v);
    last_field_call = nullptr;
    string_rset(v, temp_of("x"));
    EXPECT_EQ(last_field_call, v);
    last_field_call = nullptr;
    string_free(v);
    EXPECT_EQ(last_field_call, v);
}

TEST_F(StringBuiltins, NothingHappensWhileAnErrorIsPending) {
    rt_string* v = variable_of("value");
    rt_string* t = temp_of("temp");
    // While this error is pending, every call below must do nothing.
    raise_error(error_code::overflow);

    const std::function<rt_string*()> producers[] = {
        [&] { return string_concat(v, t); }, [&] { return string_ucase(t); },
        [&] { return string_left(v, 2); },   [&] { return string_mid(t, 2, 1, 1); },
        [&] { return string_chr(65); },      [&] { return string_space(4); },
        [&] { return string_ltrim(v); },     [&] { return string_repeat(3, 'x'); },
    };
    for (const auto& produce : producers) {
        // Each producer returns an empty temporary instead of its result.
        rt_string* r = produce();
        EXPECT_EQ(r->length, 0);
        EXPECT_EQ(r->temporary, 1);
    }
    EXPECT_EQ(string_instr(1, v, t, 0), 0);
    // Comparing v with itself would normally give -1, but it gives 0 here.
    EXPECT_EQ(string_equal(v, v), 0);
    EXPECT_EQ(string_asc(v), 0);

    string_mid_statement(v, 1, 0, t, 0);
    string_lset(v, t);
    string_rset(v, t);
    string_assign(v, t);
    EXPECT_EQ(text_of(v), "value");
    // Neither argument was changed or freed, temporary t included.
    EXPECT_EQ(text_of(t), "temp") << "arguments are left to the end of the statement";
    EXPECT_EQ(pending_error.load(), number(error_code::overflow)) << "the first error stays";
}

}  // namespace

// Randomised cross-checks of PRINT texts and VAL.
//
// For many singles and doubles (random bit patterns, subnormals, powers of
// ten and their neighbours, exact halfway cases, short decimals and results
// of arithmetic on them) the formatter's text must equal the text of a slow
// reference that follows the printf steps literally, and must read back
// (strtod) as the value rounded to 7 digits (singles) or 16 digits, or 15
// when the sixteenth is 9 (doubles). VAL must read plain decimal texts as
// the C library's strtold does. NUMBER_CROSSCHECK_VALUES sets the number of
// values of each kind (default 1,000,000).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "number_test_support.h"
#include "runtime/api/numbers.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"

using namespace basic_runtime;

namespace {

using NumberCrossCheck = NumberTest;

long value_count() {
    const char* text = std::getenv("NUMBER_CROSSCHECK_VALUES");
    const long n = text != nullptr ? std::atol(text) : 0;
    return n > 0 ? n : 1000000;
}

std::string printf_text(const char* format, double x) {
    char text[512];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

// "% .<p>E" with the exponent widened to three digits.
std::string e_text(int precision, double x) {
    const std::string format = "% ." + std::to_string(precision) + "E";
    std::string s = printf_text(format.c_str(), x);
    if (s.size() == static_cast<size_t>(precision) + 7) s.insert(s.size() - 2, "0");
    return s;
}

// The PRINT steps, literally: `text` is the widened E text, `limit` the
// number of significant digits in it.
std::string reference_from(double x, const std::string& text, int limit, char letter,
                           int fixed_from) {
    int count = limit;
    for (int i = limit + 1; i >= 1; --i) {
        if (i == 2) continue;  // the point
        if (text[i] != '0') break;
        --count;
    }
    if (count == 0) return " 0";
    const size_t e = text.find('E');
    const int exponent = std::atoi(text.c_str() + e + 1);
    if (exponent >= limit || exponent - count < fixed_from) {
        std::string r = text.substr(0, 2);
        if (count > 1) r += "." + text.substr(3, count - 1);
        r += letter;
        r += text[e + 1];
        r += std::abs(exponent) >= 100 ? text.substr(e + 2, 3) : text.substr(e + 3, 2);
        return r;
    }
    const int decimals = std::max(0, count - exponent - 1);
    char format[16];
    std::snprintf(format, sizeof format, limit == 7 ? "%% .%01df" : "%% .%02df", decimals);
    std::string r = printf_text(format, x);
    if (r[1] == '0') r.erase(1, 1);
    return r;
}

std::string reference_single(float f) {
    const double x = f;
    return reference_from(x, e_text(6, x), 7, 'E', -8);
}

bool sixteenth_digit_is_9(double x) { return e_text(15, x)[17] == '9'; }

// The value a PRINT text of x stands for: x rounded to its significant digits
// (`text` is the widened E text those digits come from), except where the
// fixed form shows integer digits beyond them: sixteen-digit integer parts
// show their units digit even when the fifteen-digit rounding was chosen.
double implied_value(double x, const std::string& text, int limit, int fixed_from) {
    int count = limit;
    for (int i = limit + 1; i >= 1 && (i == 2 || text[i] == '0'); --i)
        if (i != 2) --count;
    const int exponent = std::atoi(text.c_str() + text.find('E') + 1);
    const bool fixed = count > 0 && exponent < limit && exponent - count >= fixed_from;
    if (fixed && count - exponent - 1 < 0) return std::nearbyint(x);
    return std::strtod(text.c_str(), nullptr);
}

std::string reference_double(double x) {
    std::string text = e_text(15, x);
    if (text[17] == '9') {
        text = e_text(14, x);
        text.insert(text.find('E'), "0");
    }
    return reference_from(x, text, 16, 'D', -17);
}

double read_back(std::string text) {
    for (char& c : text)
        if (c == 'D') c = 'E';
    char* end;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, 0) << text;
    return v;
}

float any_finite_single(std::mt19937_64& random, long i) {
    std::uniform_int_distribution<uint32_t> bits;
    const uint32_t sign = static_cast<uint32_t>(random() & 1) << 31;
    switch (i % 6) {
        case 0: {
            float f;
            do f = std::bit_cast<float>(bits(random));
            while (!std::isfinite(f));
            return f;
        }
        case 1:  // subnormal
            return std::bit_cast<float>(sign | (1 + bits(random) % 0x7FFFFF));
        case 2: {  // a power of ten and its neighbours
            const int k = static_cast<int>(random() % 84) - 45;
            float f = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
            const int steps = static_cast<int>(random() % 5) - 2;
            for (int s = 0; s < std::abs(steps); ++s)
                f = std::nextafter(f, steps < 0 ? 0.0f : std::numeric_limits<float>::infinity());
            return f;
        }
        case 3: {  // n + 0.5 with a seven-digit n: a tie at the seventh digit
            const uint32_t n = (1u << 20) + bits(random) % ((1u << 23) - (1u << 20));
            return std::bit_cast<float>(sign |
                                        std::bit_cast<uint32_t>(static_cast<float>(n) + 0.5f));
        }
        case 4: {  // a short decimal
            const std::string text = std::to_string(1 + random() % 9999999) + "e" +
                                     std::to_string(static_cast<int>(random() % 25) - 12);
            return std::strtof(text.c_str(), nullptr);
        }
        default: {  // arithmetic on short decimals
            const float a = static_cast<float>(1 + random() % 999) / 100.0f;
            const float b = static_cast<float>(1 + random() % 999) / 10.0f;
            return random() % 2 ? a * b : a / b;
        }
    }
}

double any_finite_double(std::mt19937_64& random, long i) {
    const uint64_t sign = (random() & 1) << 63;
    switch (i % 6) {
        case 0: {
            double d;
            do d = std::bit_cast<double>(random());
            while (!std::isfinite(d));
            return d;
        }
        case 1: return std::bit_cast<double>(sign | (1 + random() % 0xFFFFFFFFFFFFF));
        case 2: {
            const int k = static_cast<int>(random() % 632) - 323;
            double d = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
            const int steps = static_cast<int>(random() % 5) - 2;
            for (int s = 0; s < std::abs(steps); ++s)
                d = std::nextafter(d, steps < 0 ? 0.0 : std::numeric_limits<double>::infinity());
            return d;
        }
        case 3: {  // n + 0.5 with a sixteen-digit n: a tie at the sixteenth digit
            const uint64_t n =
                1000000000000000ULL + random() % ((1ULL << 52) - 1000000000000000ULL);
            return std::bit_cast<double>(sign |
                                         std::bit_cast<uint64_t>(static_cast<double>(n) + 0.5));
        }
        case 4: {
            const std::string text = std::to_string(1 + random() % 999999999999999ULL) + "e" +
                                     std::to_string(static_cast<int>(random() % 41) - 20);
            return std::strtod(text.c_str(), nullptr);
        }
        default: {  // where sixteenth digits of 9 come from: 0.57 * 100 and the like
            const double a = static_cast<double>(1 + random() % 9999) / 100.0;
            const double b = static_cast<double>(1 + random() % 9999) / 10.0;
            switch (random() % 4) {
                case 0: return a * b;
                case 1: return a / b;
                case 2: return a + b;
                default: return a - b;
            }
        }
    }
}

TEST_F(NumberCrossCheck, SinglesMatchTheReference) {
    std::mt19937_64 random(20240607);
    const long n = value_count();
    long failures = 0;
    for (long i = 0; i < n && failures < 20; ++i) {
        const float f = any_finite_single(random, i);
        const std::string ours = take(format_single(f));
        const std::string expected = reference_single(f);
        const double seven_digits = implied_value(f, e_text(6, f), 7, -8);
        if (ours != expected || read_back(ours) != seven_digits) {
            ++failures;
            ADD_FAILURE() << "single " << printf_text("%.9g", f) << ": " << ours << " / reference "
                          << expected;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(NumberCrossCheck, DoublesMatchTheReference) {
    std::mt19937_64 random(19700101);
    const long n = value_count();
    long failures = 0, fifteen_digit_cases = 0;
    for (long i = 0; i < n && failures < 20; ++i) {
        const double d = any_finite_double(random, i);
        const std::string ours = take(format_double(d));
        const std::string expected = reference_double(d);
        const bool nine = sixteenth_digit_is_9(d);
        fifteen_digit_cases += nine;
        std::string digits = e_text(nine ? 14 : 15, d);
        if (nine) digits.insert(digits.find('E'), "0");
        const double rounded = implied_value(d, digits, 16, -17);
        if (ours != expected || read_back(ours) != rounded) {
            ++failures;
            ADD_FAILURE() << "double " << printf_text("%.17g", d) << ": " << ours << " / reference "
                          << expected;
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(fifteen_digit_cases, n / 100) << "the sixteenth-digit-9 rule was exercised";
}

TEST_F(NumberCrossCheck, ValReadsDecimalTextsAsStrtold) {
    std::mt19937_64 random(31415926);
    const long n = value_count();
    long failures = 0;
    for (long i = 0; i < n && failures < 20; ++i) {
        // Mantissas of 1 to 25 digits with the point anywhere, exponents -40..40
        // (sometimes far beyond), signs on both.
        std::string text = random() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 25);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 3 != 0) {
            const int range = random() % 10 == 0 ? 9000 : 40;
            text += "E" + std::to_string(static_cast<int>(random() % (2 * range + 1)) - range);
        }
        const long double expected = std::strtold(text.c_str(), nullptr);
        const long double ours = text_to_number(temp_of(text));
        if (ours != expected && !(expected == 0 && ours == 0)) {
            ++failures;
            ADD_FAILURE() << text << ": " << static_cast<double>(ours);
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(NumberCrossCheck, ValReadsPrintTexts) {
    std::mt19937_64 random(27182818);
    const long n = value_count() / 5;
    for (long i = 0; i < n; ++i) {
        const double d = any_finite_double(random, i);
        const std::string text = take(format_double(d));
        std::string e_form = text;
        for (char& c : e_form)
            if (c == 'D') c = 'E';
        ASSERT_EQ(text_to_number(temp_of(text)), std::strtold(e_form.c_str(), nullptr)) << text;
    }
}

}  // namespace

namespace {

// PRINT USING of doubles takes the exact digits its own way; the extended
// route reads them from the C library's "%.255Lf" text. Both must give the
// same field texts (but for the exponent letter) wherever that text holds
// every digit of the value.
TEST_F(NumberCrossCheck, UsingDoublesMatchTheExtendedRoute) {
    const char* patterns[] = {
        "##.##",    "###,###.##", "#.####^^^^", "+.##^^^^^",
        "**$###.#", "#.#^^^^-",   ".##",        "#####################.#####################"};
    std::mt19937_64 random(31415926);
    const long n = value_count() / 20;
    long failures = 0;
    auto field_text = [](const char* pattern, auto value, auto format) {
        rt_string* t = variable_of(pattern);
        rt_string* o = variable_of("");
        format(t, 0, o, value);
        std::string text = text_of(o);
        string_free(t);
        string_free(o);
        return text;
    };
    for (long i = 0; i < n && failures < 20; ++i) {
        const double d = any_finite_double(random, i);
        if (!(std::fabs(d) >= 1e-30 && std::fabs(d) < 1e30) && d != 0) continue;
        for (const char* pattern : patterns) {
            const std::string ours = field_text(pattern, d, format_using_double);
            std::string expected =
                field_text(pattern, static_cast<long double>(d), format_using_extended);
            std::replace(expected.begin(), expected.end(), 'F', 'D');
            if (ours != expected) {
                ++failures;
                ADD_FAILURE() << pattern << " with " << printf_text("%.17g", d) << ": " << ours
                              << " / extended route " << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace

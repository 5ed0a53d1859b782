// number_format.cpp — speed of number formatting and VAL beside the plain C
// library.
//
// Single thread, string engine only. Each figure is a rate over at least one
// second; each runtime figure is followed by the C library's rate for the
// nearest plain route and their ratio (runtime / C library, above 1 = the
// runtime is faster). Prints one line per figure, "name: value unit".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_rate.h"

#include "runtime/core/strings/string_store.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// Prints with four significant digits and flushes at once, so each figure appears as soon as its
// rate is known, even if a later case never finishes.
void report(const char* name, double value, const char* unit) {
    std::printf("%s: %.4g %s\n", name, value, unit);
    std::fflush(stdout);
}

// Prints three lines: the runtime figure, the C library figure, then name_ratio as ours over
// c_library; for example 3e6 against 1.5e6 values/s prints a ratio of 2 x.
void compare(const char* name, const char* c_name, double ours, double c_library,
             const char* unit) {
    report(name, ours, unit);
    report(c_name, c_library, unit);
    report((std::string(name) + "_ratio").c_str(), ours / c_library, "x");
}

// Each timed call stores its result here; because the variable is volatile, every store must
// happen, so the compiler cannot drop the formatting work as unused.
volatile size_t sink;

}  // namespace

// The runtime refers to the compiled program's routine; this binary runs none.
void basic_runtime::main_routine() {}

int main() {
    init_string_storage();
    init_low_string_area();

    // Typical program values: short decimals, results of arithmetic, counters.
    std::mt19937_64 random(42);
    // n must stay a power of two: `at` wraps the running index with the mask n - 1 rather than a
    // division.
    constexpr size_t n = 4096;
    std::vector<double> doubles(n);
    std::vector<float> singles(n);
    std::vector<int32_t> integers(n);
    std::vector<std::string> texts(n);
    // A fixed seed of 42 gives the same values on every run, so figures from different runs are
    // comparable.
    for (size_t i = 0; i < n; ++i) {
        const double cents = static_cast<double>(random() % 2000000) / 100.0;
        // Cycles through four kinds of value: cents below 20000, cents over 7 (long fractions),
        // whole numbers below 100000, and a mantissa below 10^6 scaled by 2^-k with k from 0 to
        // 39.
        switch (i % 4) {
            case 0: doubles[i] = cents; break;
            case 1: doubles[i] = cents / 7.0; break;
            case 2: doubles[i] = static_cast<double>(random() % 100000); break;
            default:
                doubles[i] = std::ldexp(static_cast<double>(random() % 1000000),
                                        -static_cast<int>(random() % 40));
                break;
        }
        // About one value in four becomes negative, so sign handling is part of every figure.
        if (random() % 4 == 0) doubles[i] = -doubles[i];
        singles[i] = static_cast<float>(doubles[i]);
        // Spread evenly over -100000 to 100000.
        integers[i] = static_cast<int32_t>(random() % 200001) - 100000;
        char text[64];
        // Texts for VAL: an index with i % 3 == 1 gives an integer; i % 3 == 0 gives two decimals;
        // any other gives %.6g.
        if (i % 3 == 1)
            std::snprintf(text, sizeof text, "%d", integers[i]);
        else
            std::snprintf(text, sizeof text, i % 3 == 0 ? "%.2f" : "%.6g", doubles[i]);
        texts[i] = text;
    }
    // For example, i = 5000 gives 5000 & 4095 = 904.
    auto at = [](long i) { return static_cast<size_t>(i) & (n - 1); };
    char buffer[64];

    compare("print_single", "snprintf_g7_single", rate([&](long i) {
                // Each call frees the runtime's result string, so allocation and release are part
                // of the measured cost; snprintf only writes into the fixed buffer.
                rt_string* s = format_single(singles[at(i)]);
                sink = static_cast<size_t>(s->length);
                string_free(s);
            }),
            rate([&](long i) {
                sink = static_cast<size_t>(
                    std::snprintf(buffer, sizeof buffer, "%.7g", singles[at(i)]));
            }),
            "values/s");
    compare("print_double", "snprintf_g16_double", rate([&](long i) {
                rt_string* s = format_double(doubles[at(i)]);
                sink = static_cast<size_t>(s->length);
                string_free(s);
            }),
            rate([&](long i) {
                sink = static_cast<size_t>(
                    std::snprintf(buffer, sizeof buffer, "%.16g", doubles[at(i)]));
            }),
            "values/s");
    compare("print_integer", "snprintf_d_integer", rate([&](long i) {
                rt_string* s = format_i32(integers[at(i)]);
                sink = static_cast<size_t>(s->length);
                string_free(s);
            }),
            rate([&](long i) {
                // With "% d", a space stands before non-negative numbers where a minus sign would
                // otherwise go.
                sink = static_cast<size_t>(
                    std::snprintf(buffer, sizeof buffer, "% d", integers[at(i)]));
            }),
            "values/s");

    // The runtime strings are built once, before any timing, so the VAL figure covers only the
    // parsing and not the making of each string.
    std::vector<rt_string*> variables(n);
    for (size_t i = 0; i < n; ++i) {
        variables[i] = string_new(static_cast<int32_t>(texts[i].size()), 0);
        std::copy(texts[i].begin(), texts[i].end(), variables[i]->characters);
    }
    compare("val", "strtod", rate([&](long i) {
                sink = static_cast<size_t>(text_to_number(variables[at(i)]) != 0);
            }),
            rate([&](long i) {
                sink = static_cast<size_t>(std::strtod(texts[at(i)].c_str(), nullptr) != 0);
            }),
            "texts/s");

    // PRINT USING "###,###.##" against the nearest printf format.
    rt_string* pattern = string_from_text("###,###.##");
    // The pattern is set up once, outside the timed loop, and every call reuses it.
    pattern = string_assign(string_new(0, 0), pattern);
    compare("print_using", "snprintf_10_2f", rate([&](long i) {
                rt_string* output = string_new(0, 0);
                sink = static_cast<size_t>(format_using_double(pattern, 0, output, doubles[at(i)]));
                string_free(output);
            }),
            rate([&](long i) {
                sink = static_cast<size_t>(
                    std::snprintf(buffer, sizeof buffer, "%10.2f", doubles[at(i)]));
            }),
            "values/s");
    // Exits with 1 when any runtime call has left an error pending.
    return pending_error.load() == 0 ? 0 : 1;
}

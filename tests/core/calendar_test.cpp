// DATE$ and TIME$: fixed-width texts of the local calendar.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>
#include <string>

#include "runtime/frame/error_codes.h"
#include "runtime/runtime.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

// Reads the clock once and formats the local time with strftime; both formats used here give 10 or
// 8 characters, well inside the 32-byte buffer.
std::string local_text(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, format, &t);
    return text;
}

class DateTime : public ::testing::Test {
  protected:
    // pending_error is cleared around each test, so an error left by one test cannot turn the next
    // test's texts empty.
    void SetUp() override { pending_error = 0; }
    void TearDown() override { pending_error = 0; }
};

TEST_F(DateTime, TextsHaveTheirFormatAndTheLocalCalendarsValues) {
    const struct {
        const char* what;
        rt_string* (*read)();
        const char* pattern;
        const char* format;
    } cases[] = {
        {"DATE$", date_text, "(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4}", "%m-%d-%Y"},
        {"TIME$", time_text, "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]", "%H:%M:%S"},
    };
    for (const auto& c : cases) {
        // Reading the local text just before and just after the call brackets it: if the second or
        // the day turns over in between, the runtime's text must still equal one of the two.
        const std::string before = local_text(c.format);
        rt_string* s = c.read();
        const std::string after = local_text(c.format);
        const std::string text = text_of(s);
        EXPECT_TRUE(std::regex_match(text, std::regex(c.pattern))) << c.what << ": " << text;
        EXPECT_TRUE(text == before || text == after) << c.what << ": " << text;
        // Both functions hand back a temporary string, which the caller frees.
        EXPECT_EQ(s->temporary, 1) << c.what;
        string_free(s);
    }
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(DateTime, EmptyWhileAnErrorIsPending) {
    // With an error pending, both calls return an empty string that still has to be freed.
    pending_error = number(error_code::overflow);
    for (rt_string* s : {date_text(), time_text()}) {
        EXPECT_EQ(s->length, 0);
        string_free(s);
    }
}

}  // namespace

// number_test_support.h — a fresh string engine for number conversion tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/core/strings/string_store.h"
#include "runtime/runtime.h"
#include "support/string_fixture.h"
#include "support/string_text.h"

using namespace basic_runtime;

class NumberTest : public StringFixture {
  protected:
    // The text of a result string, which is then freed.
    static std::string take(rt_string* s) {
        EXPECT_EQ(s->temporary, 1);
        std::string text = text_of(s);
        string_free(s);
        return text;
    }
    // The pending error number, cleared.
    static uint32_t take_error() { return pending_error.exchange(0); }
};

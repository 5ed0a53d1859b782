// string_fixture.h — tests that start from a fresh string engine with no
// error pending.
#pragma once

#include <gtest/gtest.h>

#include "runtime/core/strings/string_store.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

class StringFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        pending_error = 0;
        init_string_storage();
        init_low_string_area();
    }
    void TearDown() override {
        pending_error = 0;
        event_flag = 0;
    }
};

// image_fixture.h — image tests start from the image state start-up leaves:
// an empty table with slots 0 and 1 reserved, the palettes and the 80 x 25
// text screen, with no error pending.
#pragma once

#include <gtest/gtest.h>

#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

class ImageFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_error();
        init_images();
    }
    void TearDown() override { clear_error(); }

    static void clear_error() {
        pending_error = 0;
        event_flag = 0;
    }
    // The pending error number, cleared for the next step.
    static uint32_t take_error() {
        const uint32_t number = pending_error.load();
        clear_error();
        return number;
    }

    static image_record& record(int32_t handle) { return *image_at(-handle); }
    static image_record& page(int32_t n) {
        return *image_at(image_table.page_table.at(static_cast<size_t>(n)));
    }
    static int32_t handle_of_page(int32_t n) {
        return -image_table.page_table.at(static_cast<size_t>(n));
    }

    static void screen(int32_t mode) { screen_mode(mode, 0, 0, 0, 0, 1); }
    static uint8_t& byte_at(image_record& r, int x, int y) {
        return r.pixels[static_cast<size_t>(y) * r.width + static_cast<size_t>(x)];
    }
    static uint32_t& pixel32_at(image_record& r, int x, int y) {
        return reinterpret_cast<uint32_t*>(
            r.pixels)[static_cast<size_t>(y) * r.width + static_cast<size_t>(x)];
    }
};

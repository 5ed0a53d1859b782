// A font loaded by its family name shows in the window: "Hello" printed at
// (100, 100) on the mode-12 screen is FreeType's monochrome rendering of it,
// in white on black, and nothing else is drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/freetype_reference.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using namespace freetype_reference;

TEST(LoadedFont, HelloInAFontFoundByItsFamilyName) {
#ifndef BASIC_RUNTIME_FREETYPE
    GTEST_SKIP() << "this build has no font back-end (BASIC_RUNTIME_FREETYPE is off)";
#endif
    if (!std::filesystem::exists(sans_file))
        GTEST_SKIP() << "the DejaVu fonts are not installed (fonts-dejavu-core)";
    const reference_text hello = reference_of(sans_file, 32, U"Hello", true);
    ASSERT_FALSE(hello.ink.empty());

    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/loaded_font");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    x.move_window(*window, 20, 20);
    ASSERT_TRUE(x.wait_for_size(*window, 640, 480, 30s));
    const auto expected = [&](int px, int py) -> uint32_t {
        const int gx = px - 100, gy = py - 100;
        if (gx < 0 || gy < 0 || gx >= hello.advance || gy >= hello.height) return 0;
        return hello.at(gx, gy) != 0 ? 0xFFFFFF : 0;
    };
    EXPECT_EQ(x.wait_for_picture(*window, expected, "loaded_font_failure.ppm"), 0)
        << "pixels differing from FreeType's rendering (-1: unreadable)";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

}  // namespace

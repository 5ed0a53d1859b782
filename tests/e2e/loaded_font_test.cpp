// A font loaded by its family name shows in the window: "Hello" printed at
// (100, 100) on the mode-12 screen is FreeType's monochrome rendering of it,
// in white on black, and nothing else is drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/freetype_reference.h"
#include "x_session.h"

namespace {

using namespace freetype_reference;

TEST(LoadedFont, HelloInAFontFoundByItsFamilyName) {
#ifndef BASIC_RUNTIME_FREETYPE
    GTEST_SKIP() << "this build has no font back-end (BASIC_RUNTIME_FREETYPE is off)";
#endif
    if (!std::filesystem::exists(sans_file))
        GTEST_SKIP() << "the DejaVu fonts are not installed (fonts-dejavu-core)";
    const reference_text hello = reference_of(sans_file, 32, U"Hello", true);
    ASSERT_FALSE(hello.ink.empty());

    const auto expected = [&](int px, int py) -> uint32_t {
        const int gx = px - 100, gy = py - 100;
        if (gx < 0 || gy < 0 || gx >= hello.advance || gy >= hello.height) return 0;
        return hello.at(gx, gy) != 0 ? 0xFFFFFF : 0;
    };
    expect_program_picture(TEST_PROGRAM_DIR "/loaded_font", expected, "loaded_font_failure.ppm");
}

}  // namespace

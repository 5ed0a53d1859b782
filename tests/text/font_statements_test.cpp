// Fonts: choosing a font for an image, font metrics, loading fonts from files
// (here a file that no back-end takes for a font) and releasing them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/api/images.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/api/text.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

// Each test gets a scratch file at a path built from the temp directory and the process id, so
// test processes running at the same time never share one; its bytes are plain text that the load
// tests feed to the back-end.
class Fonts : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        font_file_ = (std::filesystem::temp_directory_path() /
                      ("font_statements_test_" + std::to_string(::getpid()) + ".ttf"))
                         .string();
        // The unnamed ofstream is destroyed at the end of this statement, which closes and flushes
        // the file before any test opens it.
        std::ofstream(font_file_, std::ios::binary) << "not really a font";
    }
    void TearDown() override {
        std::remove(font_file_.c_str());
        // Resets the font tables after each test, because pretend_loaded writes entries straight
        // into them and the growth test enlarges them; without this, later tests would see those
        // handles as loaded.
        init_font_metrics();
        TextFixture::TearDown();
    }
    // Passes a null option pointer together with a count of 0, and any other option string with a
    // count of 1, so tests can call load_font with or without the options argument.
    int32_t load(int32_t size, const char* options) {
        return load_font(temp_of(font_file_), size, options ? temp_of(options) : nullptr,
                         options ? 1 : 0);
    }
    // Marks a handle as loaded, as a working back-end would.
    static void pretend_loaded(int32_t f, int32_t width, int32_t height, int32_t flags) {
        // The handle is used directly as the table index, so it must lie inside the current table
        // size; the tests only use handles 32 to 48, which fit without growth.
        const auto i = static_cast<size_t>(f);
        // 1000 + f gives every pretended handle a distinct non-zero back-end value; the growth
        // test reads a zero entry as a free slot.
        font_metrics.font_backend_table[i] = 1000 + f;
        font_metrics.font_width_table[i] = width;
        font_metrics.font_height_table[i] = height;
        font_metrics.font_flags_table[i] = flags;
    }
    std::string font_file_;
};

TEST_F(Fonts, LoadingAnExistingFileFailsInTheBackEndWithMinusOne) {
    // -1 with no error is the back-end refusing the file, unlike the refusals below, which answer
    // 0 and raise an error.
    EXPECT_EQ(load(16, "BOLD,ITALIC"), -1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(load(16, nullptr), -1);
    EXPECT_EQ(take_error(), 0u);
    // The failed loads leave handle 32 unoccupied.
    EXPECT_FALSE(is_loaded_font(32));
}

// Accepted option strings reach the back-end and fail there with -1 and no error: empty, lower
// case, spaces around words, or all six words at once. Duplicates, empty items, a trailing comma,
// a lone separator, an unknown word or two words joined by a space answer 0 with error number 5.
TEST_F(Fonts, OptionWords) {
    const struct {
        const char* options;
        int32_t result;
        uint32_t error;
    } cases[] = {
        {"", -1, 0},
        {"bold", -1, 0},
        {" Monospace , unicode ", -1, 0},
        {"UNDERLINE,DONTBLEND,BOLD,ITALIC,MONOSPACE,UNICODE", -1, 0},
        {"BOLD,bold", 0, 5},
        {"BOLD,,ITALIC", 0, 5},
        {"BOLD,", 0, 5},
        {",", 0, 5},
        {" ", 0, 5},
        {"HEAVY", 0, 5},
        {"BOLD ITALIC", 0, 5},
    };
    for (const auto& c : cases) {
        // The option text is printed in quotes so a failing case with leading or trailing spaces
        // can be told apart.
        EXPECT_EQ(load(16, c.options), c.result) << '"' << c.options << '"';
        EXPECT_EQ(take_error(), c.error) << '"' << c.options << '"';
    }
}

TEST_F(Fonts, SizeLimits) {
    // A size of 0 or less is refused with illegal_function_call, whether or not options are given.
    EXPECT_EQ(load(0, nullptr), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(load(-4, "BOLD"), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    // Large sizes such as 2048 and 3000 are not refused by the size check; they reach the
    // back-end, which fails with -1 and no error.
    EXPECT_EQ(load(3000, nullptr), -1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(load(3000, "BOLD,BOLD"), -1);  // the size is checked before the options
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(load(2048, nullptr), -1);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Fonts, MissingOrUnnamedFileGivesMinusOne) {
    // A missing directory and an empty name both give -1; the single take_error afterwards shows
    // that neither call raised an error.
    EXPECT_EQ(load_font(temp_of("/nonexistent/dir/none.ttf"), 16, nullptr, 0), -1);
    EXPECT_EQ(load_font(temp_of(""), 16, nullptr, 0), -1);
    EXPECT_EQ(take_error(), 0u);
}

// A directory or a FIFO of that name is no font file: the answer comes at
// once, without waiting for a writer or allocating the directory's "size".
TEST_F(Fonts, DirectoriesAndFifosAreNoFontFiles) {
    // Both names extend the fixture's per-process file name, so they are unique per test process
    // too.
    const std::string folder = font_file_ + ".d", fifo = font_file_ + ".fifo";
    std::filesystem::create_directory(folder);
    // ASSERT stops the test if the FIFO cannot be made, instead of testing a path that does not
    // exist.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {folder, fifo}) {
        EXPECT_EQ(load_font(temp_of(name), 16, nullptr, 0), -1) << name;
        EXPECT_EQ(take_error(), 0u);
    }
    // Both are removed here only; if the ASSERT above fails, the directory is left behind.
    std::filesystem::remove(folder);
    std::filesystem::remove(fifo);
}

TEST_F(Fonts, PendingErrorAnswersZero) {
    pending_error = number(error_code::illegal_function_call);
    // With an error already pending, load answers 0 as refused calls do, even for options that
    // would otherwise be valid.
    EXPECT_EQ(load(16, "BOLD"), 0);
}

TEST_F(Fonts, FullTablesGrowByOneAndStayGrown) {
    // Filling handles 32 to 48 leaves no free entry in the 49-entry tables.
    for (int32_t f = 32; f <= 48; ++f) pretend_loaded(f, 0, 16, 0);
    // The load grows all four tables by one entry before the back-end fails, and the growth is not
    // undone on that failure.
    EXPECT_EQ(load(16, nullptr), -1);
    EXPECT_EQ(font_metrics.font_backend_table.size(), 50u);
    EXPECT_EQ(font_metrics.font_width_table.size(), 50u);
    EXPECT_EQ(font_metrics.font_height_table.size(), 50u);
    EXPECT_EQ(font_metrics.font_flags_table.size(), 50u);
    // The new slot 49 is left empty (back-end value 0), so the next load finds it free.
    EXPECT_EQ(font_metrics.font_backend_table[49], 0);
    EXPECT_EQ(load(16, nullptr), -1);  // handle 49 is free: no further growth
    EXPECT_EQ(font_metrics.font_backend_table.size(), 50u);
}

TEST_F(Fonts, FontOnTheMode12Page) {
    image_record& r = screen(12);
    r.cursor_row = 5;
    r.cursor_col = 7;
    // Handle 0 with flags 0 addresses the current destination, here the mode 12 page; the new font
    // resets the text window and homes the cursor to row 1, column 1.
    set_font(14, 0, 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(r.font, 14);
    EXPECT_EQ(r.text_top, 1);
    EXPECT_EQ(r.text_bottom, 33);  // 480 / 14 = 34 rows
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.cursor_col, 1);
}

TEST_F(Fonts, DoubleWidthFontOnAGraphicsImage) {
    // new_image returns a handle that image_at takes negated, as in the other image tests here.
    const int32_t image = new_image(100, 50, 13, 1);
    // set_font accepts font 9 for an image handle given with flags 1, although font_width_of and
    // font_height_of refuse 9 as an argument below.
    set_font(9, image, 1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_at(-image)->font, 9);
    EXPECT_EQ(image_at(-image)->text_bottom, 5);  // 50 / 8 = 6 rows
}

TEST_F(Fonts, TextImageThatIsNotAPageGetsTheFontAndAFreshView) {
    // Mode 0 makes a text image that is not a screen page; setting its font resets its cursor to
    // row 1 and its window bottom to 9.
    const int32_t image = new_image(40, 10, 0, 1);
    image_at(-image)->cursor_row = 4;
    set_font(8, image, 1);
    EXPECT_EQ(image_at(-image)->font, 8);
    EXPECT_EQ(image_at(-image)->cursor_row, 1);
    EXPECT_EQ(image_at(-image)->text_bottom, 9);
}

TEST_F(Fonts, TextScreenPagesShareTheFontAndKeepTheirCursors) {
    // page_image(1) creates a second text page, so the change has to reach both pages in
    // page_table.
    page_image(1);
    image_record& page0 = *image_at(image_table.page_table[0]);
    page0.cursor_row = 3;
    page0.cursor_col = 9;
    page0.text_bottom = 20;
    // The cache flag is set beforehand so the test can show that set_font clears it. The lock
    // check shows set_font leaves the display lock free when it returns.
    display_handshake.frame_cache_valid = 1;
    set_font(14, 0, 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(page0.font, 14);
    EXPECT_EQ(image_at(image_table.page_table[1])->font, 14);
    EXPECT_EQ(page0.cursor_row, 3);
    EXPECT_EQ(page0.cursor_col, 9);
    EXPECT_EQ(page0.text_bottom, 20);
    EXPECT_EQ(display_handshake.frame_cache_valid.load(), 0);
    EXPECT_EQ(display_handshake.lock.load(), display_lock_state::free);
}

TEST_F(Fonts, SetFontRefusals) {
    // Mode 12's page starts with font 16, which is checked at the end as unchanged.
    screen(12);
    const struct {
        int32_t font, handle, flags;
        uint32_t error;
    } cases[] = {
        {20, 0, 0, 258},
        {0, 0, 0, 258},
        {32, 0, 0, 258},     // not a font
        {16, -200, 1, 258},  // not an image
    };
    // Each refusal raises error number 258, and none of them changes the destination's font.
    for (const auto& c : cases) {
        set_font(c.font, c.handle, c.flags);
        EXPECT_EQ(take_error(), c.error) << c.font << " " << c.handle;
    }
    EXPECT_EQ(image_table.destination_image->font, 16);
}

TEST_F(Fonts, TextImagesTakeOnlyMonospaceFonts) {
    // Handle 32 looks proportional (width 0, no flags), while 33 is 10 pixels wide and carries
    // font_flag_monospace.
    pretend_loaded(32, 0, 20, 0);
    pretend_loaded(33, 10, 20, font_flag_monospace);
    set_font(32, 0, 0);  // the start-up text screen
    // The text screen refuses the proportional font with illegal_function_call and keeps its old
    // font; the monospace one is accepted.
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    set_font(33, 0, 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_table.destination_image->font, 33);
}

TEST_F(Fonts, WidthAndHeight) {
    // Mode 12 makes font 16 the destination font, so the given = 0 row expects 8 by 16.
    screen(12);
    const struct {
        int32_t font, given, width, height;
        uint32_t error;
    } cases[] = {
        {0, 0, 8, 16, 0},  // the destination's font
        {8, 1, 8, 8, 0},    {14, 1, 8, 14, 0},  {16, 1, 8, 16, 0},  {9, 1, 0, 0, 258},
        {15, 1, 0, 0, 258}, {17, 1, 0, 0, 258}, {32, 1, 0, 0, 258}, {-1, 1, 0, 0, 258},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font_width_of(c.font, c.given), c.width) << c.font;
        // The error is taken after each call separately, so width and height must each raise it on
        // their own.
        EXPECT_EQ(take_error(), c.error) << c.font;
        EXPECT_EQ(font_height_of(c.font, c.given), c.height) << c.font;
        EXPECT_EQ(take_error(), c.error) << c.font;
    }
    pretend_loaded(32, 0, 24, 0);
    // A loaded font whose width entry is 0 reports width 0 but still reports its height.
    EXPECT_EQ(font_width_of(32, 1), 0);  // proportional
    EXPECT_EQ(font_height_of(32, 1), 24);
}

TEST_F(Fonts, DestinationFontOfATextScreenIsItsDoubleWidthForm) {
    // After text_width(0, 40, 25, 3) the destination's font reports 16 by 16 rather than 8 by 16.
    text_width(0, 40, 25, 3);
    EXPECT_EQ(font_width_of(0, 0), 16);
    EXPECT_EQ(font_height_of(0, 0), 16);
}

TEST_F(Fonts, FreeingFonts) {
    // An unloaded handle and a built-in font number both give invalid_handle when freed.
    free_font(32);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
    free_font(16);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));

    pretend_loaded(32, 0, 16, 0);
    const int32_t image = new_image(64, 64, 13, 1);
    set_font(32, image, 1);
    // While an image still uses handle 32, freeing it is refused with illegal_function_call and
    // the handle stays loaded.
    free_font(32);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));  // still in use
    EXPECT_TRUE(is_loaded_font(32));

    // Once the image is freed, the font can be freed; a second free of the same handle gives
    // invalid_handle again.
    free_image(image, 1);
    free_font(32);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_FALSE(is_loaded_font(32));
    free_font(32);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
}

}  // namespace

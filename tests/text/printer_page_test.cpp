// LPRINT on the printer page, LPOS, the printer's line width, the page end,
// and the flush 10 seconds after the last output.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/api/images.h"
#include "runtime/api/program.h"
#include "runtime/api/text.h"
#include "runtime/api/timing.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/text/glyph_tables.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

class PrinterPageTest : public TextFixture {
  protected:
    // printer_page holds the page's handle; image_at takes the negated handle, the same form used
    // for new_image handles below.
    static image_record& page() { return *image_at(-printer.printer_page); }
    static void lprint(const std::string& text, bool new_line = false) {
        // new_line true passes 1, which ends the output with a new line.
        printer_print(temp_of(text), new_line ? 1 : 0);
    }
    // Pixel rows of a text row of the page are all paper.
    static bool row_is_paper(int32_t row) {
        // Text row n covers pixel rows 16(n-1) to 16n-1 across all 640 pixels; 15 is the paper
        // colour the page is created with.
        image_record& r = page();
        for (int32_t y = (row - 1) * 16; y < row * 16; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (byte_at(r, x, y) != 15) return false;
        return true;
    }
    static bool glyph_at(int32_t row, int32_t col, uint8_t c) {
        // Each glyph pixel set in glyph_8x16 (128 bytes per character, 8 per pixel row) must be
        // ink 0; every other pixel must be paper 15.
        image_record& r = page();
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (byte_at(r, (col - 1) * 8 + x, (row - 1) * 16 + y) !=
                    (glyph_8x16[c * 128 + y * 8 + x] ? 0 : 15))
                    return false;
        return true;
    }
};

// The page is created only by the first LPRINT. It is 640 x 960 in mode 13 with font 16, so 960 /
// 16 = 60 text rows, with black ink on colour 15 paper.
TEST_F(PrinterPageTest, FirstOutputCreatesThePage) {
    EXPECT_EQ(printer.printer_page, 0);
    const int32_t screen_slot = image_table.destination_slot;
    lprint("HI", true);
    ASSERT_NE(printer.printer_page, 0);
    const image_record& r = page();
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 960);
    EXPECT_EQ(r.mode, 13);
    EXPECT_EQ(r.font, 16);
    EXPECT_EQ(r.foreground, 0);
    EXPECT_EQ(r.background, 15u);
    EXPECT_EQ(r.text_top, 1);
    EXPECT_EQ(r.text_bottom, 60);
    EXPECT_EQ(r.cursor_row, 2);
    EXPECT_EQ(r.cursor_col, 1);
    EXPECT_TRUE(glyph_at(1, 1, 'H'));
    EXPECT_TRUE(glyph_at(1, 2, 'I'));
    EXPECT_TRUE(row_is_paper(2));
    EXPECT_TRUE(row_is_paper(60));
    // Printing to the page leaves the program's destination slot on the screen.
    EXPECT_EQ(image_table.destination_slot, screen_slot);
    EXPECT_EQ(printer.printer_active.load(), 0);
    // printer_unflushed 1 marks output drawn but not yet flushed.
    EXPECT_EQ(printer.printer_unflushed.load(), 1);
    EXPECT_EQ(char_at(1, 1), ' ');  // nothing on the screen
}

// The page lives until the process ends: a restart of the program, or FREE
// with its handle, must not hand its slot to another image.
TEST_F(PrinterPageTest, PageOutlivesRestartAndFree) {
    // The handle is kept across restart_program. FREE of it then fails with Illegal function call,
    // and a new 8 x 8 image gets a different handle.
    lprint("A");
    const int32_t handle = printer.printer_page;
    restart_program();
    free_image(handle, 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    const int32_t other = new_image(8, 8, 13, 1);
    ASSERT_NE(other, 0);
    EXPECT_NE(other, handle);
    // Filling the other image with 4 and checking it after more printing shows that the page never
    // draws into that image's pixels.
    std::memset(image_at(-other)->pixels, 4, 64);
    lprint("B", true);
    EXPECT_EQ(printer.printer_page, handle);
    EXPECT_TRUE(page().in_use);
    // "B" continues on row 1 at column 2, so the printer's column survived the restart as well.
    EXPECT_TRUE(glyph_at(1, 1, 'A'));
    EXPECT_TRUE(glyph_at(1, 2, 'B'));
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(image_at(-other)->pixels[i], 4) << i;
}

TEST_F(PrinterPageTest, PrinterColumnAndLpos) {
    // After "HELLO" and a new line LPOS is 1, and after "AB" it is 3. Arguments 0 and 3 are
    // accepted; 4 and -1 return 0 with Illegal function call.
    lprint("HELLO", true);
    EXPECT_EQ(printer_pos(0), 1);
    lprint("AB");
    EXPECT_EQ(printer_pos(3), 3);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(printer_pos(4), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(printer_pos(-1), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    // A bare carriage return brings the printer column back to 1.
    lprint("\r");
    EXPECT_EQ(printer_pos(0), 1);
}

TEST_F(PrinterPageTest, PrinterWidthEndsTheLine) {
    // With width 10, J is the tenth character at column 10 and K starts row 2. printer_column 3
    // matches the page cursor after "KL".
    printer_width = 10;
    lprint("ABCDEFGHIJKL");
    EXPECT_TRUE(glyph_at(1, 10, 'J'));
    EXPECT_TRUE(glyph_at(2, 1, 'K'));
    EXPECT_TRUE(glyph_at(2, 2, 'L'));
    EXPECT_EQ(printer.printer_column, 3);
    EXPECT_EQ(page().cursor_row, 2);
    EXPECT_EQ(page().cursor_col, 3);
}

TEST_F(PrinterPageTest, PageEndFlushesAndClears) {
    // 59 lines ending in a new line leave the cursor on row 60, the page's last row, where "M"
    // still fits.
    for (int32_t line = 1; line <= 59; ++line) lprint("L", true);
    EXPECT_EQ(page().cursor_row, 60);
    lprint("M");
    EXPECT_EQ(printer.printer_unflushed.load(), 1);
    lprint("", true);  // past row 60: flush, clear
    EXPECT_EQ(printer.printer_unflushed.load(), 0);
    EXPECT_EQ(page().cursor_row, 1);
    EXPECT_EQ(page().cursor_col, 1);
    for (int32_t row = 1; row <= 60; ++row) ASSERT_TRUE(row_is_paper(row)) << row;
    lprint("N");
    EXPECT_TRUE(glyph_at(1, 1, 'N'));
}

TEST_F(PrinterPageTest, FormFeedClearsThePage) {
    lprint("AB");
    // A form feed flushes and clears at once, without waiting for a page end.
    lprint("\f");
    EXPECT_EQ(printer.printer_unflushed.load(), 0);  // flushed by the form feed
    EXPECT_EQ(printer.printer_column, 1);
    EXPECT_TRUE(row_is_paper(1));
    EXPECT_EQ(page().cursor_row, 1);
}

TEST_F(PrinterPageTest, FlushCheckTenSecondsAfterTheLastOutput) {
    // The check is due 10 seconds after the last output. now is read after that output, so now +
    // 9000 is not yet due and the page keeps its text.
    lprint("X");
    lprint("Y", true);
    const int64_t now = clock_ms();
    printer_flush_check_at(now + 9000);
    EXPECT_EQ(printer.printer_unflushed.load(), 1);
    EXPECT_TRUE(glyph_at(1, 1, 'X'));

    // While printer output is running the check does nothing, even when it is due.
    printer.printer_active = 1;  // printer output running: the check stays out
    printer_flush_check_at(now + 10000);
    EXPECT_EQ(printer.printer_unflushed.load(), 1);
    printer.printer_active = 0;

    // A due check flushes, clears the page to paper and leaves printer_busy at 0.
    printer_flush_check_at(now + 10000);
    EXPECT_EQ(printer.printer_unflushed.load(), 0);
    EXPECT_EQ(printer.printer_busy.load(), 0);
    for (int32_t row = 1; row <= 60; ++row) ASSERT_TRUE(row_is_paper(row)) << row;

    // The next output starts at the top of the cleared page.
    lprint("Z");
    EXPECT_TRUE(glyph_at(1, 1, 'Z'));
    EXPECT_TRUE(row_is_paper(2));
}

TEST_F(PrinterPageTest, ShutdownFlushOnlyWithUnflushedOutput) {
    // With nothing printed the shutdown flush has no effect. After "Q" it flushes and clears
    // printer_unflushed.
    printer_shutdown_flush();
    EXPECT_EQ(printer.printer_unflushed.load(), 0);
    lprint("Q");
    printer_shutdown_flush();
    EXPECT_EQ(printer.printer_unflushed.load(), 0);
}

}  // namespace

namespace {

// The housekeeping thread's check running against printer output: the two
// never work on the page at once, and neither waits for ever.
TEST_F(PrinterPageTest, FlushCheckAndPrinterOutputExcludeEachOther) {
    // The housekeeping thread passes a time 20 seconds ahead, so every check is due while the main
    // thread prints. 300 lines run past the 60-row page several times and force page ends during
    // the checks.
    lprint("start", true);
    std::atomic<bool> done{false};
    std::thread housekeeping([&done] {
        while (!done.load()) printer_flush_check_at(clock_ms() + 20000);  // always due
    });
    for (int32_t i = 0; i < 300; ++i) lprint("line of printer output", true);
    done = true;
    housekeeping.join();
    // After the join both flags are back at 0 and the cursor is within rows 1 to 60. The test ends
    // at all only if neither side waited for ever.
    EXPECT_EQ(printer.printer_active.load(), 0);
    EXPECT_EQ(printer.printer_busy.load(), 0);
    EXPECT_GE(page().cursor_row, 1);
    EXPECT_LE(page().cursor_row, 60);
}

}  // namespace

// The screen-mode statement: layouts, active and visual pages, errors and
// the display handshake.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "image_fixture.h"
#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/api/screen.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"

using namespace basic_runtime;

namespace {

// Fixture for SCREEN tests. In the calls in this file, bit 1 of `passed` carries the mode, bit 4
// the active page and bit 8 the visual page.
class ScreenMode : public ImageFixture {
  protected:
    // Mode 0 is ignored here because bit 1 is not passed, so only the page numbers whose bits are
    // set take effect.
    static void pages(int32_t active, int32_t visual, int32_t passed) {
        screen_mode(0, 0, active, visual, 0, passed);
    }
};

// At start-up there are 8 text pages of 80 x 25, placed in text_memory at steps of 4096 bytes and
// not owning their pixels. The memory is filled with space/attribute pairs (0x20, 0x07) all the
// way to byte 65535, past the 32768 bytes the eight pages use.
TEST_F(ScreenMode, StartUpTextScreen) {
    ASSERT_EQ(image_table.page_table.size(), 8u);
    for (int n = 0; n < 8; ++n) {
        const image_record& p = page(n);
        SCOPED_TRACE(n);
        EXPECT_TRUE(p.is_text);
        EXPECT_EQ(p.width, 80);
        EXPECT_EQ(p.height, 25);
        EXPECT_EQ(p.font, 16);
        EXPECT_EQ(p.text_bottom, 24);
        EXPECT_EQ(p.foreground, 7);
        // 80 x 25 pages take 4096 bytes each inside emulated_screen.text_memory.
        EXPECT_EQ(p.pixels, emulated_screen.text_memory + n * 4096);
        EXPECT_FALSE(p.ownership_flags & owns_pixels);
        EXPECT_TRUE(p.ownership_flags & is_screen_page);
    }
    EXPECT_EQ(emulated_screen.text_memory[0], 0x20);
    EXPECT_EQ(emulated_screen.text_memory[1], 0x07);
    EXPECT_EQ(emulated_screen.text_memory[65535], 0x07);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[0]);
    EXPECT_EQ(image_table.source_slot, image_table.page_table[0]);
    EXPECT_EQ(image_table.display_slot, image_table.page_table[0]);
    EXPECT_EQ(emulated_screen.startup_screen, 1);
}

// Mode 12 keeps a single page. Its first 16 palette entries come from the VGA table and the rest
// are zero. The graphics cursor starts at the centre (320, 240), the view covers the whole page,
// and the start-up flag is cleared.
TEST_F(ScreenMode, Mode12PageZero) {
    screen(12);
    ASSERT_EQ(image_table.page_table.size(), 1u);
    const image_record& p = page(0);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.mode, 12);
    EXPECT_EQ(p.bits_per_pixel, 4);
    EXPECT_EQ(p.colour_mask, 15u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.palette[i], default_palettes.vga_palette_256[i]) << i;
    for (int i = 16; i < 256; ++i) EXPECT_EQ(p.palette[i], 0u) << i;
    EXPECT_EQ(p.palette[1], 0xFF0000AAu);
    EXPECT_EQ(p.foreground, 15);
    EXPECT_EQ(p.background, 0u);
    EXPECT_EQ(p.font, 16);
    EXPECT_EQ(p.text_top, 1);
    EXPECT_EQ(p.text_bottom, 29);
    EXPECT_EQ(p.cursor_row, 1);
    EXPECT_EQ(p.cursor_col, 1);
    EXPECT_EQ(p.gfx.gfx_x, 320.0f);
    EXPECT_EQ(p.gfx.gfx_y, 240.0f);
    EXPECT_EQ(p.gfx.view_x1, 0);
    EXPECT_EQ(p.gfx.view_y1, 0);
    EXPECT_EQ(p.gfx.view_x2, 639);
    EXPECT_EQ(p.gfx.view_y2, 479);
    EXPECT_EQ(p.gfx.coord_mode, 0);
    EXPECT_TRUE(p.ownership_flags & is_screen_page);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[0]);
    EXPECT_EQ(image_table.source_slot, image_table.page_table[0]);
    EXPECT_EQ(image_table.display_slot, image_table.page_table[0]);
    EXPECT_EQ(emulated_screen.startup_screen, 0);
    EXPECT_EQ(emulated_screen.last_active_page, 0);
}

TEST_F(ScreenMode, PageSizesFontsAndDepthByMode) {
    const struct {
        int32_t mode, width, height, bits, font;
    } cases[] = {{1, 320, 200, 2, 8},   {2, 640, 200, 1, 8},   {7, 320, 200, 4, 8},
                 {8, 640, 200, 4, 8},   {9, 640, 350, 4, 14},  {10, 640, 350, 2, 14},
                 {11, 640, 480, 1, 16}, {12, 640, 480, 4, 16}, {13, 320, 200, 8, 8}};
    for (const auto& c : cases) {
        screen(c.mode);
        const image_record& p = page(0);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.bits_per_pixel, c.bits);
        EXPECT_EQ(p.font, c.font);
    }
}

// Mode 13 draws straight into vga_memory without owning it, and entering the mode clears that
// memory.
TEST_F(ScreenMode, Mode13LivesInVgaMemory) {
    emulated_screen.vga_memory[100] = 7;
    screen(13);
    EXPECT_EQ(page(0).pixels, emulated_screen.vga_memory);
    EXPECT_FALSE(page(0).ownership_flags & owns_pixels);
    EXPECT_EQ(emulated_screen.vga_memory[100], 0) << "cleared";
    EXPECT_EQ(page(0).palette[255], default_palettes.vga_palette_256[255]);
}

// Entering the current mode again keeps the same page slot and leaves its pixels unchanged.
TEST_F(ScreenMode, SameModeTwiceChangesNothing) {
    screen(12);
    const int32_t slot = image_table.page_table[0];
    byte_at(page(0), 10, 10) = 4;
    screen(12);
    EXPECT_EQ(image_table.page_table[0], slot);
    EXPECT_EQ(byte_at(page(0), 10, 10), 4);
}

// A mode change drops every page, including page 3 created here, and puts the destination back on
// the new page 0. The user image stays in use.
TEST_F(ScreenMode, ModeChangeReplacesAllPagesButKeepsUserImages) {
    screen(12);
    const int32_t user = new_image(8, 8, 12, 1);
    page_image(3);
    set_destination(user);
    screen(9);
    EXPECT_EQ(image_table.page_table.size(), 1u);
    EXPECT_EQ(page(0).mode, 9);
    EXPECT_TRUE(record(user).in_use);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[0]);
}

// The start-up flag stays 1 only for a plain SCREEN 0; passing an active page (bit 4) with it, or
// choosing another mode, clears the flag.
TEST_F(ScreenMode, StartUpFlagSurvivesOnlyAPlainScreenZero) {
    screen(0);
    EXPECT_EQ(emulated_screen.startup_screen, 1);
    screen_mode(0, 0, 0, 0, 0, 1 | 4);
    EXPECT_EQ(emulated_screen.startup_screen, 0);
    emulated_screen.startup_screen = 1;
    screen(12);
    EXPECT_EQ(emulated_screen.startup_screen, 0);
}

// Every refused call must leave the mode-12 layout exactly as it was, still one page in the same
// slot.
TEST_F(ScreenMode, Refusals) {
    screen(12);
    const int32_t slot = image_table.page_table[0];
    const struct {
        int32_t mode, active, visual, passed;
        uint32_t error;
    } cases[] = {
        {3, 0, 0, 1, 5},
        {4, 0, 0, 1, 5},
        {5, 0, 0, 1, 5},
        {6, 0, 0, 1, 5},
        {14, 0, 0, 1, 5},
        {32, 0, 0, 1, 5},
        {12, -1, 0, 1 | 4, 5},
        {12, 0, -2, 1 | 8, 5},
        {0, -1, 0, 4, 5},
        {-1, 0, 0, 1, 258},
        {-3000, 0, 0, 1, 258},
        // Page numbers no screen can have, refused before the page table grows.
        {0, 4096, 0, 4, 5},
        {0, 0, 4096, 8, 5},
        {0, 2000000000, 0, 4, 5},
        {0, INT32_MAX, INT32_MAX, 4 | 8, 5},
    };
    for (const auto& c : cases) {
        screen_mode(c.mode, 0, c.active, c.visual, 0, c.passed);
        EXPECT_EQ(take_error(), c.error) << c.mode << " " << c.active << " " << c.visual;
        EXPECT_EQ(image_table.page_table[0], slot);
        EXPECT_EQ(page(0).mode, 12);
        EXPECT_EQ(image_table.page_table.size(), 1u);
    }
    // Page 4095 is accepted, and the page table grows to 4096 entries to hold it.
    screen_mode(0, 0, 4095, 4095, 0, 4 | 8);  // the last page number is a page
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_table.page_table.size(), 4096u);
    // An error raised before the call makes it do nothing.
    raise_error(error_code::file_not_found);
    screen(1);
    EXPECT_EQ(take_error(), number(error_code::file_not_found));
    EXPECT_EQ(page(0).mode, 12);
}

// A freed handle passed as the mode raises invalid handle, and the start-up text screen stays in
// place.
TEST_F(ScreenMode, FreedImageAsModeIsAnInvalidHandle) {
    const int32_t h = new_image(8, 8, 32, 1);
    free_image(h, 1);
    screen(h);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
    EXPECT_TRUE(page(0).is_text);
}

// The page table and display slot hold -h, the slot of handle h. While the image serves as the
// screen it cannot be freed. After a mode change it loses the screen-page flag but stays in use,
// and freeing it then succeeds.
TEST_F(ScreenMode, UserImageAsTheScreen) {
    const int32_t h = new_image(100, 50, 32, 1);
    screen(h);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_table.page_table[0], -h);
    EXPECT_EQ(emulated_screen.screen_from_image, 1);
    EXPECT_TRUE(record(h).ownership_flags & is_screen_page);
    EXPECT_EQ(image_table.display_slot, -h);
    free_image(h, 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
        << "a screen page cannot be freed";

    screen(12);
    EXPECT_TRUE(record(h).in_use) << "the user image outlives its time as the screen";
    EXPECT_FALSE(record(h).ownership_flags & is_screen_page);
    EXPECT_EQ(emulated_screen.screen_from_image, 0);
    free_image(h, 1);
    EXPECT_EQ(take_error(), 0u);
}

// Page 1 of the text layout is refused as the new screen, and that page keeps its 80-column width.
TEST_F(ScreenMode, AnotherScreenPageCannotBecomePageZero) {
    // Page 1 would be released with the old layout it belongs to.
    screen(handle_of_page(1));
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(page(1).width, 80);
}

// Changing only the visual page moves the display slot and leaves destination and source on page
// 0, though page 0's colours return to 15 on 0. Both pages point at the same palette storage.
TEST_F(ScreenMode, VisualPageOnly) {
    screen(12);
    image_table.destination_image->foreground = 3;
    image_table.destination_image->background = 2;
    const int32_t page0 = image_table.page_table[0];
    pages(0, 1, 8);
    ASSERT_GE(image_table.page_table.size(), 2u);
    EXPECT_EQ(image_table.display_slot, image_table.page_table[1]);
    EXPECT_EQ(image_table.destination_slot, page0);
    EXPECT_EQ(image_table.source_slot, page0);
    EXPECT_EQ(page(0).foreground, 15);
    EXPECT_EQ(page(0).background, 0u);
    EXPECT_EQ(page(1).palette, page(0).palette);
}

// The newly active page takes over the whole graphics state of the page that was active before.
// Switching back copies page 1's state, including view_x1 = 5, into page 0.
TEST_F(ScreenMode, ActivePageTakesThePreviousPagesGraphicsState) {
    screen(12);
    graphics_state& g0 = page(0).gfx;
    g0.view_x1 = 100;
    g0.view_y1 = 110;
    g0.view_x2 = 500;
    g0.view_y2 = 450;
    g0.view_origin_x = 100;
    g0.coord_mode = 2;
    g0.scale_x = 2.5f;
    g0.world_x2 = 7.0f;
    g0.gfx_x = 12.5f;
    g0.draw_angle = 90.0;
    pages(1, 0, 4 | 8);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[1]);
    EXPECT_EQ(image_table.source_slot, image_table.page_table[1]);
    EXPECT_EQ(image_table.display_slot, image_table.page_table[0]);
    EXPECT_EQ(emulated_screen.last_active_page, 1);
    const graphics_state& g1 = page(1).gfx;
    EXPECT_EQ(g1.view_x1, 100);
    EXPECT_EQ(g1.view_y2, 450);
    EXPECT_EQ(g1.view_origin_x, 100);
    EXPECT_EQ(g1.coord_mode, 2);
    EXPECT_EQ(g1.scale_x, 2.5f);
    EXPECT_EQ(g1.world_x2, 7.0f);
    EXPECT_EQ(g1.gfx_x, 12.5f);
    EXPECT_EQ(g1.draw_angle, 90.0);

    // Back to page 0, which now receives page 1's state.
    page(1).gfx.view_x1 = 5;
    pages(0, 0, 4 | 8);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[0]);
    EXPECT_EQ(page(0).gfx.view_x1, 5);
    EXPECT_EQ(emulated_screen.last_active_page, 0);
}

// After text_width has discarded page 1, which was the last active page, switching to page 2 does
// not create page 1 again; its table entry stays 0.
TEST_F(ScreenMode, ADiscardedLastActivePageIsNotRecreated) {
    screen(12);
    pages(1, 1, 4 | 8);
    text_width(0, 80, 60, 3);  // a new font discards every page but 0
    ASSERT_EQ(image_table.page_table[1], 0);
    pages(2, 2, 4 | 8);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[2]);
    EXPECT_EQ(image_table.page_table[1], 0);
    EXPECT_EQ(emulated_screen.last_active_page, 2);
}

// Passing an active page without a visual page also makes that page the displayed one.
TEST_F(ScreenMode, ActivePageAloneAlsoShowsIt) {
    screen(12);
    pages(2, 0, 4);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[2]);
    EXPECT_EQ(image_table.display_slot, image_table.page_table[2]);
}

// Activating page 1 resets its foreground to 15 and its text view to rows 1-29. Cursor row 40 lies
// beyond the 30 rows, so it goes back to 1.
TEST_F(ScreenMode, ActivePageChangeResetsColoursAndTextView) {
    screen(12);
    image_record& p1 = *image_at(page_image(1));
    p1.foreground = 2;
    p1.cursor_row = 40;
    p1.text_top = 5;
    pages(1, 0, 4 | 8);
    EXPECT_EQ(p1.foreground, 15);
    EXPECT_EQ(p1.cursor_row, 1) << "beyond the 30 rows";
    EXPECT_EQ(p1.text_top, 1);
    EXPECT_EQ(p1.text_bottom, 29);
}

// Text pages switch without copying graphics state; page 3 keeps its text foreground of 7.
TEST_F(ScreenMode, TextPagesSwitchWithoutCopyingGraphicsState) {
    pages(3, 3, 4 | 8);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[3]);
    EXPECT_EQ(image_table.display_slot, image_table.page_table[3]);
    EXPECT_EQ(emulated_screen.last_active_page, 3);
    EXPECT_EQ(page(3).foreground, 7);
}

// With a mode and pages in one call, page 1 is created in the new mode with a full view up to x =
// 639.
TEST_F(ScreenMode, ModeTogetherWithPages) {
    screen_mode(12, 0, 1, 0, 0, 1 | 4 | 8);
    EXPECT_EQ(page(0).mode, 12);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[1]);
    EXPECT_EQ(image_table.display_slot, image_table.page_table[0]);
    EXPECT_EQ(page(1).gfx.view_x2, 639);
}

// The thread plays the frame producer, turning each request into a grant. A layout change must
// wait for exactly one grant, free the lock again and invalidate the frame cache. A page change
// that keeps the layout asks for no grant.
TEST_F(ScreenMode, LayoutChangeWaitsForTheFramesGrant) {
    housekeeping_flags.auto_display = auto_display_state::on;
    display_handshake.pipeline_started = 1;
    display_handshake.frame_cache_valid = 1;
    std::atomic<bool> done{false};
    std::atomic<int> grants{0};
    // Stands in for the frame producer: grants every request.
    std::thread producer([&] {
        while (!done) {
            auto requested = display_lock_state::requested;
            if (display_handshake.lock.compare_exchange_strong(requested,
                                                               display_lock_state::granted))
                ++grants;
            std::this_thread::yield();
        }
    });
    screen(12);
    EXPECT_EQ(grants.load(), 1);
    EXPECT_EQ(display_handshake.lock.load(), display_lock_state::free);
    EXPECT_EQ(display_handshake.frame_cache_valid.load(), 0);
    pages(0, 1, 8);  // a page change without a new layout does not wait
    EXPECT_EQ(grants.load(), 1);
    // The flag must be set before join, or the producer loop never ends. pipeline_started is
    // cleared afterwards so later tests do not wait for a producer that no longer runs.
    done = true;
    producer.join();
    display_handshake.pipeline_started = 0;
}

}  // namespace

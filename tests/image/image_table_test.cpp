// Image handles, creation, copying, freeing and screen pages.
#include <gtest/gtest.h>

#include <vector>

#include "image_fixture.h"
#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/api/memory.h"
#include "runtime/api/screen.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using ImageHandles = ImageFixture;

// Handles are negated slot numbers (record uses image_at(-handle)). With slots 0 and 1 reserved, a
// reset table hands out slot 2 as -2, then -3.
TEST_F(ImageHandles, FirstImageOfAnEmptyTableIsMinusTwo) {
    init_image_table();
    EXPECT_EQ(new_image(10, 10, 12, 1), -2);
    EXPECT_EQ(new_image(10, 10, 12, 1), -3);
}

// Handle -1 would name reserved slot 1. Queries on it answer 0 and raise invalid_handle.
TEST_F(ImageHandles, ReservedSlotsNeverNameAnImage) {
    EXPECT_EQ(image_width(-1, 1), 0);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
    EXPECT_FALSE(image_at(0)->in_use);
    EXPECT_FALSE(image_at(1)->in_use);
}

TEST_F(ImageHandles, CreationFailureAnswersMinusOne) {
    // A width the record cannot hold: the image cannot be made, no error.
    EXPECT_EQ(new_image(70000, 2, 32, 1), -1);
    // A value of -1 reports a failed allocation with no error pending, unlike the 0 plus
    // illegal_function_call that bad arguments give below.
    EXPECT_EQ(take_error(), 0u);
}

// Every case answers 0 with illegal_function_call: zero width, negative height, modes 3, 6, 14, 33
// and -1, and an all-zero call. Modes 0 to 2, 7 to 13, 32 and 256 are accepted in
// RecordDefaultsByMode.
TEST_F(ImageHandles, BadSizesAndModesAreIllegal) {
    const struct {
        int32_t width, height, mode, given;
    } cases[] = {{0, 10, 12, 1},  {10, -1, 12, 1}, {10, 10, 3, 1},  {10, 10, 6, 1},
                 {10, 10, 14, 1}, {10, 10, 33, 1}, {10, 10, -1, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(new_image(c.width, c.height, c.mode, c.given), 0);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.width << "x" << c.height << " mode " << c.mode;
    }
}

// A second free of the same handle is also invalid. Once the slot is reused, the old handle value
// names the new image, so the 30-wide query succeeds.
TEST_F(ImageHandles, FreedHandleIsInvalidUntilItsSlotIsReused) {
    const int32_t h = new_image(10, 20, 12, 1);
    free_image(h, 1);
    EXPECT_EQ(image_width(h, 1), 0);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
    free_image(h, 1);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));

    const int32_t again = new_image(30, 40, 13, 1);
    EXPECT_EQ(again, h) << "released slots are reused first";
    EXPECT_EQ(image_width(h, 1), 30);
    EXPECT_EQ(take_error(), 0u);
}

// Freeing a and then b means b's slot is handed out first, then a's.
TEST_F(ImageHandles, ReleasedSlotsAreReusedLastInFirstOut) {
    const int32_t a = new_image(4, 4, 12, 1), b = new_image(4, 4, 12, 1);
    free_image(a, 1);
    free_image(b, 1);
    EXPECT_EQ(new_image(4, 4, 12, 1), b);
    EXPECT_EQ(new_image(4, 4, 12, 1), a);
}

TEST_F(ImageHandles, HugeAndMostNegativeHandlesAreInvalid) {
    // These values lie far outside the table. INT32_MIN cannot be negated in int32_t, so it tests
    // the edge of the handle-to-slot conversion.
    for (int32_t h : {-4096, -16777216, INT32_MIN}) {
        EXPECT_EQ(image_height(h, 1), 0);
        EXPECT_EQ(take_error(), number(error_code::invalid_handle)) << h;
    }
}

// Creating 4,200 one-pixel images pushes handles past -4096, so the table grows. The destination,
// source and display pointers must still equal image_at of their slots afterwards. Freeing every
// handle must raise no error.
TEST_F(ImageHandles, TableGrowthKeepsTheCurrentImages) {
    const int32_t mine = new_image(7, 9, 12, 1);
    set_destination(mine);
    std::vector<int32_t> handles;
    for (int i = 0; i < 4200; ++i) handles.push_back(new_image(1, 1, 2, 1));
    ASSERT_LT(handles.back(), -4096) << "the table has grown";
    EXPECT_EQ(image_table.destination_image, image_at(-mine));
    EXPECT_EQ(image_table.destination_image->width, 7);
    EXPECT_EQ(image_table.source_image, image_at(image_table.source_slot));
    EXPECT_EQ(image_table.display_image.load(), image_at(image_table.display_slot));
    EXPECT_TRUE(image_table.display_image.load()->is_text);
    for (int32_t h : handles) free_image(h, 1);
    EXPECT_EQ(take_error(), 0u);
}

// Every image is 40 x 112. Example for text_bottom: mode 9 uses font 14, so 112 / 14 = 8 and the
// expected value is 7. Mode 0 counts the height in cells, so it expects 111.
TEST_F(ImageHandles, RecordDefaultsByMode) {
    const struct {
        int32_t mode;
        uint8_t bits, bytes;
        uint32_t mask;
        int32_t foreground, font;
    } cases[] = {
        {0, 16, 2, 0xFFFF, 7, 16}, {1, 2, 1, 3, 3, 8},
        {2, 1, 1, 1, 1, 8},        {7, 4, 1, 15, 15, 8},
        {8, 4, 1, 15, 15, 8},      {9, 4, 1, 15, 15, 14},
        {10, 2, 1, 3, 3, 14},      {11, 1, 1, 1, 1, 16},
        {12, 4, 1, 15, 15, 16},    {13, 8, 1, 255, 15, 8},
        {256, 8, 1, 255, 15, 16},  {32, 32, 4, 0xFFFFFFFF, static_cast<int32_t>(0xFFFFFFFF), 16},
    };
    for (const auto& c : cases) {
        const int32_t h = new_image(40, 112, c.mode, 1);
        const image_record& r = record(h);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.bits_per_pixel, c.bits);
        EXPECT_EQ(r.bytes_per_pixel, c.bytes);
        EXPECT_EQ(r.colour_mask, c.mask);
        EXPECT_EQ(r.foreground, c.foreground);
        EXPECT_EQ(r.draw_colour, c.foreground);
        EXPECT_EQ(r.font, c.font);
        EXPECT_EQ(r.text_fill_mode, 3);
        EXPECT_EQ(r.text_top, 1);
        EXPECT_EQ(r.cursor_row, 1);
        EXPECT_EQ(r.cursor_col, 1);
        // Rows: the height in cells for text, else height / font height.
        EXPECT_EQ(r.text_bottom, c.mode == 0 ? 111 : 112 / c.font - 1);
        EXPECT_EQ(r.gfx.draw_scale, 1.0);
        EXPECT_TRUE(r.ownership_flags & owns_pixels);
        if (c.mode == 32) {
            EXPECT_EQ(r.palette, nullptr);
            EXPECT_EQ(r.background, 0xFF000000u);
            EXPECT_EQ(r.clear_colour, 0);
        } else {
            EXPECT_NE(r.palette, nullptr);
            EXPECT_EQ(r.background, 0u);
            EXPECT_EQ(r.clear_colour, -1);
            EXPECT_TRUE(r.ownership_flags & owns_palette);
        }
        // Text cells are 2 bytes: a character byte (0x20) followed by an attribute byte (0x07), so
        // the last byte 2 * 40 * 112 - 1 is an attribute. Graphics images start with the pen at
        // the centre (20, 56) and the view and world spanning 0 to width - 1 and 0 to height - 1.
        if (c.mode == 0) {
            EXPECT_TRUE(r.is_text);
            EXPECT_EQ(r.cursor_first_line, 4);
            EXPECT_EQ(r.cursor_last_line, 4);
            EXPECT_EQ(r.pixels[0], 0x20);
            EXPECT_EQ(r.pixels[1], 0x07);
            EXPECT_EQ(r.pixels[2 * 40 * 112 - 1], 0x07);
        } else {
            EXPECT_FALSE(r.is_text);
            EXPECT_EQ(r.gfx.gfx_x, 20.0f);
            EXPECT_EQ(r.gfx.gfx_y, 56.0f);
            EXPECT_EQ(r.gfx.view_x2, 39);
            EXPECT_EQ(r.gfx.view_y2, 111);
            EXPECT_EQ(r.gfx.world_x2, 39.0f);
            EXPECT_EQ(r.gfx.world_y2, 111.0f);
            EXPECT_EQ(r.gfx.scale_x, 1.0f);
            EXPECT_EQ(r.pixels[40 * 112 * c.bytes - 1], 0);
        }
    }
}

TEST_F(ImageHandles, ImageWithoutModeInheritsFromTheDestination) {
    const int32_t base = new_image(16, 16, 13, 1);
    image_record& b = record(base);
    b.palette[100] = 0x00123456;
    b.foreground = 5;
    b.background = 9;
    b.clear_colour = 3;
    b.text_fill_mode = 1;
    apply_font(16, &b);
    set_destination(base);

    // Mode 0 with the last argument 0 takes the destination's mode, colours, clear colour, fill
    // mode and font. The palette contents are copied into a separate palette, so the pointers
    // differ. text_bottom is 48 / 16 - 1 = 2.
    const int32_t h = new_image(32, 48, 0, 0);
    const image_record& r = record(h);
    EXPECT_EQ(r.mode, 13);
    EXPECT_EQ(r.palette[100], 0x00123456u);
    EXPECT_NE(r.palette, b.palette);
    EXPECT_EQ(r.foreground, 5);
    EXPECT_EQ(r.background, 9u);
    EXPECT_EQ(r.clear_colour, 3);
    EXPECT_EQ(r.text_fill_mode, 1);
    EXPECT_EQ(r.font, 16);
    EXPECT_EQ(r.text_bottom, 2);  // 48 / 16 rows
}

// Current-image queries answer the negative slot handle even for screen pages. A non-negative
// number such as 1 passed to set_source selects that page of the screen.
TEST_F(ImageHandles, CurrentImageHandlesAreNegativeEvenForPages) {
    const int32_t h = new_image(4, 4, 12, 1);
    EXPECT_EQ(display_handle(), handle_of_page(0));
    set_destination(h);
    EXPECT_EQ(destination_handle(), h);
    EXPECT_EQ(source_handle(), handle_of_page(0));
    set_source(1);  // page 1 of the text screen
    EXPECT_EQ(source_handle(), handle_of_page(1));
    EXPECT_LT(source_handle(), 0);
}

// pixel_size answers bytes per pixel, but 0 for the text page even though text cells hold 2 bytes.
// default_colour answers the foreground: 15 for mode 12, 0xFFFFFFFF for mode 32. With the last
// argument 0, a query answers for the destination.
TEST_F(ImageHandles, QueriesAnswerFields) {
    const int32_t h = new_image(30, 20, 12, 1);
    EXPECT_EQ(image_width(h, 1), 30);
    EXPECT_EQ(image_height(h, 1), 20);
    EXPECT_EQ(pixel_size(h, 1), 1);
    EXPECT_EQ(pixel_size(new_image(2, 2, 32, 1), 1), 4);
    EXPECT_EQ(pixel_size(0, 1), 0) << "text page 0";
    EXPECT_EQ(default_colour(h, 1), 15u);
    EXPECT_EQ(background_colour(h, 1), 0u);
    EXPECT_EQ(image_font(h, 1), 16);
    EXPECT_EQ(image_width(0, 0), 80) << "the destination: the 80 x 25 text screen";
    EXPECT_EQ(default_colour(new_image(2, 2, 32, 1), 1), 0xFFFFFFFFu);
}

// Kinds map 2 to 1, 3 to 2 and 1 to 3, and any other kind (7, 0) also stores 3. On the text
// destination only kind 1 is accepted, and the mode stays 3.
TEST_F(ImageHandles, TextFillModeKinds) {
    const int32_t h = new_image(8, 8, 12, 1);
    const struct { int32_t kind, stored; } cases[] = {{2, 1}, {3, 2}, {1, 3}, {7, 3}, {0, 3}};
    for (const auto& c : cases) {
        set_text_fill_mode(c.kind, h, 1);
        EXPECT_EQ(text_fill_mode_of(h, 1), c.stored) << c.kind;
    }
    EXPECT_EQ(take_error(), 0u);
    set_text_fill_mode(1, 0, 0);
    EXPECT_EQ(take_error(), 0u) << "kind 1 is accepted on text";
    set_text_fill_mode(2, 0, 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(text_fill_mode_of(0, 0), 3);
}

using ImageCopy = ImageFixture;

TEST_F(ImageCopy, CopyOwnsItsPixelsAndPalette) {
    screen(12);
    byte_at(page(0), 5, 6) = 9;
    page(0).palette[2] = 0x00010203;
    // The handle 0 with last argument 0 copies the destination, which is page 0 of the mode-12
    // screen. The copy has its own pixels and palette, so writing to the page afterwards leaves
    // the copy's 9 in place.
    const int32_t copy = copy_image(0, 0, 0);
    ASSERT_LT(copy, -1);
    image_record& c = record(copy);
    EXPECT_EQ(byte_at(c, 5, 6), 9);
    EXPECT_EQ(c.palette[2], 0x00010203u);
    EXPECT_NE(c.pixels, page(0).pixels);
    EXPECT_NE(c.palette, page(0).palette);
    EXPECT_FALSE(c.ownership_flags & is_screen_page);
    EXPECT_TRUE(c.ownership_flags & owns_pixels);
    EXPECT_TRUE(c.ownership_flags & owns_palette);
    byte_at(page(0), 5, 6) = 1;
    EXPECT_EQ(byte_at(c, 5, 6), 9);
    free_image(copy, 1);
    EXPECT_EQ(take_error(), 0u) << "a copy of a page is a user image";
}

TEST_F(ImageCopy, CopyStartsWithoutAMemoryLock) {
    const int32_t h = new_image(4, 4, 32, 1);
    lock_record* lock = new_lock();
    lock->type = 2;
    record(h).image_lock = lock;
    record(h).image_lock_id = static_cast<uint64_t>(lock->id);
    // The copy carries neither the lock pointer nor its id.
    const int32_t copy = copy_image(h, 32, 1);
    EXPECT_EQ(record(copy).image_lock, nullptr);
    EXPECT_EQ(record(copy).image_lock_id, 0u);
    // Freeing the original releases its lock, so memory blocks see a new id.
    free_image(h, 1);
    EXPECT_EQ(lock->id, 0);
}

TEST_F(ImageCopy, ModeMismatchAndBadHandles) {
    const int32_t h = new_image(4, 4, 12, 1);
    // A requested mode different from the image's mode answers -1 with illegal_function_call,
    // while the matching mode makes a copy. A bad handle answers 0 with invalid_handle.
    EXPECT_EQ(copy_image(h, 13, 1), -1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_LT(copy_image(h, 12, 1), -1);
    EXPECT_EQ(copy_image(-3000, 0, 0), 0);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
}

using ImageFree = ImageFixture;

TEST_F(ImageFree, PagesCannotBeFreed) {
    // Page 0, page 3 through its negative handle, and the destination (page 0) are all refused,
    // and page 0 stays in use.
    free_image(0, 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    free_image(handle_of_page(3), 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    free_image(0, 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
        << "the destination is page 0";
    EXPECT_TRUE(page(0).in_use);
}

TEST_F(ImageFree, FreeingTheDestinationOrSourceFallsBackToTheDisplay) {
    const int32_t h = new_image(4, 4, 12, 1);
    set_destination(h);
    set_source(h);
    // Freeing the destination frees h, and both the destination and the source drop back to the
    // display slot.
    free_image(0, 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_table.destination_slot, image_table.display_slot);
    EXPECT_EQ(image_table.source_slot, image_table.display_slot);
    EXPECT_FALSE(image_at(-h)->in_use);
}

TEST_F(ImageFree, FreeUserImagesKeepsThePages) {
    const int32_t a = new_image(4, 4, 12, 1), b = new_image(4, 4, 32, 1);
    set_destination(b);
    // The pending error is cleared only after free_user_images, so the freeing must work while an
    // error is pending. All 8 pages stay in use and the destination returns to the display.
    raise_error(
        error_code::file_not_found);  // a restart frees the images even with an error left over
    free_user_images();
    clear_error();
    EXPECT_FALSE(image_at(-a)->in_use);
    EXPECT_FALSE(image_at(-b)->in_use);
    for (int n = 0; n < 8; ++n) EXPECT_TRUE(page(n).in_use) << n;
    EXPECT_EQ(image_table.destination_slot, image_table.display_slot);
}

using ImagePages = ImageFixture;

TEST_F(ImagePages, PageFiveOnASinglePageScreen) {
    // A mode-12 screen has one page. Asking for page 5 grows page_table to 6 entries, leaving
    // entries 1 to 4 at 0 and uncreated. The new page shares page 0's palette without owning it.
    screen(12);
    ASSERT_EQ(image_table.page_table.size(), 1u);
    const int32_t slot = page_image(5);
    ASSERT_NE(slot, 0);
    ASSERT_EQ(image_table.page_table.size(), 6u);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(image_table.page_table[static_cast<size_t>(n)], 0) << n;
    EXPECT_EQ(image_table.page_table[5], slot);
    const image_record& p5 = *image_at(slot);
    EXPECT_EQ(p5.palette, page(0).palette);
    EXPECT_FALSE(p5.ownership_flags & owns_palette);
    EXPECT_TRUE(p5.ownership_flags & is_screen_page);
    EXPECT_EQ(p5.width, 640);
    EXPECT_EQ(p5.mode, 12);
    EXPECT_EQ(page_image(5), slot) << "created once";
}

TEST_F(ImagePages, NewPagesTakePageZerosFont) {
    screen(12);
    apply_font(8, &page(0));
    // A page created after page 0's font changed takes font 8. Its text_bottom of 59 follows the
    // height / font - 1 rule checked in RecordDefaultsByMode.
    const image_record& p2 = *image_at(page_image(2));
    EXPECT_EQ(p2.font, 8);
    EXPECT_EQ(p2.text_bottom, 59);
}

TEST_F(ImagePages, HandlesFromZeroUpAreCreatedOnUse) {
    screen(12);
    // A non-negative handle names a screen page, and querying page 3 creates it, growing
    // page_table to 4 entries.
    EXPECT_EQ(image_width(3, 1), 640);
    EXPECT_EQ(image_table.page_table.size(), 4u);
    EXPECT_NE(image_table.page_table[3], 0);
}

TEST_F(ImagePages, PagesOfADirectColourScreenHaveNoPalette) {
    const int32_t h = new_image(64, 32, 32, 1);
    // Making a mode-32 image the screen gives its pages the same direct format: no palette, 4
    // bytes per pixel and width 64.
    screen(h);
    const image_record& p1 = *image_at(page_image(1));
    EXPECT_EQ(p1.palette, nullptr);
    EXPECT_EQ(p1.bytes_per_pixel, 4);
    EXPECT_EQ(p1.width, 64);
}

using ImagePageCopy = ImageFixture;

TEST_F(ImagePageCopy, CopiesAllCells) {
    page(0).pixels[10] = 'A';
    // The startup text page holds 80 x 25 cells of 2 bytes, so index 3999 is the last attribute
    // byte of page 2.
    copy_page(0, 2);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(page(2).pixels[10], 'A');
    EXPECT_EQ(page(2).pixels[4000 - 1], 0x07);
}

TEST_F(ImagePageCopy, Refusals) {
    // Each case expects either 5 or no error. Sizes, bytes per pixel and masks must suit the
    // destination. A handle of -3000 here, or -1 as the source, is refused rather than reported
    // invalid.
    const int32_t small = new_image(10, 10, 12, 1), other = new_image(10, 11, 12, 1);
    const int32_t two_bit = new_image(10, 10, 1, 1), direct = new_image(10, 10, 32, 1);
    const struct {
        int32_t from, to;
        uint32_t error;
    } cases[] = {
        {small, other, 5},    // sizes differ
        {small, direct, 5},   // bytes per pixel differ
        {small, two_bit, 5},  // the destination's colour mask is narrower
        {small, -3000, 5},    // a bad negative handle is illegal here, not invalid
        {-1, small, 5},      {small, small, 0},  // the same image: nothing to do
        {two_bit, small, 0},                     // a wider mask takes the pixels
    };
    for (const auto& c : cases) {
        copy_page(c.from, c.to);
        EXPECT_EQ(take_error(), c.error) << c.from << " -> " << c.to;
    }
}

TEST_F(ImagePageCopy, CopiesBetweenIndexedImages) {
    const int32_t a = new_image(10, 10, 1, 1), b = new_image(10, 10, 12, 1);
    byte_at(record(a), 9, 9) = 3;
    // Copying from a mode-1 image into mode 12 keeps the byte value 3 unchanged, since the wider
    // mask of 15 holds it.
    copy_page(a, b);
    EXPECT_EQ(byte_at(record(b), 9, 9), 3);
}

}  // namespace

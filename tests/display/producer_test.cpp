// The frame producer: slot choice, skipping unchanged screens, palette
// conversion, text rendering with blink and cursor, the display_lock
// handshake, and the display statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "image/image_fixture.h"
#include "runtime/api/images.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/image/font_metrics.h"
#include "runtime/platform/message_box.h"
#include "runtime/session/housekeeping.h"
#include "runtime/text/glyph_tables.h"
#include "support/dialog_script.h"
#include "support/simulated_clock.h"

using namespace basic_runtime;

namespace {

// Alert text that produce_frame shows when every slot is taken.
constexpr const char* no_slot_message = "Software frame buffer: Failed to find available frame";
// Alert text shown when a text frame has no earlier frame to redraw from.
constexpr const char* no_base_message =
    "Text Screen Update: Failed to locate previous frame's data for comparison";

class Producer : public ImageFixture {
  protected:
    // Puts the shared producer, handshake, window and lifecycle state into a known form. With auto
    // display off, frames come only from explicit produce_frame calls. The lock is free, the frame
    // cache is invalid, the tick count is 0, the screen is visible, and the software screen is in
    // the display order.
    void SetUp() override {
        ImageFixture::SetUp();
        init_software_frames();
        housekeeping_flags.auto_display = auto_display_state::off;
        display_handshake.pipeline_started = 0;
        display_handshake.lock = display_lock_state::free;
        display_handshake.frame_cache_valid = 0;
        housekeeping_flags.frame_tick_count = 0;
        main_window.screen_hidden = 0;
        lifecycle.stopping = 0;
        presenter.display_order[layer_software_screen] = 1;
    }
    void TearDown() override {
        // Turns auto display back on after the test.
        housekeeping_flags.auto_display = auto_display_state::on;
        presenter.display_order[layer_software_screen] = 1;
        ImageFixture::TearDown();
    }

    // Counts slots in the given state. The tests expect three slots in all: count_in(frame_free)
    // is 3 when nothing is made.
    static int32_t count_in(int32_t state) {
        return static_cast<int32_t>(std::count_if(
            std::begin(frame_producer.software_frames), std::end(frame_producer.software_frames),
            [&](const software_frame& s) { return s.state.load() == state; }));
    }
    // The ready frame with the highest order, or null.
    static software_frame* newest_ready() {
        software_frame* best = nullptr;
        for (auto& s : frame_producer.software_frames) {
            if (s.state.load() == frame_ready && (!best || s.order > best->order)) best = &s;
        }
        return best;
    }
    // The newest frame made, ready or shown, or null.
    static software_frame* newest() {
        software_frame* best = nullptr;
        for (auto& s : frame_producer.software_frames) {
            const int32_t state = s.state.load();
            if ((state == frame_ready || state == frame_shown) && (!best || s.order > best->order))
                best = &s;
        }
        return best;
    }
    // The slot number, found by pointer difference within the software_frames array.
    static int index_of(const software_frame* s) {
        return static_cast<int>(s - frame_producer.software_frames);
    }
    // Row-major lookup, with width counted in pixels.
    static uint32_t at(const software_frame& f, int x, int y) {
        return f.pixels[static_cast<size_t>(y) * f.width + x];
    }
    // What the presenter does with the newest frame: shows it and returns the
    // others to the producer.
    static software_frame* present() {
        software_frame* shown = newest_ready();
        if (!shown) return nullptr;
        for (auto& s : frame_producer.software_frames) {
            // Slots older than the one shown, ready or shown, go back to the producer too. This
            // keeps the producer from running out of slots in tests that loop.
            if (&s != shown && (s.state == frame_shown || s.state == frame_ready))
                s.state = frame_free;
        }
        shown->state = frame_shown;
        return shown;
    }
};

// ---------------------------------------------------------------------------
// Slots and frame numbers
// ---------------------------------------------------------------------------

TEST_F(Producer, FreeSlotsAreTakenLastFirstThenTheOldestReadyOne) {
    screen(13);
    image_record& p = page(0);
    std::vector<int> taken;
    std::vector<int64_t> orders;
    for (int i = 0; i < 5; ++i) {
        // Writing a different byte on each pass keeps the screen from being skipped as unchanged.
        byte_at(p, i, 0) = static_cast<uint8_t>(i + 1);  // something changes every time
        produce_frame();
        software_frame* s = newest_ready();
        ASSERT_NE(s, nullptr);
        taken.push_back(index_of(s));
        orders.push_back(s->order);
        // After frame i+1 is made, frame_order already holds the next number, i+2, and
        // latest_frame_order holds the one just made.
        EXPECT_EQ(frame_producer.frame_order.load(), i + 2);
        EXPECT_EQ(frame_producer.latest_frame_order.load(), i + 1);
        EXPECT_EQ(frame_producer.frame_done.load(), 1);
    }
    // Free slots 2, 1, 0; then no slot is free and the oldest ready frames
    // (orders 1 and 2, in slots 2 and 1) are produced again.
    EXPECT_EQ(taken, (std::vector<int>{2, 1, 0, 2, 1}));
    EXPECT_EQ(orders, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    // The loop ends with all three slots ready.
    EXPECT_EQ(count_in(frame_ready), 3);
}

TEST_F(Producer, ShownSlotIsLeftToThePresenter) {
    screen(13);
    image_record& p = page(0);
    for (int i = 0; i < 3; ++i) {
        byte_at(p, 0, 0) = static_cast<uint8_t>(i + 1);
        produce_frame();
    }
    // Slot 2 holds the oldest frame (order 1); the presenter shows it.
    ASSERT_EQ(frame_producer.software_frames[2].order, 1);
    frame_producer.software_frames[2].state = frame_shown;
    byte_at(p, 0, 0) = 9;
    // Slot 2 is shown, so the new frame (order 4) overwrites the oldest remaining ready slot. That
    // is slot 1 (order 2), not slot 0 (order 3).
    produce_frame();
    EXPECT_EQ(frame_producer.software_frames[2].state.load(), frame_shown);
    EXPECT_EQ(frame_producer.software_frames[2].order, 1);
    // The oldest ready frame was slot 1 (order 2).
    EXPECT_EQ(frame_producer.software_frames[1].order, 4);
    EXPECT_EQ(frame_producer.software_frames[1].state.load(), frame_ready);
}

TEST_F(Producer, NoSlotAvailableAlertsAndClosesNoFrame) {
    screen(13);
    // Every slot is marked shown, so the producer cannot find a free or ready slot.
    for (auto& s : frame_producer.software_frames) s.state = frame_shown;
    frame_producer.frame_done = 0;
    housekeeping_flags.auto_display = auto_display_state::last_frame;
    DialogScript dialogs;
    // The alert is shown once, with caption "Alert". The frame number is not used up: frame_order
    // stays 1 and latest 0. frame_done stays 0, and a waiting last_frame stop is not ended.
    produce_frame();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, no_slot_message);
    EXPECT_EQ(dialogs.shown[0].caption, "Alert");
    EXPECT_EQ(frame_producer.frame_order.load(), 1);
    EXPECT_EQ(frame_producer.latest_frame_order.load(), 0);
    EXPECT_EQ(frame_producer.frame_done.load(), 0);
    EXPECT_EQ(housekeeping_flags.auto_display.load(), auto_display_state::last_frame);
}

TEST_F(Producer, SlotIsBeingProducedDuringTheCall) {
    // A text frame with no earlier frame to start from shows an alert from
    // inside the call: the slot is then in state 2.
    produce_frame();
    // After a first frame, every slot is freed, so the text update that follows has no earlier
    // frame to start from.
    for (auto& s : frame_producer.software_frames)
        s.state = frame_free;  // the presenter let them all go
    page(0).pixels[0] = 'X';
    std::vector<int32_t> states_seen;
    // The responder records each slot's state while the alert is open. It shows slot 2 as
    // frame_being_produced and the others free. It returns answer_ok to let the call go on.
    set_dialog_responder([&](const DialogRequest& request) {
        EXPECT_EQ(request.text, no_base_message);
        for (auto& s : frame_producer.software_frames) states_seen.push_back(s.state.load());
        return static_cast<int>(answer_ok);
    });
    produce_frame();
    // Restores the default responder for later tests.
    set_dialog_responder({});
    EXPECT_EQ(states_seen, (std::vector<int32_t>{frame_free, frame_free, frame_being_produced}));
    // The frame is then drawn whole.
    software_frame* s = newest_ready();
    ASSERT_NE(s, nullptr);
    const image_record& p = page(0);
    // Each 8x16 glyph takes 128 bytes, one per pixel, row by row. A set byte is ink (palette 7)
    // and a clear byte is paper (palette 0).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(at(*s, x, y), p.palette[glyph_8x16['X' * 128 + y * 8 + x] ? 7 : 0]);
}

// ---------------------------------------------------------------------------
// Unchanged screens
// ---------------------------------------------------------------------------

struct screen_kind {
    const char* name;
    // Mode 0 keeps the text screen the fixture starts with.
    int32_t mode;  // screen mode, or 32 for a 32-bit image shown as the screen
};

class ProducerSkip : public Producer, public ::testing::WithParamInterface<screen_kind> {
  protected:
    void show_kind() {
        // A 40x30 32-bit image set as the display.
        if (GetParam().mode == 32) {
            const int32_t slot = create_image(40, 30, 32);
            ASSERT_NE(slot, 0);
            set_display_slot(slot);
        } else if (GetParam().mode != 0) {
            screen(GetParam().mode);
        }
    }
    // Changes one visible byte of the display image.
    static void touch() {
        image_table.display_image.load()->pixels[0] ^= 0x01;
        image_table.display_image.load()->pixels[1] ^= 0x01;
    }
};

TEST_P(ProducerSkip, UnchangedScreenMakesNoFrameButClosesItsNumber) {
    // Calls 2 to 4 make no new slot. Each still closes its number: latest_frame_order equals the
    // call, and frame_order is one more. After touch the new frame has order 5, because the
    // skipped calls used up 2 to 4.
    show_kind();
    produce_frame();
    ASSERT_EQ(count_in(frame_ready), 1);
    const software_frame* first = newest_ready();
    for (int call = 2; call <= 4; ++call) {
        // Cleared so that a 1 afterwards shows that this call set it.
        frame_producer.frame_done = 0;
        produce_frame();
        EXPECT_EQ(count_in(frame_ready), 1) << call;
        EXPECT_EQ(newest_ready(), first);
        EXPECT_EQ(frame_producer.frame_order.load(), call + 1);
        EXPECT_EQ(frame_producer.latest_frame_order.load(), call);
        EXPECT_EQ(frame_producer.frame_done.load(), 1);
        EXPECT_EQ(count_in(frame_free), 2);
    }
    touch();
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 2);
    EXPECT_EQ(newest_ready()->order, 5);
}

// Graphics and 32-bit screens make a second frame when force_refresh is set, and clear the flag.
// For a text screen the test expects a single frame and does not check the flag.
TEST_P(ProducerSkip, ForceRefreshMakesAFrameAndIsCleared) {
    show_kind();
    produce_frame();
    frame_producer.force_refresh = 1;
    produce_frame();
    if (GetParam().mode == 0) {
        // Text screens judge by their snapshot alone.
        EXPECT_EQ(count_in(frame_ready), 1);
    } else {
        EXPECT_EQ(count_in(frame_ready), 2);
        EXPECT_EQ(frame_producer.force_refresh.load(), 0);
    }
}

// With the software screen out of the display order, the first frame is still made. Changes after
// that are ignored until the screen is put back in the order.
TEST_P(ProducerSkip, ScreenOutOfTheDisplayOrderIsNotRebuilt) {
    show_kind();
    presenter.display_order[layer_software_screen] = 0;
    produce_frame();  // the first frame is made all the same
    EXPECT_EQ(count_in(frame_ready), 1);
    touch();
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 1);
    presenter.display_order[layer_software_screen] = 1;
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 2);
}

// A cleared frame cache makes a frame even though nothing changed. produce_frame then marks the
// cache valid again.
TEST_P(ProducerSkip, LayoutChangeClearsTheCacheAndForcesAFrame) {
    show_kind();
    produce_frame();
    display_handshake.frame_cache_valid = 0;  // what a screen-mode or font change does
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 2);
    EXPECT_EQ(display_handshake.frame_cache_valid.load(), 1);
}

// Each instance is named after its screen_kind.
INSTANTIATE_TEST_SUITE_P(ProducerKinds, ProducerSkip,
                         ::testing::Values(screen_kind{"Text", 0}, screen_kind{"Mode13", 13},
                                           screen_kind{"Mode12", 12}, screen_kind{"Image32", 32}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A hidden screen uses no slot and no frame number, yet the call still reports frame_done.
TEST_F(Producer, HiddenScreenTouchesNoSlotAndStillClosesTheCall) {
    main_window.screen_hidden = 1;
    frame_producer.frame_done = 0;
    produce_frame();
    EXPECT_EQ(count_in(frame_free), 3);
    EXPECT_EQ(frame_producer.frame_order.load(), 1);
    EXPECT_EQ(frame_producer.frame_done.load(), 1);
    main_window.screen_hidden = 0;
}

// Unlike the failed slot search, a hidden screen still turns a waiting last_frame into off.
TEST_F(Producer, HiddenScreenStillEndsAWaitingAutoDisplayStop) {
    main_window.screen_hidden = 1;
    housekeeping_flags.auto_display = auto_display_state::last_frame;
    produce_frame();
    EXPECT_EQ(housekeeping_flags.auto_display.load(), auto_display_state::off);
    main_window.screen_hidden = 0;
}

// With no display image no slot is used, but the number is closed: frame_order becomes 2 and
// latest 1.
TEST_F(Producer, NoDisplayImageMakesNoFrame) {
    image_table.display_image = nullptr;
    produce_frame();
    EXPECT_EQ(count_in(frame_free), 3);
    EXPECT_EQ(frame_producer.frame_order.load(), 2);
    EXPECT_EQ(frame_producer.latest_frame_order.load(), 1);
}

// ---------------------------------------------------------------------------
// Graphics pages
// ---------------------------------------------------------------------------

TEST_F(Producer, IndexedPageIsConvertedThroughItsPaletteAsStored) {
    // Mode 13 gives a 320x200 page with one byte per pixel. Entries are copied as stored, so alpha
    // bytes 0x00 and 0x80 come through unchanged. Untouched bytes are 0 and show palette[0].
    screen(13);
    image_record& p = page(0);
    const std::pair<uint8_t, uint32_t> entries[] = {
        {0, 0xFF000000u}, {1, 0x12345678u}, {200, 0x00ABCDEFu}, {255, 0x80FFFFFFu}};
    for (const auto& [index, colour] : entries) p.palette[index] = colour;
    byte_at(p, 0, 0) = 1;
    byte_at(p, 319, 0) = 200;
    byte_at(p, 0, 199) = 255;
    byte_at(p, 160, 100) = 1;
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 320);
    EXPECT_EQ(f->height, 200);
    EXPECT_EQ(frame_producer.frame_width.load(), 320);
    EXPECT_EQ(frame_producer.frame_height.load(), 200);
    EXPECT_EQ(at(*f, 0, 0), 0x12345678u);
    EXPECT_EQ(at(*f, 319, 0), 0x00ABCDEFu);
    EXPECT_EQ(at(*f, 0, 199), 0x80FFFFFFu);
    EXPECT_EQ(at(*f, 160, 100), 0x12345678u);
    EXPECT_EQ(at(*f, 1, 0), 0xFF000000u);
    EXPECT_EQ(at(*f, 319, 199), 0xFF000000u);
}

// Only a palette entry changes, and a second frame is still made.
TEST_F(Producer, PaletteChangeAloneMakesANewFrame) {
    screen(12);
    image_record& p = page(0);
    byte_at(p, 10, 10) = 3;
    produce_frame();
    EXPECT_EQ(at(*newest_ready(), 10, 10), p.palette[3]);
    p.palette[3] = 0xFF102030u;
    produce_frame();
    ASSERT_EQ(count_in(frame_ready), 2);
    EXPECT_EQ(at(*newest_ready(), 10, 10), 0xFF102030u);
}

// In mode 12 only entries 0 to 15 count. Changing entry 16 makes no frame; changing entry 15 does.
TEST_F(Producer, OnlyTheEntriesOfTheColourDepthAreCompared) {
    screen(12);  // 4 bits per pixel: entries 0-15
    image_record& p = page(0);
    produce_frame();
    p.palette[16] = 0xFF445566u;
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 1);
    p.palette[15] = 0xFF445566u;
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 2);
}

TEST_F(Producer, PaletteStatementShowsOnTheNextFrame) {
    const std::vector<int32_t> vga_colours = {-1, -1, -1, 0x2A1500, -1, -1, -1, -1,
                                              -1, -1, -1, -1,       -1, -1, -1, -1};
    const struct {
        const char* name;
        int32_t mode;
        bool using_form;
        int32_t attribute, colour;
        uint32_t shown;  // the frame colour of pixel value 3: the entry as stored
    } cases[] = {
        // VGA components (0, 21, 42) scale to (0x00, 0x55, 0xAA), alpha byte 0
        {"VGA", 12, false, 3, 0x2A1500, 0x000055AA},
        {"VGA by array", 12, true, 0, 0, 0x000055AA},
        {"EGA", 9, false, 3, 20, 0xFFAA5500},
        {"16 colours", 7, false, 3, 12, 0xFFFF5555},
        // pixel value 3 starts at attribute 8 (white); attribute 0 is level 0
        // (0x00000000) in both blink phases
        {"mode 10 attribute", 10, false, 3, 0, 0x00000000},
    };
    for (const auto& c : cases) {
        // Fresh slots for each case, so that two ready frames counts only this case's frames.
        init_software_frames();
        screen(c.mode);
        palette_set(0, 0, 0);  // the defaults, whatever an earlier case left
        image_record& p = page(0);
        byte_at(p, 10, 10) = 3;
        produce_frame();
        ASSERT_NE(newest_ready(), nullptr) << c.name;
        // The new colour must not already show before the statement; otherwise the check after it
        // would prove nothing.
        ASSERT_NE(at(*newest_ready(), 10, 10), c.shown) << c.name;
        if (c.using_form) {
            // Index 3 of the array holds the same value that the "VGA" case sets directly, and the
            // case expects the same colour.
            palette_using(vga_colours.data(), 64, 32);
        } else {
            palette_set(c.attribute, c.colour, 1);
        }
        ASSERT_EQ(pending_error.load(), 0u) << c.name;
        produce_frame();
        EXPECT_EQ(count_in(frame_ready), 2) << c.name;
        EXPECT_EQ(at(*newest_ready(), 10, 10), c.shown) << c.name;
    }
}

TEST_F(Producer, ThirtyTwoBitPageIsCopiedUnchanged) {
    const int32_t slot = create_image(5, 3, 32);
    ASSERT_NE(slot, 0);
    set_display_slot(slot);
    image_record& r = *image_at(slot);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pixel32_at(r, x, y) = 0x01020304u * static_cast<uint32_t>(1 + x + 5 * y);
    pixel32_at(r, 4, 2) = 0x00FF00FFu;  // alpha 0 stays 0
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->width, 5);
    ASSERT_EQ(f->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(at(*f, x, y), pixel32_at(r, x, y)) << x << "," << y;
    EXPECT_EQ(at(*f, 4, 2), 0x00FF00FFu);
}

TEST_F(Producer, ThirtyTwoBitPageOfAnotherShapeIsNotTakenForTheSame) {
    // 4 x 2 and 2 x 4 hold the same bytes; the frame must follow the shape.
    const int32_t wide = create_image(4, 2, 32);
    const int32_t tall = create_image(2, 4, 32);
    set_display_slot(wide);
    produce_frame();
    set_display_slot(tall);
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 2);
    EXPECT_EQ(f->height, 4);
}

// Mode 10: level of attribute a is a div 3 in phase 0 and a mod 3 in phase 1.
uint32_t mode10_level(uint32_t attribute, int phase) {
    const uint32_t levels[3] = {0x00000000u, 0x00808080u, 0x00FFFFFFu};
    return levels[phase == 0 ? attribute / 3 : attribute % 3];
}

TEST_F(Producer, Mode10ColoursFollowTheirAttributesByBlinkPhase) {
    screen(10);
    image_record& p = page(0);
    const uint32_t attributes[4] = {1, 3, 5, 7};
    for (int i = 0; i < 4; ++i) {
        // palette[4..7] hold the attributes of colours 0 to 3. The producer writes the current
        // level into palette[0..3], which is checked below.
        p.palette[4 + i] = attributes[i];
        byte_at(p, i, 0) = static_cast<uint8_t>(i);
    }
    // The phase is bit 9 of the clock: it flips every 512 ms.
    SimulatedClock clock;
    const struct {
        int64_t now_ms;
        int phase;
    } times[] = {{0, 0}, {511, 0}, {512, 1}, {1023, 1}, {1024, 0}, {1536 + 100, 1}};
    for (const auto& t : times) {
        clock.set(t.now_ms);
        // Forces a frame each time, because the page bytes never change.
        frame_producer.force_refresh = 1;
        produce_frame();
        const software_frame* f = newest_ready();
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(at(*f, i, 0), mode10_level(attributes[i], t.phase))
                << "colour " << i << " at " << t.now_ms << " ms";
            EXPECT_EQ(p.palette[i], mode10_level(attributes[i], t.phase));
        }
        // Freeing every slot keeps newest_ready pointing at the frame just made.
        for (auto& s : frame_producer.software_frames) s.state = frame_free;
    }
}

TEST_F(Producer, Mode10AttributeOutsideItsRangeShowsBlack) {
    screen(10);
    image_record& p = page(0);
    // Attribute 9 is past the 0 to 8 range, so colour 0 shows black. 0xFFFFFFFF also shows black.
    p.palette[4] = 9;
    p.palette[5] = 0xFFFFFFFFu;
    byte_at(p, 0, 0) = 0;
    byte_at(p, 1, 0) = 1;
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(at(*f, 0, 0), 0u);
    EXPECT_EQ(at(*f, 1, 0), 0u);
}

// ---------------------------------------------------------------------------
// Text pages
// ---------------------------------------------------------------------------

class ProducerText : public Producer {
  protected:
    void SetUp() override {
        Producer::SetUp();
        image_record& p = page(0);
        // Distinct colours, alpha bytes included, for the 16 attributes.
        for (uint32_t i = 0; i < 16; ++i)
            p.palette[i] = 0x10000000u * (i % 8) + 0x00010101u * (i * 16 + 1);
        // Hidden so no cursor rows overlay the cells under test.
        p.cursor_shown = 0;
    }
    // A text page stores two bytes per cell, the character and then its attribute, at
    // (row*width+col)*2, with width in cells.
    static void put(int col, int row, uint8_t c, uint8_t a) {
        image_record& p = page(0);
        p.pixels[(static_cast<size_t>(row) * p.width + col) * 2] = c;
        p.pixels[(static_cast<size_t>(row) * p.width + col) * 2 + 1] = a;
    }
    // Glyph byte of character c at cell pixel (x, y) for a built-in font.
    static bool ink(int32_t font, uint8_t c, int x, int y) {
        // Fonts 9, 15 and 17 are twice as wide: pixel x reads glyph column x/2. Fonts 8 and 9 use
        // the 64-byte 8x8 glyphs. Fonts 14 and 15 take 16-row glyph rows 1 to 14 (y+1). The others
        // read the 16-row glyph from row 0.
        const bool double_width = font == 9 || font == 15 || font == 17;
        const int gx = double_width ? x / 2 : x;
        switch (font) {
            case 8:
            case 9: return glyph_8x8[c * 64 + y * 8 + gx] != 0;
            case 14:
            case 15: return glyph_8x16[c * 128 + (y + 1) * 8 + gx] != 0;
            default: return glyph_8x16[c * 128 + y * 8 + gx] != 0;
        }
    }
    // Expects the cell to show glyph c in ink and paper, with cursor rows
    // lit in the cursor colour.
    static void expect_cell(const software_frame& f, int col, int row, uint8_t c,
                            uint32_t ink_colour, uint32_t paper,
                            const std::set<int>& cursor_rows = {}, uint32_t cursor_colour = 0) {
        const image_record& p = page(0);
        const int w = font_width(p.font), h = font_height(p.font);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Cursor rows override the glyph; every other pixel is ink where the glyph is set
                // and paper where it is not.
                const uint32_t expected = cursor_rows.count(y)   ? cursor_colour
                                          : ink(p.font, c, x, y) ? ink_colour
                                                                 : paper;
                ASSERT_EQ(at(f, col * w + x, row * h + y), expected)
                    << "cell " << col << "," << row << " pixel " << x << "," << y;
            }
        }
    }
    // Rows of the cell lit in cursor colour: compares with cell (col, row)
    // drawn without cursor.
    static std::set<int> lit_rows(const software_frame& f, int col, int row, uint32_t colour) {
        const image_record& p = page(0);
        const int w = font_width(p.font), h = font_height(p.font);
        std::set<int> rows;
        for (int y = 0; y < h; ++y) {
            // A row counts only if every pixel across the cell width has the colour.
            bool whole = true;
            for (int x = 0; x < w; ++x) whole = whole && at(f, col * w + x, row * h + y) == colour;
            if (whole) rows.insert(y);
        }
        return rows;
    }
};

// The low nibble of the attribute is ink and the high nibble is paper. 0x1E is 14 on 1, 0x4A is 10
// on 4, 0x70 is 0 on 7. An untouched cell shows a space in 7 on 0. A frame of 640x400 is 80x25
// cells of 8x16.
TEST_F(ProducerText, CellShowsItsGlyphInTheAttributeColours) {
    put(0, 0, 'A', 0x1E);     // yellow on blue
    put(79, 24, 0xB1, 0x4A);  // light shade, green on red
    put(40, 12, 0x03, 0x70);  // heart, black on grey
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 640);
    EXPECT_EQ(f->height, 400);
    const image_record& p = page(0);
    expect_cell(*f, 0, 0, 'A', p.palette[14], p.palette[1]);
    expect_cell(*f, 79, 24, 0xB1, p.palette[10], p.palette[4]);
    expect_cell(*f, 40, 12, 0x03, p.palette[0], p.palette[7]);
    expect_cell(*f, 1, 0, ' ', p.palette[7], p.palette[0]);
}

TEST_F(ProducerText, BackgroundUsesOnlyThreeAttributeBits) {
    // The attribute 0xD7 has the blink bit set. Its paper is palette 5 (bits 4 to 6), not 13.
    put(0, 0, 'B', 0x07 | 0x80 | 0x50);       // blink bit, background 5
    housekeeping_flags.frame_tick_count = 0;  // blink phase 0: shown
    produce_frame();
    const image_record& p = page(0);
    expect_cell(*newest_ready(), 0, 0, 'B', p.palette[7], p.palette[5]);
}

struct font_case {
    int32_t font, cell_width, cell_height;
};

class ProducerFonts : public ProducerText, public ::testing::WithParamInterface<font_case> {};

TEST_P(ProducerFonts, GlyphRowsAndWidthByFont) {
    const font_case fc = GetParam();
    page(0).font = fc.font;
    ASSERT_EQ(font_width(fc.font), fc.cell_width);
    ASSERT_EQ(font_height(fc.font), fc.cell_height);
    const uint8_t sample[] = {'g', 'M', 0x01, 0xDD, 0xC9, 0xE8};
    // 0x0F is ink 15 on paper 0. The frame is 80 columns by 25 rows of cells.
    for (int i = 0; i < 6; ++i) put(i, 1, sample[i], 0x0F);
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 80 * fc.cell_width);
    EXPECT_EQ(f->height, 25 * fc.cell_height);
    const image_record& p = page(0);
    for (int i = 0; i < 6; ++i) expect_cell(*f, i, 1, sample[i], p.palette[15], p.palette[0]);
}

INSTANTIATE_TEST_SUITE_P(ProducerBuiltIn, ProducerFonts,
                         ::testing::Values(font_case{8, 8, 8}, font_case{14, 8, 14},
                                           font_case{16, 8, 16}, font_case{9, 16, 8},
                                           font_case{15, 16, 14}, font_case{17, 16, 16}),
                         [](const auto& param_info) {
                             return "Font" + std::to_string(param_info.param.font);
                         });

TEST_F(ProducerText, FortyColumnScreenUsesTheDoubleWidthFont) {
    // At 40 columns the page takes font 17, 16 pixels wide, so the frame stays 640x400. 0x0C is
    // ink 12 on paper 0.
    text_width(0, 40, 0, 1);
    ASSERT_EQ(pending_error.load(), 0u);
    ASSERT_EQ(page(0).width, 40);
    ASSERT_EQ(page(0).font, 17);
    for (uint32_t i = 0; i < 16; ++i) page(0).palette[i] = 0xFF000000u | (i * 0x0F0F0F);
    put(0, 0, 'W', 0x0C);
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 640);
    EXPECT_EQ(f->height, 400);
    expect_cell(*f, 0, 0, 'W', page(0).palette[12], page(0).palette[0]);
}

TEST_F(ProducerText, BlinkingCellsChangeEveryEightFrameSlots) {
    const image_record& p = page(0);
    put(3, 2, 'Z', 0x80 | 0x2E);  // blinking yellow on green
    put(4, 2, 'Z', 0x2E);         // the same, not blinking
    // The phase is bit 3 of the tick count. Ticks 0 and 7 give phase 0, 8 and 15 phase 1, 16 phase
    // 0, 24 phase 1. Ticks 7 and 15 repeat a phase and make no frame, so newest() also accepts the
    // shown frame. present() frees older slots each round.
    for (int32_t tick : {0, 7, 8, 15, 16, 24}) {
        SCOPED_TRACE(tick);
        housekeeping_flags.frame_tick_count = tick;
        produce_frame();
        const software_frame* f = newest();
        ASSERT_NE(f, nullptr);
        const bool phase = (tick >> 3) & 1;
        // In phase 1 the foreground takes the background colour.
        expect_cell(*f, 3, 2, 'Z', phase ? p.palette[2] : p.palette[14], p.palette[2]);
        expect_cell(*f, 4, 2, 'Z', p.palette[14], p.palette[2]);
        present();
    }
}

TEST_F(ProducerText, SamePhaseMakesNoFrame) {
    put(3, 2, 'Z', 0x80 | 0x2E);
    // Ticks 8 and 15 share phase 1, so the second call makes no frame. Tick 16 starts phase 0 and
    // does.
    housekeeping_flags.frame_tick_count = 8;
    produce_frame();
    housekeeping_flags.frame_tick_count = 15;
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 1);
    housekeeping_flags.frame_tick_count = 16;
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 2);
}

TEST_F(ProducerText, OnlyChangedCellsAreRedrawn) {
    const image_record& p = page(0);
    put(0, 0, 'A', 0x07);
    produce_frame();
    software_frame* first = present();
    ASSERT_NE(first, nullptr);
    // Marks in the shown frame: a cell that stays the same keeps them, the
    // changed cell is drawn anew.
    constexpr uint32_t mark = 0xDEADBEEFu;
    // Pixel (100,5) lies in cell (12,0), which stays the same. Pixel 3 lies in cell (0,0), which
    // changes.
    first->pixels[5 * 640 + 100] = mark;  // cell (12, 0)
    first->pixels[3] = mark;              // cell (0, 0)
    put(0, 0, 'B', 0x1F);
    // The new frame starts from the shown one. The mark in the unchanged cell survives, the
    // changed cell is drawn anew, and every pixel from x = 8 on matches the first frame.
    produce_frame();
    const software_frame* second = newest_ready();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    expect_cell(*second, 0, 0, 'B', p.palette[15], p.palette[1]);
    EXPECT_EQ(at(*second, 100, 5), mark);
    for (int y = 0; y < 400; ++y) {
        for (int x = 8; x < 640; ++x) {
            ASSERT_EQ(at(*second, x, y), at(*first, x, y)) << x << "," << y;
        }
    }
}

TEST_F(ProducerText, PaletteChangeRedrawsTheWholeScreen) {
    produce_frame();
    software_frame* first = present();
    first->pixels[200 * 640 + 300] = 0xDEADBEEFu;
    // Every cell's paper changes. The mark at (300,200) is overwritten, and (0,0) also takes the
    // new colour.
    page(0).palette[0] = 0xFF0000FFu;
    produce_frame();
    const software_frame* second = newest_ready();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(at(*second, 300, 200), 0xFF0000FFu);
    EXPECT_EQ(at(*second, 0, 0), 0xFF0000FFu);
}

TEST_F(ProducerText, BlinkPhaseRedrawsOnlyBlinkingCells) {
    put(3, 2, 'Z', 0x80 | 0x2E);
    housekeeping_flags.frame_tick_count = 0;
    produce_frame();
    software_frame* first = present();
    // Cell (1, 0) does not blink; cell (0, 0) holds the cursor, whose phase
    // changes with the blink phase, so it is drawn anew.
    first->pixels[8] = 0xDEADBEEFu;
    // Pixel 8 is the top-left pixel of cell (1,0), and pixel 0 that of cell (0,0).
    first->pixels[0] = 0xDEADBEEFu;
    housekeeping_flags.frame_tick_count = 8;
    produce_frame();
    const software_frame* second = newest_ready();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(at(*second, 8, 0), 0xDEADBEEFu);
    EXPECT_EQ(at(*second, 0, 0), page(0).palette[0]);
    // In phase 1 the blinking cell's ink takes its paper colour, palette 2.
    expect_cell(*second, 3, 2, 'Z', page(0).palette[2], page(0).palette[2]);
}

struct cursor_case {
    int32_t font;
    uint8_t first_line, last_line;
    std::set<int> rows;
};

class ProducerCursor : public ProducerText, public ::testing::WithParamInterface<cursor_case> {};

TEST_P(ProducerCursor, ShapeFromStartAndEndLines) {
    const cursor_case cc = GetParam();
    image_record& p = page(0);
    p.font = cc.font;
    p.cursor_shown = 1;
    p.cursor_first_line = cc.first_line;
    p.cursor_last_line = cc.last_line;
    // The cursor position is counted from 1, so column 3, row 2 is cell (2,1). The cursor is drawn
    // in the cell's ink, palette 14. Tick 8 is phase 1, when it shows.
    p.cursor_col = 3;
    p.cursor_row = 2;
    put(2, 1, 'A', 0x1E);
    housekeeping_flags.frame_tick_count = 8;  // cursor phase 1
    produce_frame();
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    expect_cell(*f, 2, 1, 'A', p.palette[14], p.palette[1], cc.rows, p.palette[14]);
}

// Inclusive at both ends.
std::set<int> rows_from_to(int first, int last) {
    std::set<int> rows;
    for (int r = first; r <= last; ++r) rows.insert(r);
    return rows;
}

// Worked out from the cursor rule: bottom rows count up from the last row,
// from row 14 on 16-row fonts; the lower half is h div 2 rows.
INSTANTIATE_TEST_SUITE_P(
    ProducerShapes, ProducerCursor,
    ::testing::Values(cursor_case{16, 0, 0, {0}},                   // top row
                      cursor_case{16, 6, 7, {13, 14}},              // two bottom rows
                      cursor_case{16, 4, 4, {14}},                  // one bottom row
                      cursor_case{16, 7, 3, rows_from_to(3, 15)},   // end before start
                      cursor_case{16, 3, 3, {3}},                   // start = end <= 3
                      cursor_case{16, 5, 0, {}},                    // end 0, start not 0
                      cursor_case{16, 0, 3, rows_from_to(0, 3)},    // start <= 1, end <= 3
                      cursor_case{16, 1, 7, rows_from_to(1, 15)},   // start <= 1, end > 3
                      cursor_case{16, 2, 3, {2, 3}},                // start 2, end 3
                      cursor_case{16, 2, 4, {12, 13, 14}},          // start 2, end 4
                      cursor_case{16, 2, 9, rows_from_to(2, 15)},   // start 2, end > 4
                      cursor_case{16, 5, 7, {12, 13, 14}},          // three bottom rows
                      cursor_case{16, 3, 12, rows_from_to(8, 15)},  // lower half
                      cursor_case{16, 31, 20, {}},                  // starts below the cell
                      cursor_case{8, 6, 7, {6, 7}},                 // 8 rows: bottom is row 7
                      cursor_case{8, 4, 4, {7}}, cursor_case{8, 7, 3, rows_from_to(3, 7)},
                      cursor_case{8, 3, 7, rows_from_to(4, 7)}, cursor_case{14, 4, 4, {13}},
                      cursor_case{14, 6, 7, {12, 13}}, cursor_case{14, 3, 8, rows_from_to(7, 13)},
                      cursor_case{17, 6, 7, {13, 14}}),  // whole double-width cell
    [](const auto& param_info) {
        // Test names are built from the font and the start and end lines.
        const cursor_case& c = param_info.param;
        return "Font" + std::to_string(c.font) + "Start" + std::to_string(c.first_line) + "End" +
               std::to_string(c.last_line);
    });

TEST_F(ProducerText, CursorOnlyInPhaseOneAndWhenShown) {
    image_record& p = page(0);
    p.cursor_shown = 1;
    p.cursor_first_line = 0;
    p.cursor_last_line = 15;  // rows 0-15
    housekeeping_flags.frame_tick_count = 0;
    produce_frame();
    // Palette 7 is the ink of the default attribute. In phase 0 there are no cursor rows; in phase
    // 1 all 16 rows are lit.
    EXPECT_TRUE(lit_rows(*newest_ready(), 0, 0, p.palette[7]).empty());
    housekeeping_flags.frame_tick_count = 8;
    produce_frame();
    EXPECT_EQ(lit_rows(*newest_ready(), 0, 0, p.palette[7]), rows_from_to(0, 15));
    // Hiding it shows at the next phase change.
    p.cursor_shown = 0;
    housekeeping_flags.frame_tick_count = 16;
    produce_frame();
    // Tick 16 is phase 0 and tick 24 phase 1. Even in phase 1 the hidden cursor lights no rows.
    housekeeping_flags.frame_tick_count = 24;
    produce_frame();
    EXPECT_TRUE(lit_rows(*newest_ready(), 0, 0, p.palette[7]).empty());
}

TEST_F(ProducerText, CursorColourIgnoresTheBlinkSubstitution) {
    image_record& p = page(0);
    p.cursor_shown = 1;
    p.cursor_first_line = 0;
    p.cursor_last_line = 3;
    // In phase 1 this cell's ink would show as blue. The cursor rows still take the ink, red
    // (palette 12).
    put(0, 0, ' ', 0x80 | 0x1C);  // blinking red on blue
    housekeeping_flags.frame_tick_count = 8;
    produce_frame();
    EXPECT_EQ(lit_rows(*newest_ready(), 0, 0, p.palette[12]), rows_from_to(0, 3));
}

TEST_F(ProducerText, MovingTheCursorRedrawsBothCells) {
    image_record& p = page(0);
    p.cursor_shown = 1;
    p.cursor_first_line = 6;
    p.cursor_last_line = 7;
    p.cursor_col = 5;
    p.cursor_row = 1;
    housekeeping_flags.frame_tick_count = 8;
    produce_frame();
    software_frame* first = present();
    EXPECT_EQ(lit_rows(*first, 4, 0, p.palette[7]), (std::set<int>{13, 14}));
    // Pixel (600,30) lies in cell (75,1).
    first->pixels[30 * 640 + 600] = 0xDEADBEEFu;  // an unrelated cell
    p.cursor_col = 6;
    // Both cells are redrawn: the old one as a plain blank, the new cell (5,0) with the cursor.
    // Cell (75,1) keeps its mark.
    produce_frame();
    const software_frame* second = newest_ready();
    ASSERT_NE(second, nullptr);
    expect_cell(*second, 4, 0, ' ', p.palette[7], p.palette[0]);
    EXPECT_EQ(lit_rows(*second, 5, 0, p.palette[7]), (std::set<int>{13, 14}));
    EXPECT_EQ(at(*second, 600, 30), 0xDEADBEEFu);
}

TEST_F(ProducerText, AfterAFullLineTheCursorShowsAtTheNextRowStart) {
    image_record& p = page(0);
    p.cursor_shown = 1;
    p.cursor_first_line = 0;
    p.cursor_last_line = 0;
    p.cursor_col = 80;
    p.cursor_row = 5;
    // Column 80 with wrap_state 2 draws the cursor at the first cell of the next row, cell (0,5),
    // not at (79,4).
    p.wrap_state = 2;
    housekeeping_flags.frame_tick_count = 8;
    produce_frame();
    const software_frame* f = newest_ready();
    EXPECT_EQ(lit_rows(*f, 0, 5, p.palette[7]), (std::set<int>{0}));
    EXPECT_TRUE(lit_rows(*f, 79, 4, p.palette[7]).empty());
    // On the bottom row it stays where it is.
    p.cursor_row = 25;
    produce_frame();
    f = newest_ready();
    EXPECT_EQ(lit_rows(*f, 79, 24, p.palette[7]), (std::set<int>{0}));
    // Without the pending wrap it is on its own cell.
    p.wrap_state = 0;
    p.cursor_row = 5;
    produce_frame();
    f = newest_ready();
    EXPECT_EQ(lit_rows(*f, 79, 4, p.palette[7]), (std::set<int>{0}));
    EXPECT_TRUE(lit_rows(*f, 0, 5, p.palette[7]).empty());
}

TEST_F(ProducerText, UnknownFontMakesNoFrame) {
    // No glyphs exist for font 40. No frame is made, but the number is still used: frame_order is
    // 2.
    page(0).font = 40;  // no loaded fonts in this build
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 0);
    EXPECT_EQ(frame_producer.frame_order.load(), 2);
}

// ---------------------------------------------------------------------------
// The display_lock handshake
// ---------------------------------------------------------------------------

TEST_F(Producer, RequestedLockIsGrantedAndNoFrameIsMade) {
    display_handshake.lock = display_lock_state::requested;
    frame_producer.frame_done = 0;
    // A requested lock is granted and no frame is made. frame_order stays 1, yet frame_done is
    // set. Nothing is made while the lock stays granted, and a frame comes once it is free again.
    produce_frame();
    EXPECT_EQ(display_handshake.lock.load(), display_lock_state::granted);
    EXPECT_EQ(count_in(frame_free), 3);
    EXPECT_EQ(frame_producer.frame_order.load(), 1);
    EXPECT_EQ(frame_producer.frame_done.load(), 1);
    produce_frame();  // still granted: still nothing
    EXPECT_EQ(frame_producer.frame_order.load(), 1);
    display_handshake.lock = display_lock_state::free;
    produce_frame();
    EXPECT_EQ(count_in(frame_ready), 1);
}

TEST_F(Producer, ScreenModeChangesWhileFramesAreMade) {
    DialogScript dialogs;
    housekeeping_flags.auto_display = auto_display_state::on;
    // Auto display on and pipeline_started set, so the screen statements run as they would with a
    // live pipeline.
    display_handshake.pipeline_started = 1;
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::atomic<int> bad_sizes{0};
    // The housekeeping side: produces, and shows frames as the presenter does.
    std::thread producer([&] {
        while (!done.load()) {
            produce_frame();
            for (auto& s : frame_producer.software_frames) {
                int32_t expected = frame_ready;
                // Takes only ready slots, moving each to shown in one step, with acquire ordering
                // for the pixel reads that follow.
                if (s.state.compare_exchange_strong(expected, frame_shown,
                                                    std::memory_order_acquire)) {
                    const std::pair<int, int> size{s.width, s.height};
                    // The four accepted sizes are those of modes 12, 13, 0 and 10. A frame of any
                    // other size counts as bad.
                    if (size != std::pair{640, 480} && size != std::pair{320, 200} &&
                        size != std::pair{640, 400} && size != std::pair{640, 350})
                        ++bad_sizes;
                    // Reads every pixel, as an upload does.
                    uint32_t sum = 0;
                    for (int i = 0; i < s.width * s.height; ++i) sum += s.pixels[i];
                    if (sum == 1) ++bad_sizes;  // keeps the reads
                    ++frames;
                    // Release ordering, so the reads are finished before the slot is seen as free
                    // again.
                    s.state.store(frame_free, std::memory_order_release);
                }
            }
            std::this_thread::yield();
        }
    });
    const int32_t modes[] = {12, 13, 0, 10};
    for (int i = 0; i < 200; ++i) {
        // Every screen change must return with no error and with the lock free again.
        screen(modes[i % 4]);
        ASSERT_EQ(pending_error.load(), 0u);
        ASSERT_EQ(display_handshake.lock.load(), display_lock_state::free);
    }
    // A frame of the last layout comes through: its layout change invalidated
    // the frame cache.
    while (frames.load() == 0) std::this_thread::yield();
    done = true;
    producer.join();
    display_handshake.pipeline_started = 0;
    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(bad_sizes.load(), 0);
    // No alert may be shown while layouts change under the producer.
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------
// Display statements and the housekeeping frame slot
// ---------------------------------------------------------------------------

// Runs the housekeeping loop's frame slot every 2 ms until stopped.
class FrameSlotThread {
  public:
    FrameSlotThread()
        : thread_([this] {
              // The thread starts in the constructor. The destructor sets stop_ and joins, so a
              // scope in a test bounds the loop. stop_ is declared before thread_, so it is
              // initialised before the thread first reads it.
              while (!stop_.load()) {
                  housekeeping_frame_slot();
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~FrameSlotThread() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(Producer, DisplayNowWithAutoDisplayOffMakesTheFrameItself) {
    housekeeping_flags.auto_display = auto_display_state::off;
    // With auto display off, display_now makes the frame itself: one ready frame, with frame_done
    // set.
    display_now();
    EXPECT_EQ(count_in(frame_ready), 1);
    EXPECT_EQ(frame_producer.frame_done.load(), 1);
}

TEST_F(Producer, DisplayNowWithAutoDisplayOnWaitsForTheNextFrame) {
    housekeeping_flags.auto_display = auto_display_state::on;
    // frame_done is already 1 beforehand. After display_now returns, frame_order is at least 2, so
    // a frame was made while it waited.
    frame_producer.frame_done = 1;
    {
        FrameSlotThread loop;
        display_now();
        EXPECT_EQ(frame_producer.frame_done.load(), 1);
        EXPECT_GE(frame_producer.frame_order.load(), 2);
    }
    EXPECT_GE(count_in(frame_ready), 1);
}

TEST_F(Producer, DisplayNowDoesNotWaitOnceTheRuntimeStops) {
    housekeeping_flags.auto_display = auto_display_state::on;
    lifecycle.stopping = 1;
    // Returns without waiting, and frame_done stays 0.
    display_now();  // no loop makes frames any more
    EXPECT_EQ(frame_producer.frame_done.load(), 0);
    lifecycle.stopping = 0;
}

TEST_F(Producer, DisplayNowReturnsAtOnceWithAnErrorPending) {
    housekeeping_flags.auto_display = auto_display_state::off;
    pending_error = number(error_code::illegal_function_call);
    // No frame is made. take_error clears the error for later tests.
    display_now();
    EXPECT_EQ(frame_producer.frame_order.load(), 1);
    take_error();
}

TEST_F(Producer, StopAutoDisplayShowsTheLastStateThenLeavesItOff) {
    housekeeping_flags.auto_display = auto_display_state::on;
    page(0).pixels[0] = 'Q';
    {
        FrameSlotThread loop;
        // It returns with auto display off. The loop still counts three more ticks but frame_order
        // does not move. The last frame shows the 'Q': pixel (0,0) is ink exactly when the glyph's
        // first byte is set.
        stop_auto_display();
        EXPECT_EQ(housekeeping_flags.auto_display.load(), auto_display_state::off);
        const int64_t order = frame_producer.frame_order.load();
        // The loop still counts its slots but makes no frames.
        const int32_t ticks = housekeeping_flags.frame_tick_count.load();
        while (housekeeping_flags.frame_tick_count.load() < ticks + 3) std::this_thread::yield();
        EXPECT_EQ(frame_producer.frame_order.load(), order);
    }
    const software_frame* f = newest_ready();
    ASSERT_NE(f, nullptr);
    const image_record& p = page(0);
    EXPECT_EQ(at(*f, 0, 0) == p.palette[7], glyph_8x16['Q' * 128] != 0);
}

TEST_F(Producer, StopAutoDisplayWhenOffMakesTheFrameDirectly) {
    housekeeping_flags.auto_display = auto_display_state::off;
    // With auto display already off, the frame is made directly and auto display stays off.
    stop_auto_display();
    EXPECT_EQ(count_in(frame_ready), 1);
    EXPECT_EQ(housekeeping_flags.auto_display.load(), auto_display_state::off);
}

TEST_F(Producer, StopAutoDisplayDoesNothingWhileHidden) {
    housekeeping_flags.auto_display = auto_display_state::on;
    main_window.screen_hidden = 1;
    // Hidden: auto display stays on and no frame number is used.
    stop_auto_display();
    EXPECT_EQ(housekeeping_flags.auto_display.load(), auto_display_state::on);
    EXPECT_EQ(frame_producer.frame_order.load(), 1);
    main_window.screen_hidden = 0;
}

TEST_F(Producer, AutoDisplayOnHandsFramesBackToTheLoop) {
    housekeeping_flags.auto_display = auto_display_state::off;
    // Each frame slot counts a tick. It produces only when auto display is on: the tick count goes
    // 1 then 2, while frame_order moves only after auto_display_on.
    housekeeping_frame_slot();
    EXPECT_EQ(frame_producer.frame_order.load(), 1);
    EXPECT_EQ(housekeeping_flags.frame_tick_count.load(), 1);
    auto_display_on();
    EXPECT_EQ(housekeeping_flags.auto_display.load(), auto_display_state::on);
    housekeeping_frame_slot();
    EXPECT_EQ(frame_producer.frame_order.load(), 2);
    EXPECT_EQ(housekeeping_flags.frame_tick_count.load(), 2);
}

// ---------------------------------------------------------------------------
// Code-page map
// ---------------------------------------------------------------------------

class Codepage : public Producer {};

TEST_F(Codepage, InitialEntries) {
    // The initial map from each code to its code point. Codes 0, 32 and 255 share one value.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0x0020},   {1, 0x263A},   {2, 0x263B},   {7, 0x2022},   {13, 0x266A},  {16, 0x25BA},
        {17, 0x25C4},  {19, 0x203C},  {20, 0x00B6},  {21, 0x00A7},  {31, 0x25BC},  {32, 0x0020},
        {65, 0x0041},  {126, 0x007E}, {127, 0x2302}, {128, 0x00C7}, {158, 0x20A7}, {169, 0x2310},
        {176, 0x2591}, {196, 0x2500}, {205, 0x2550}, {219, 0x2588}, {225, 0x00DF}, {227, 0x03C0},
        {230, 0x00B5}, {236, 0x221E}, {249, 0x2219}, {250, 0x00B7}, {254, 0x25A0}, {255, 0x0020}};
    for (const auto& [code, point] : cases) EXPECT_EQ(codepage_entry(code), point) << code;
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(Codepage, SetAndRead) {
    // The arguments are code point first, then code. Code points 0 to 65535 are accepted, and so
    // is 0.
    set_codepage_entry(0x0416, 200);
    EXPECT_EQ(codepage_entry(200), 0x0416);
    set_codepage_entry(65535, 0);
    EXPECT_EQ(codepage_entry(0), 65535);
    set_codepage_entry(0, 255);
    EXPECT_EQ(codepage_entry(255), 0);
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(Codepage, OutOfRangeRaisesIllegalFunctionCall) {
    // A code point must lie within 0 to 65535 and a code within 0 to 255. A refused set leaves the
    // entry as it was, so entry 65 keeps its initial value.
    const std::pair<int32_t, int32_t> bad_sets[] = {{-1, 65}, {65536, 65}, {0x41, -1}, {0x41, 256}};
    for (const auto& [point, code] : bad_sets) {
        set_codepage_entry(point, code);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call)) << point << " " << code;
    }
    EXPECT_EQ(codepage_entry(65), 0x41);
    // Reading an out-of-range code gives 0 and raises illegal_function_call.
    for (int32_t code : {-1, 256, 100000}) {
        EXPECT_EQ(codepage_entry(code), 0) << code;
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    }
}

TEST_F(Codepage, PendingErrorLeavesEverything) {
    pending_error = number(error_code::out_of_memory);
    // With an error pending, the set is skipped, the read gives 0, and the pending error stays.
    // After clear_error, entry 65 still holds its initial value.
    set_codepage_entry(0x263A, 65);
    EXPECT_EQ(codepage_entry(1), 0);
    EXPECT_EQ(pending_error.load(), number(error_code::out_of_memory));
    clear_error();
    EXPECT_EQ(codepage_entry(65), 0x41);
}

}  // namespace

// software_frame.cpp — the frame producer: turns the display image into a
// 32-bit frame slot for the presenter. Text pages are drawn with the built-in
// glyphs, blinking attributes and the emulated hardware cursor; indexed pages
// are converted through their palette; 32-bit pages are copied. Nothing is
// rebuilt that did not change: whole frames are skipped by comparison with
// snapshots of the last one, and text frames redraw only changed cells.
#include "runtime/display/software_frame.h"
#include "runtime/api/errors.h"
#include "runtime/api/screen.h"
#include "runtime/api/timing.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "runtime/display/palette_conversion.h"
#include "runtime/display/presenter.h"
#include "runtime/display/window.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/platform/process.h"
#include "runtime/text/builtin_glyphs.h"
#include "runtime/text/glyph_tables.h"

namespace basic_runtime {

frame_producer_state frame_producer;

int32_t software_screen_display_position() {
    return presenter.display_order[layer_software_screen].load(std::memory_order_relaxed);
}

namespace {

// Allocation failures of frame buffers and snapshots end the program with the
// critical "Out of memory".

// State of the last frame, touched only by the producer. The producer never
// runs on two threads at once; auto_display hands it between the
// housekeeping thread and the program thread with release/acquire.
struct text_snapshot_state {
    // Character and attribute bytes as last drawn; one byte at start so that
    // the first text frame reallocates it.
    std::vector<uint8_t> cells = std::vector<uint8_t>(1);
    int32_t blink_phase = 0;
    int32_t cursor_phase = 0;
    int32_t cursor_col = -1, cursor_row = -1;
};
text_snapshot_state text_snapshot;
std::vector<uint8_t> page_snapshot(1);  // last converted indexed page
uint32_t palette_snapshot[256];         // palette the last frame was made with

enum class outcome { skipped, produced };

// A slot's order; the presenter reads it while choosing, so it is atomic.
int64_t order_of(const software_frame& slot) { return slot.order.load(std::memory_order_relaxed); }

void resize_snapshot(std::vector<uint8_t>& snapshot, size_t bytes) {
    try {
        snapshot.resize(bytes);
    } catch (const std::bad_alloc&) { raise_error(error_code::critical_out_of_memory); }
}

// Gives the slot room for width x height pixels (grown, never shrunk).
void ensure_buffer(software_frame& slot, int32_t width, int32_t height) {
    const int64_t needed = static_cast<int64_t>(width) * height * 4;
    if (slot.capacity < needed) {
        std::free(slot.pixels);
        slot.pixels = nullptr;
        slot.capacity = 0;
        void* pixels = needed <= INT32_MAX ? std::malloc(static_cast<size_t>(needed)) : nullptr;
        if (pixels == nullptr) raise_error(error_code::critical_out_of_memory);
        slot.pixels = static_cast<uint32_t*>(pixels);
        slot.capacity = static_cast<int32_t>(needed);
    }
    slot.width = width;
    slot.height = height;
}

// The producer grants a requested display_lock only here, at the start and
// the end of a call. Release: its reads of the pages come before the
// program thread replaces them.
void grant_display_lock() {
    auto requested = display_lock_state::requested;
    if (display_handshake.lock.compare_exchange_strong(requested, display_lock_state::granted,
                                                       std::memory_order_acq_rel,
                                                       std::memory_order_relaxed)) {
        std::this_thread::yield();
    }
}

// The end of every call that got past the hidden-screen test.
void close_call() {
    grant_display_lock();
    // A requested stop of auto display takes effect now that the last frame
    // is closed. Release: the snapshots pass to the program thread with it.
    auto last_frame = auto_display_state::last_frame;
    housekeeping_flags.auto_display.compare_exchange_strong(
        last_frame, auto_display_state::off, std::memory_order_release, std::memory_order_relaxed);
    frame_producer.frame_done.store(1, std::memory_order_release);
}

// A slot to produce into: the last free slot in index order, else the oldest
// ready frame the presenter has not picked up; null when there is neither.
software_frame* take_slot() {
    for (;;) {
        software_frame* free_slot = nullptr;
        software_frame* oldest_ready = nullptr;
        int64_t oldest_order = 0;
        const int64_t current = frame_producer.frame_order.load(std::memory_order_relaxed);
        for (software_frame& slot : frame_producer.software_frames) {
            // Acquire: a slot the presenter freed is no longer read by it.
            const int32_t state = slot.state.load(std::memory_order_acquire);
            if (state == frame_free) {
                free_slot = &slot;
            } else if (state == frame_ready) {
                const int64_t order = order_of(slot);
                if (order < current && (oldest_ready == nullptr || order < oldest_order)) {
                    oldest_ready = &slot;
                    oldest_order = order;
                }
            }
        }
        // The presenter never takes a free slot, so a plain store claims it.
        if (free_slot != nullptr) {
            free_slot->state.store(frame_being_produced, std::memory_order_relaxed);
            return free_slot;
        }
        if (oldest_ready == nullptr) return nullptr;
        int32_t expected = frame_ready;
        if (oldest_ready->state.compare_exchange_strong(expected, frame_being_produced,
                                                        std::memory_order_acquire)) {
            return oldest_ready;
        }
        // The presenter took that frame meanwhile: choose again.
    }
}

// The newest frame made (ready or shown), or null.
const software_frame* newest_frame() {
    const software_frame* newest = nullptr;
    int64_t newest_order = 0;
    for (const software_frame& slot : frame_producer.software_frames) {
        const int32_t state = slot.state.load(std::memory_order_acquire);
        if (state != frame_ready && state != frame_shown) continue;
        const int64_t order = order_of(slot);
        if (newest == nullptr || order > newest_order) {
            newest = &slot;
            newest_order = order;
        }
    }
    return newest;
}

// ---------------------------------------------------------------------------
// Text images
// ---------------------------------------------------------------------------

// The glyphs of a built-in font whose cell is width x height; false for any
// other font (a text screen in a loaded font is not converted).
bool glyph_source_of(int32_t font, int32_t width, int32_t height, builtin_glyphs& source) {
    return builtin_glyphs_of(font, source) && width == (source.double_width ? 16 : 8) &&
           height == source.rows;
}

struct row_range {
    int32_t first, last;  // empty when first > last
};

// Rows of a cell of height h lit by a cursor with start line s and end line e.
row_range cursor_rows(int32_t s, int32_t e, int32_t h) {
    constexpr row_range none{0, -1};
    // Bottom rows count upward from the last row; on 16-row fonts from row 14.
    const int32_t bottom = h == 16 ? 14 : h - 1;
    const auto bottom_rows = [&](int32_t n) {
        return row_range{std::max(bottom - n + 1, 0), bottom};
    };
    // A range is lit only when it starts inside the cell.
    const auto rows = [&](int32_t x, int32_t y) {
        return x < h ? row_range{x, std::min(y, h - 1)} : none;
    };
    if (e == 0) return s == 0 ? rows(0, 0) : none;
    if (e < s) return rows(e, h - 1);
    if (s == e) return s <= 3 ? rows(s, s) : bottom_rows(1);
    if (s >= 3) {
        if (e - s == 1) return bottom_rows(2);
        if (e - s == 2) return bottom_rows(3);
        return row_range{h - h / 2, h - 1};  // the lower half
    }
    if (s <= 1) return e <= 3 ? rows(s, e) : rows(s, h - 1);
    // s = 2
    if (e == 3) return rows(2, 3);
    if (e == 4) return bottom_rows(3);
    return rows(2, h - 1);
}

struct text_layout {
    uint32_t* frame;  // top-left pixel of the frame
    int32_t stride;   // pixels per frame row
    int32_t cell_width, cell_height;
    builtin_glyphs glyphs;
};

void draw_cell(const text_layout& t, int32_t col, int32_t row, uint8_t c, uint8_t a,
               int32_t blink_phase) {
    uint32_t fore = a & 15u;
    const uint32_t back = (a >> 4) & 7u;
    if ((a & 0x80) && blink_phase == 1) fore = back;
    const uint32_t ink = palette_snapshot[fore], paper = palette_snapshot[back];
    const uint8_t* glyph = t.glyphs.glyph(c);
    uint32_t* out = t.frame + static_cast<size_t>(row) * t.cell_height * t.stride +
                    static_cast<size_t>(col) * t.cell_width;
    for (int32_t y = 0; y < t.cell_height; ++y, glyph += 8, out += t.stride) {
        if (t.glyphs.double_width) {
            for (int32_t x = 0; x < 16; ++x) out[x] = glyph[x >> 1] ? ink : paper;
        } else {
            for (int32_t x = 0; x < 8; ++x) out[x] = glyph[x] ? ink : paper;
        }
    }
}

void draw_cursor(const text_layout& t, const image_record& image, int32_t col, int32_t row,
                 uint8_t a) {
    const row_range lit =
        cursor_rows(image.cursor_first_line, image.cursor_last_line, t.cell_height);
    const uint32_t colour = palette_snapshot[a & 15u];
    for (int32_t y = lit.first; y <= lit.last; ++y) {
        uint32_t* out = t.frame + (static_cast<size_t>(row) * t.cell_height + y) * t.stride +
                        static_cast<size_t>(col) * t.cell_width;
        std::fill(out, out + t.cell_width, colour);
    }
}

outcome produce_text(software_frame& slot, const image_record& image, int32_t cell_width,
                     int32_t cell_height) {
    text_layout t{};
    if (!glyph_source_of(image.font, cell_width, cell_height, t.glyphs)) return outcome::skipped;
    if (image.palette == nullptr) return outcome::skipped;
    const int32_t cols = image.width, rows = image.height;
    const size_t cell_bytes = static_cast<size_t>(cols) * rows * 2;

    bool valid = display_handshake.frame_cache_valid.load(std::memory_order_relaxed) != 0;
    if (text_snapshot.cells.size() != cell_bytes) {
        resize_snapshot(text_snapshot.cells, cell_bytes);
        valid = false;
    }
    if (software_screen_display_position() == 0 && valid) return outcome::skipped;

    if (!valid) {
        std::memcpy(palette_snapshot, image.palette, sizeof palette_snapshot);
    } else if (std::memcmp(palette_snapshot, image.palette, sizeof palette_snapshot) != 0) {
        std::memcpy(palette_snapshot, image.palette, sizeof palette_snapshot);
        valid = false;
    }

    const uint8_t* cells = image.pixels;
    uint8_t* snapshot = text_snapshot.cells.data();
    bool changed = valid && std::memcmp(cells, snapshot, cell_bytes) != 0;

    // Blink and cursor phases change every 8 frame slots.
    const int32_t phase =
        (housekeeping_flags.frame_tick_count.load(std::memory_order_relaxed) >> 3) & 1;
    int32_t cursor_col = image.cursor_col - 1, cursor_row = image.cursor_row - 1;
    // After a full line the next output starts on the next row: show it there.
    if (image.wrap_state == 2 && cursor_row < rows - 1) {
        cursor_col = 0;
        ++cursor_row;
    }
    const bool blink_changed = phase != text_snapshot.blink_phase;
    const bool cursor_phase_changed = phase != text_snapshot.cursor_phase;
    const bool cursor_cell_changed =
        cursor_col != text_snapshot.cursor_col || cursor_row != text_snapshot.cursor_row;
    if (valid && (blink_changed || cursor_phase_changed || cursor_cell_changed)) changed = true;
    if (!valid) changed = true;
    if (!changed) return outcome::skipped;

    ensure_buffer(slot, cols * cell_width, rows * cell_height);
    if (valid) {
        // Start from the newest frame and redraw only what changed.
        const software_frame* newest = newest_frame();
        if (newest == nullptr) {
            alert_box("Text Screen Update: Failed to locate previous frame's data for comparison");
            valid = false;
        } else if (newest->width != slot.width || newest->height != slot.height) {
            // A frame of another layout cannot serve as the base.
            valid = false;
        } else {
            std::memcpy(slot.pixels, newest->pixels,
                        static_cast<size_t>(slot.width) * static_cast<size_t>(slot.height) * 4);
        }
    }

    t.frame = slot.pixels;
    t.stride = slot.width;
    t.cell_width = cell_width;
    t.cell_height = cell_height;
    const bool cursor_visible = image.cursor_shown != 0 && phase == 1;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < cols; ++col) {
            const size_t i = (static_cast<size_t>(row) * cols + col) * 2;
            const uint8_t c = cells[i], a = cells[i + 1];
            const bool at_cursor = col == cursor_col && row == cursor_row;
            const bool at_old_cursor =
                col == text_snapshot.cursor_col && row == text_snapshot.cursor_row;
            const bool keep = valid && c == snapshot[i] && a == snapshot[i + 1] &&
                              !((a & 0x80) && blink_changed) &&
                              !(at_cursor && (cursor_phase_changed || cursor_cell_changed)) &&
                              !(at_old_cursor && cursor_cell_changed);
            if (keep) continue;
            snapshot[i] = c;
            snapshot[i + 1] = a;
            draw_cell(t, col, row, c, a, phase);
            if (cursor_visible && at_cursor) draw_cursor(t, image, col, row, a);
        }
    }

    text_snapshot.blink_phase = phase;
    text_snapshot.cursor_phase = phase;
    text_snapshot.cursor_col = cursor_col;
    text_snapshot.cursor_row = cursor_row;
    display_handshake.frame_cache_valid.store(1, std::memory_order_relaxed);
    return outcome::produced;
}

// ---------------------------------------------------------------------------
// Graphics images
// ---------------------------------------------------------------------------

outcome produce_32_bit(software_frame& slot, const image_record& image) {
    const int32_t width = image.width, height = image.height;
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    const software_frame* newest = newest_frame();
    const bool must = frame_producer.force_refresh.load(std::memory_order_relaxed) != 0 ||
                      newest == nullptr ||
                      display_handshake.frame_cache_valid.load(std::memory_order_relaxed) == 0 ||
                      newest->width != width || newest->height != height;
    if (!must) {
        if (software_screen_display_position() == 0) return outcome::skipped;
        if (std::memcmp(newest->pixels, image.pixels, bytes) == 0) return outcome::skipped;
    }
    ensure_buffer(slot, width, height);
    std::memcpy(slot.pixels, image.pixels, bytes);
    return outcome::produced;
}

// Mode 10 shows colours 0-3 by the attribute numbers in entries 4-7, in a
// blink phase that flips every 512 ms.
void update_mode10_palette(image_record& image) {
    const int32_t phase = (clock_ms() >> 9) & 1;
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t attribute = image.palette[4 + i];
        // Attribute numbers run 0-8; any other value shows black.
        image.palette[i] =
            attribute <= 8 ? default_palettes.mode10_colour_pairs[phase * 9 + attribute] : 0;
    }
}

outcome produce_indexed(software_frame& slot, image_record& image) {
    if (image.palette == nullptr) return outcome::skipped;
    if (image.mode == 10) update_mode10_palette(image);
    const int32_t bits = image.bits_per_pixel;
    const size_t entries = bits >= 8 ? 256 : size_t{1} << bits;
    const size_t bytes = static_cast<size_t>(image.width) * image.height;

    bool produce;
    if (page_snapshot.size() != bytes) {
        resize_snapshot(page_snapshot, bytes);
        produce = true;
    } else if (frame_producer.force_refresh.load(std::memory_order_relaxed) != 0) {
        produce = true;
    } else if (software_screen_display_position() == 0) {
        return outcome::skipped;
    } else {
        produce = std::memcmp(image.pixels, page_snapshot.data(), bytes) != 0 ||
                  std::memcmp(image.palette, palette_snapshot, entries * 4) != 0 ||
                  display_handshake.frame_cache_valid.load(std::memory_order_relaxed) == 0;
    }
    if (!produce) return outcome::skipped;

    ensure_buffer(slot, image.width, image.height);
    std::memcpy(palette_snapshot, image.palette, entries * 4);
    // Each page byte is read once: the snapshot and the frame hold the same
    // pixels even while the program draws on.
    convert_indexed(image.pixels, page_snapshot.data(), slot.pixels, bytes, palette_snapshot,
                    entries <= 16);
    return outcome::produced;
}

}  // namespace

void init_software_frames() {
    for (software_frame& slot : frame_producer.software_frames) {
        std::free(slot.pixels);
        slot.pixels = nullptr;
        slot.width = slot.height = slot.capacity = 0;
        slot.order.store(0, std::memory_order_relaxed);
        slot.state.store(frame_free, std::memory_order_release);
    }
    frame_producer.frame_order.store(1, std::memory_order_relaxed);
    frame_producer.latest_frame_order.store(0, std::memory_order_relaxed);
    frame_producer.frame_done.store(0, std::memory_order_relaxed);
    frame_producer.force_refresh.store(0, std::memory_order_relaxed);
    frame_producer.frame_width.store(0, std::memory_order_relaxed);
    frame_producer.frame_height.store(0, std::memory_order_relaxed);
    text_snapshot = text_snapshot_state{};
    page_snapshot.assign(1, 0);
    std::memset(palette_snapshot, 0, sizeof palette_snapshot);
    std::memcpy(frame_producer.codepage_map, cp437_code_points, sizeof frame_producer.codepage_map);
}

void produce_frame() {
    grant_display_lock();
    if (main_window.screen_hidden.load(std::memory_order_relaxed) != 0) {
        // No frame while hidden; a waiting stop of auto display still ends,
        // so that its waiter is not held for ever.
        auto last_frame = auto_display_state::last_frame;
        housekeeping_flags.auto_display.compare_exchange_strong(last_frame, auto_display_state::off,
                                                                std::memory_order_release,
                                                                std::memory_order_relaxed);
        frame_producer.frame_done.store(1, std::memory_order_release);
        return;
    }
    // Acquire: a page change that has ended is seen whole.
    if (display_handshake.lock.load(std::memory_order_acquire) != display_lock_state::free) {
        close_call();
        return;
    }

    software_frame* slot = take_slot();
    if (slot == nullptr) {
        alert_box("Software frame buffer: Failed to find available frame");
        return;
    }
    slot->order.store(frame_producer.frame_order.fetch_add(1, std::memory_order_relaxed),
                      std::memory_order_relaxed);

    outcome result = outcome::skipped;
    if (image_record* image = image_table.display_image.load(std::memory_order_acquire);
        image != nullptr) {
        int32_t width = image->width, height = image->height;
        int32_t cell_width = 0, cell_height = 0;
        if (image->mode == 0) {
            cell_width = font_width(image->font);
            cell_height = font_height(image->font);
            width *= cell_width;
            height *= cell_height;
        }
        frame_producer.frame_width.store(width, std::memory_order_relaxed);
        frame_producer.frame_height.store(height, std::memory_order_relaxed);
        if (width > 0 && height > 0 && image->pixels != nullptr) {
            if (image->mode == 0) {
                result = produce_text(*slot, *image, cell_width, cell_height);
            } else if (image->bits_per_pixel == 32) {
                result = produce_32_bit(*slot, *image);
            } else {
                result = produce_indexed(*slot, *image);
            }
        }
    }

    const int64_t order = order_of(*slot);
    if (result == outcome::produced) {
        frame_producer.force_refresh.store(0, std::memory_order_relaxed);
        display_handshake.frame_cache_valid.store(1, std::memory_order_relaxed);
        slot->state.store(frame_ready, std::memory_order_release);
        frame_producer.latest_frame_order.store(order, std::memory_order_release);
    } else {
        int32_t held = frame_being_produced;
        if (slot->state.compare_exchange_strong(held, frame_free, std::memory_order_release,
                                                std::memory_order_relaxed)) {
            frame_producer.latest_frame_order.store(order, std::memory_order_release);
        }
    }
    close_call();
}

void display_now() {
    if (error_pending()) return;
    if (housekeeping_flags.auto_display.load(std::memory_order_acquire) !=
        auto_display_state::off) {
        frame_producer.frame_done.store(0, std::memory_order_relaxed);
        // The wait also ends when the runtime stops, which no longer makes frames.
        while (frame_producer.frame_done.load(std::memory_order_acquire) == 0 &&
               lifecycle.stopping.load(std::memory_order_relaxed) == 0) {
            sleep_ms(1);
        }
    } else {
        produce_frame();
    }
}

void stop_auto_display() {
    if (main_window.screen_hidden.load(std::memory_order_relaxed) != 0) return;
    if (housekeeping_flags.auto_display.load(std::memory_order_acquire) !=
        auto_display_state::off) {
        housekeeping_flags.auto_display.store(auto_display_state::last_frame,
                                              std::memory_order_relaxed);
        // Acquire: the producer's state passes to this thread as it turns the display off.
        while (housekeeping_flags.auto_display.load(std::memory_order_acquire) !=
                   auto_display_state::off &&
               lifecycle.stopping.load(std::memory_order_relaxed) == 0) {
            sleep_ms(1);
        }
    } else {
        produce_frame();
    }
}

void show_last_frame_before_fatal_box() {
    // Only the program thread may stop the automatic display, and not in the
    // middle of a screen change, where the producer waits for it.
    if (current_thread() == runtime_thread::program &&
        display_handshake.lock.load(std::memory_order_acquire) == display_lock_state::free)
        stop_auto_display();
}

void auto_display_on() {
    if (error_pending()) return;
    // Release: frames this thread produced come before the loop's next one.
    housekeeping_flags.auto_display.store(auto_display_state::on, std::memory_order_release);
}

void set_codepage_entry(int32_t code_point, int32_t character) {
    if (error_pending()) return;
    if (code_point < 0 || code_point > 65535 || character < 0 || character > 255) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    frame_producer.codepage_map[character] = static_cast<uint16_t>(code_point);
}

int32_t codepage_entry(int32_t character) {
    if (error_pending()) return 0;
    if (character < 0 || character > 255) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    return frame_producer.codepage_map[character];
}

}  // namespace basic_runtime

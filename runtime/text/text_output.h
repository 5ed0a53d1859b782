// text_output.h — the text output engine as the rest of the runtime sees it:
// drawing one character, line ends and scrolling, and the printer page
// behind LPRINT (the soft-key line's state is part of the screen's,
// screen_state.h). Compiled programs reach the engine through runtime.h
// only.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/api/types.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

// ---------------------------------------------------------------------------
// Characters and lines (program thread)
// ---------------------------------------------------------------------------

// Draws character c at the destination's text cursor; the cursor stays.
// Text images get a cell, graphics images the glyph of their font.
void put_char(uint32_t c);
// Pixels the cursor moves for c: the font width for fixed-width fonts; for a
// loaded proportional font the glyph's advance, 0 when it cannot be had.
int32_t char_advance(uint32_t c);
// Cursor to column 1 of the next row, scrolling the text view (or, while
// printer output runs, flushing and clearing the printer page) below its end.
void new_line();
// Proportional fonts: clears the cursor's text row from the cursor to the
// next multiple of `spacing` pixels and puts the cursor there; when that stop
// lies beyond the line, clears to the line's end and starts a new line
// instead, answering false.
bool advance_to_pixel_stop(int32_t spacing);
// Starts a new line when the text would not fit on the rest of the current
// one. The string is only measured: a temporary is not freed.
void fit_or_new_line(rt_string* text);

// True when the image prints with a proportional font (never on text images).
bool has_proportional_font(const image_record& image);

// A descriptor over bytes the caller keeps (not a temporary, not registered
// in any string list), for printing text that is no runtime string.
inline rt_string borrowed_string(const uint8_t* bytes, int32_t length) {
    rt_string s{};
    s.characters = const_cast<uint8_t*>(bytes);
    s.length = length;
    s.external = 1;
    return s;
}

// The output engine's switches and the hooks other modules install.
struct text_output_state {
    // Draws c in a loaded font (handle 32 and up) at the destination's text
    // cursor; installed by the font module, null while none is.
    void (*loaded_glyph_drawer)(uint32_t c) = nullptr;
    // The file layer's current column (1-based) of an open file, 0 when the
    // number names none; installed by the file layer, null while there is none.
    // TAB for a file counts from it.
    int32_t (*print_file_column)(int32_t file_number) = nullptr;

    // Set by the control-character statement: control codes print as glyphs.
    int32_t control_chars_off = 0;
    // Set around single-character prints of the soft-key line: control codes
    // print as glyphs.
    int32_t glyph_only_output = 0;
};
extern text_output_state text_output;

// ---------------------------------------------------------------------------
// Printer page
// ---------------------------------------------------------------------------

// The printer page and its head; the program thread prints, the housekeeping
// thread flushes.
struct printer_state {
    // Image handle of the 640 x 960 printer page; 0 until the first printer output.
    int32_t printer_page = 0;
    // Printer head column, 1 up to printer_width (program thread).
    int32_t printer_column = 1;
    // Set while printer_print runs on the program thread.
    std::atomic<int32_t> printer_active{0};
    // The page holds output not yet flushed.
    std::atomic<int32_t> printer_unflushed{0};
    // Held by the housekeeping thread while it runs the flush check.
    std::atomic<int32_t> printer_busy{0};
    // TIMER value (0.001 s steps) of the last printer output.
    std::atomic<double> printer_last_output{0.0};
};
extern printer_state printer;

// Would send the page to a printer; this build has none, so it does nothing.
void printer_flush();
// Housekeeping thread, every cycle: flushes and clears the page 10 s after the
// last output. Skipped while printer output runs.
void printer_flush_check();
// The same check at a given clock_ms reading.
void printer_flush_check_at(int64_t now_ms);
// Shutdown, after the other threads have ended: flushes unflushed output.
void printer_shutdown_flush();
// Program thread: the printer page's slot, creating the page on first use;
// 0 when it cannot be created. Also applies a clear that the flush check made.
int32_t printer_page_slot();
// Forgets the printer page and the printer state, as at start-up; for a
// fresh image table, in which the old page no longer exists.
void reset_printer_state();

}  // namespace basic_runtime

// printer_page.cpp — LPRINT and LPOS: printer output goes to a 640 x 960
// page image (60 rows of the 8 x 16 font, black on white) that would be sent
// to a printer when full, on a form feed, 10 seconds after the last output,
// and at shutdown. This build has no printer, so a flush only clears the page.
//
// The housekeeping thread runs the 10-second check. It touches only the
// page's pixels, never the image table: printer output and the check exclude
// each other through printer.printer_active and printer.printer_busy (each side raises its
// own flag before it looks at the other's), and the cursor part of the clear
// is applied by the program thread when it next uses the page.
#include <cmath>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/api/timing.h"
#include "runtime/core/timing.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/image/printer_width.h"
#include "runtime/platform/process.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

printer_state printer;

namespace {

constexpr int32_t page_width = 640, page_height = 960, page_mode = 13;
constexpr int32_t page_font = 16, page_rows = 60;
constexpr uint32_t ink = 0, paper = 15;
constexpr int32_t busy_wait_ms = 64;
constexpr double flush_after_seconds = 10.0;

// The page's pixels for the flush check, published once the page exists.
std::atomic<uint8_t*> page_pixels{nullptr};
// The check cleared the pixels; the cursor still has to go home.
std::atomic<int32_t> page_cleared{0};

double timer_now(int64_t now_ms) { return timer_at(now_ms, 0.001, 1); }

// The new page, cleared to paper, in font 16, ink on paper, all 60 rows the
// text view. Set directly rather than through CLS, COLOR and VIEW PRINT, so a
// pending error cannot leave it half made.
int32_t create_printer_page() {
    const int32_t slot = create_image(page_width, page_height, page_mode);
    if (slot == 0) return 0;
    image_record& page = *image_at(slot);
    page.ownership_flags |= kept_by_runtime;
    std::memset(page.pixels, paper, static_cast<size_t>(page_width) * page_height);
    apply_font(page_font, &page);
    page.foreground = ink;
    page.background = paper;
    page.text_top = 1;
    page.text_bottom = page_rows;
    page.cursor_row = 1;
    page.cursor_col = 1;
    page.wrap_state = 0;
    printer.printer_page = -slot;
    page_pixels.store(page.pixels, std::memory_order_release);
    return slot;
}

}  // namespace

void printer_flush() {}

void reset_printer_state() {
    printer.printer_page = 0;
    printer.printer_column = 1;
    printer.printer_active.store(0);
    printer.printer_unflushed.store(0);
    printer.printer_busy.store(0);
    printer.printer_last_output.store(0.0);
    page_pixels.store(nullptr);
    page_cleared.store(0);
}

int32_t printer_page_slot() {
    if (printer.printer_page == 0) return create_printer_page();
    const int32_t slot = -printer.printer_page;
    if (page_cleared.exchange(0, std::memory_order_acquire) != 0) {
        image_record& page = *image_at(slot);
        page.cursor_row = page.text_top;
        page.cursor_col = 1;
    }
    return slot;
}

void printer_print(rt_string* text, int32_t new_line) {
    // Raised before looking at printer.printer_busy: a check that starts from now on
    // sees it and stays out; one already running is waited for.
    printer.printer_active.store(1);
    while (printer.printer_busy.load() != 0) {
        if (lifecycle.stopping.load(std::memory_order_acquire)) park_program_thread();
        sleep_ms(busy_wait_ms);
    }

    const int32_t saved = image_table.destination_slot;
    const int32_t slot = printer_page_slot();
    if (slot == 0) {
        if (text->temporary) string_free(text);
        printer.printer_active.store(0);
        return;
    }
    set_destination_slot(slot);
    printer.printer_unflushed.store(1, std::memory_order_relaxed);
    printer.printer_last_output.store(timer_now(clock_ms()), std::memory_order_relaxed);
    print_string(text, new_line);
    set_destination_slot(saved);
    printer.printer_active.store(0);
}

int32_t printer_pos(int32_t n) {
    if (n < 0 || n > 3) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    return printer.printer_column;
}

void printer_flush_check_at(int64_t now_ms) {
    printer.printer_busy.store(1);
    if (printer.printer_active.load() == 0 &&
        printer.printer_unflushed.load(std::memory_order_relaxed) != 0 &&
        std::fabs(printer.printer_last_output.load(std::memory_order_relaxed) -
                  timer_now(now_ms)) >= flush_after_seconds) {
        printer_flush();
        printer.printer_unflushed.store(0, std::memory_order_relaxed);
        if (uint8_t* pixels = page_pixels.load(std::memory_order_acquire)) {
            std::memset(pixels, paper, static_cast<size_t>(page_width) * page_height);
            page_cleared.store(1, std::memory_order_release);
        }
    }
    printer.printer_busy.store(0);
}

void printer_flush_check() { printer_flush_check_at(clock_ms()); }

void printer_shutdown_flush() {
    if (printer.printer_unflushed.load(std::memory_order_relaxed) == 0) return;
    printer_flush();
    printer.printer_unflushed.store(0, std::memory_order_relaxed);
}

}  // namespace basic_runtime

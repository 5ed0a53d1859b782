// text_scroll.cpp — the line end: the cursor moves to the start of the next
// row, and below the text view the view scrolls up one row (one block move,
// one fill) or, while printer output runs, the printer page is flushed and
// cleared.
#include <algorithm>
#include <cstring>

#include "runtime/api/graphics.h"
#include "runtime/image/font_metrics.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

constexpr uint32_t printer_paper = 15;

void scroll_text_cells(image_record& image) {
    const int32_t top = std::max<int32_t>(image.text_top, 1);
    const int32_t bottom = std::min<int32_t>(image.text_bottom, image.height);
    if (top > bottom) return;
    const size_t row_cells = image.width;
    uint16_t* cells = reinterpret_cast<uint16_t*>(image.pixels);
    uint16_t* first = cells + static_cast<size_t>(top - 1) * row_cells;
    std::memmove(first, first + row_cells, static_cast<size_t>(bottom - top) * row_cells * 2);
    const uint32_t fg = static_cast<uint32_t>(image.foreground);
    const auto attribute =
        static_cast<uint8_t>(((image.background & 7) * 2 + (fg & 16)) * 8 + (fg & 15));
    std::fill_n(cells + static_cast<size_t>(bottom - 1) * row_cells, row_cells,
                static_cast<uint16_t>(0x20 | attribute << 8));
}

void scroll_text_pixels(image_record& image) {
    const int32_t h = font_height(image.font);
    // Pixel rows of the view; an image too small for its grid keeps what fits.
    const int32_t first = (image.text_top - 1) * h;
    const int32_t end = std::min<int32_t>(image.text_bottom * h, image.height);
    if (first < 0 || first >= end) return;
    const size_t row_bytes = static_cast<size_t>(image.width) * image.bytes_per_pixel;
    uint8_t* base = image.pixels + static_cast<size_t>(first) * row_bytes;
    const int32_t moved_rows = std::max(end - first - h, 0);
    std::memmove(base, base + static_cast<size_t>(h) * row_bytes,
                 static_cast<size_t>(moved_rows) * row_bytes);

    // The freed text row gets the background, stored as it is (no blending).
    uint8_t* freed = image.pixels + static_cast<size_t>(first + moved_rows) * row_bytes;
    const size_t freed_bytes = static_cast<size_t>(end - first - moved_rows) * row_bytes;
    if (image.bytes_per_pixel == 4)
        std::fill_n(reinterpret_cast<uint32_t*>(freed), freed_bytes / 4, image.background);
    else
        std::memset(freed, static_cast<uint8_t>(image.background), freed_bytes);
}

}  // namespace

void new_line() {
    image_record& image = *image_table.destination_image;
    ++image.cursor_row;
    image.cursor_col = 1;
    if (image.cursor_row <= image.text_bottom) return;
    if (printer.printer_active.load(std::memory_order_relaxed) != 0) {
        printer_flush();
        clear_screen(0, printer_paper, 2);
        printer.printer_unflushed.store(0, std::memory_order_relaxed);
        return;
    }
    if (image.is_text)
        scroll_text_cells(image);
    else
        scroll_text_pixels(image);
    image.cursor_row = image.text_bottom;
}

}  // namespace basic_runtime

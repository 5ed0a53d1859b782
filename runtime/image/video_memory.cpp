// video_memory.cpp — reading and writing the emulated memory with the screen
// pages showing through their windows.
#include "runtime/image/video_memory.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/image/image_record.h"
#include "runtime/legacy/low_memory.h"

namespace basic_runtime {

namespace {

// The record of an existing screen page, or null; a write creates the page.
image_record* screen_page(int32_t page, bool create) {
    if (page < 0 || page >= max_screen_pages) return nullptr;
    const auto index = static_cast<size_t>(page);
    int32_t slot = index < image_table.page_table.size() ? image_table.page_table[index] : 0;
    if (slot == 0 && create) slot = page_image(page);
    return slot != 0 ? image_at(slot) : nullptr;
}

// One stretch of addresses that map to one place: `bytes` is null where
// nothing holds them.
struct memory_piece {
    uint8_t* bytes;
    std::size_t count;
};

memory_piece piece_at(std::size_t address, std::size_t count, bool writing) {
    const image_record* screen = screen_page(0, false);
    if (screen && screen->is_text && address >= text_window_start && address < text_window_end) {
        const std::size_t cells = std::size_t{screen->width} * screen->height * 2;
        const std::size_t page_bytes = std::bit_ceil(cells);
        const std::size_t offset = address - text_window_start;
        const std::size_t inside = offset % page_bytes;
        const std::size_t to_page_end = std::min(page_bytes - inside, text_window_end - address);
        image_record* page = screen_page(static_cast<int32_t>(offset / page_bytes), writing);
        if (inside >= cells || !page || !page->is_text)
            return {nullptr, std::min(count, to_page_end)};
        return {page->pixels + inside, std::min({count, cells - inside, to_page_end})};
    }
    if (screen && !screen->is_text && screen->bytes_per_pixel == 1 && screen->bits_per_pixel == 8 &&
        address >= graphics_window_start && address < graphics_window_end) {
        const std::size_t size = std::size_t{screen->width} * screen->height;
        const std::size_t offset = address - graphics_window_start;
        const std::size_t to_end = graphics_window_end - address;
        image_record* page = screen_page(0, writing);
        if (offset >= size || !page) return {nullptr, std::min(count, to_end)};
        return {page->pixels + offset, std::min({count, size - offset, to_end})};
    }
    if (address >= low_memory_size) return {nullptr, count};
    // Low memory up to the next window that may map elsewhere.
    std::size_t limit = low_memory_size;
    for (const std::size_t boundary :
         {graphics_window_start, graphics_window_end, text_window_start, text_window_end})
        if (boundary > address) limit = std::min(limit, boundary);
    return {low_memory + address, std::min(count, limit - address)};
}

}  // namespace

void read_emulated_memory(std::size_t address, uint8_t* out, std::size_t count) {
    while (count > 0) {
        const memory_piece piece = piece_at(address, count, false);
        if (piece.bytes)
            std::memcpy(out, piece.bytes, piece.count);
        else
            std::memset(out, 0, piece.count);
        address += piece.count;
        out += piece.count;
        count -= piece.count;
    }
}

void write_emulated_memory(std::size_t address, const uint8_t* in, std::size_t count) {
    while (count > 0) {
        const memory_piece piece = piece_at(address, count, true);
        if (piece.bytes) std::memcpy(piece.bytes, in, piece.count);
        address += piece.count;
        in += piece.count;
        count -= piece.count;
    }
}

}  // namespace basic_runtime

// video_memory.h — the screen pages where old programs find them in the
// emulated memory: the text pages from B800:0000 (a character byte and an
// attribute byte per cell, each page at the next power of two of its size),
// and the page of the 256-colour screen mode from A000:0000 (a byte per
// pixel, row after row). Every other address is low memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace basic_runtime {

constexpr std::size_t graphics_window_start = 0xA0000;
constexpr std::size_t graphics_window_end = 0xB0000;
constexpr std::size_t text_window_start = 0xB8000;
constexpr std::size_t text_window_end = 0xC0000;

// Bytes from a linear address on; addresses past the emulated memory, and
// those in a window that no page holds, read as 0 and ignore writes.
void read_emulated_memory(std::size_t address, uint8_t* out, std::size_t count);
void write_emulated_memory(std::size_t address, const uint8_t* in, std::size_t count);

}  // namespace basic_runtime

// block_format.h — the packed block layouts of GET and PUT: header words,
// data sizes and the position of each pixel in a row, per colour depth.
//
// Rows follow the 4-byte header top to bottom. 1 and 2 bits per pixel are
// bit-packed (left-most pixel in the high bits), 4 bits are bit-planar (four
// planes of ceil(w / 8) bytes per row, plane 0 first), 8 bits one byte per
// pixel, 32 bits one little-endian 0xAARRGGBB value per pixel.
#pragma once

#include <cstdint>

namespace basic_runtime {

constexpr int64_t block_header_bytes = 4;

// Bytes of one row of a w-pixel-wide block; 0 for depths without a format.
constexpr int64_t block_row_bytes(int32_t bits, int64_t w) {
    switch (bits) {
        case 1: return (w + 7) / 8;
        case 2: return (w + 3) / 4;
        case 4: return 4 * ((w + 7) / 8);
        case 8: return w;
        case 32: return 4 * w;
        default: return 0;
    }
}

// Data bytes after the header.
constexpr int64_t block_data_bytes(int32_t bits, int64_t w, int64_t h) {
    return h * block_row_bytes(bits, w);
}

// Header word 0 scales the width by 2 for 2-bit and by 8 for 8-bit blocks
// (the width in bits of a row of one plane).
constexpr int64_t block_width_scale(int32_t bits) { return bits == 2 || bits == 8 ? bits : 1; }

// Width of the block whose header word 0 is word, or -1 when the word does
// not fit the depth.
constexpr int64_t block_width_of(int32_t bits, uint16_t word) {
    const int64_t scale = block_width_scale(bits);
    return word % scale == 0 ? word / scale : -1;
}

// Value of pixel x in a row of a w-pixel-wide block.
inline uint32_t read_block_pixel(const uint8_t* row, int32_t bits, int64_t w, int64_t x) {
    switch (bits) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
        case 2: return (row[x / 4] >> (6 - 2 * (x % 4))) & 3u;
        case 4: {
            const int64_t plane_bytes = (w + 7) / 8;
            const int shift = static_cast<int>(7 - x % 8);
            uint32_t v = 0;
            for (int64_t p = 0; p < 4; ++p)
                v |= ((row[p * plane_bytes + x / 8] >> shift) & 1u) << p;
            return v;
        }
        case 8: return row[x];
        default: {
            const uint8_t* b = row + 4 * x;
            return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                   uint32_t{b[3]} << 24;
        }
    }
}

// Stores pixel x of a row whose bytes were zeroed first (packed depths OR
// their bits in); v holds no bits above the depth.
inline void write_block_pixel(uint8_t* row, int32_t bits, int64_t w, int64_t x, uint32_t v) {
    switch (bits) {
        case 1: row[x / 8] = static_cast<uint8_t>(row[x / 8] | (v & 1u) << (7 - x % 8)); return;
        case 2:
            row[x / 4] = static_cast<uint8_t>(row[x / 4] | (v & 3u) << (6 - 2 * (x % 4)));
            return;
        case 4: {
            const int64_t plane_bytes = (w + 7) / 8;
            const int shift = static_cast<int>(7 - x % 8);
            for (int64_t p = 0; p < 4; ++p) {
                uint8_t& b = row[p * plane_bytes + x / 8];
                b = static_cast<uint8_t>(b | ((v >> p) & 1u) << shift);
            }
            return;
        }
        case 8: row[x] = static_cast<uint8_t>(v); return;
        default: {
            uint8_t* b = row + 4 * x;
            b[0] = static_cast<uint8_t>(v);
            b[1] = static_cast<uint8_t>(v >> 8);
            b[2] = static_cast<uint8_t>(v >> 16);
            b[3] = static_cast<uint8_t>(v >> 24);
            return;
        }
    }
}

}  // namespace basic_runtime

// low_memory.h — the emulated real-mode memory shared by the BIOS areas,
// the default data segment and machine-code calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace basic_runtime {

constexpr std::size_t low_memory_size = 1114099;
constexpr std::size_t bios_data_area = 0x400;
constexpr std::size_t default_data_segment_offset = 0x500;
constexpr std::size_t segment_size = 65536;

// BIOS data area addresses used by the runtime.
constexpr std::size_t bios_keyboard_head = 0x41A;
constexpr std::size_t bios_keyboard_tail = 0x41C;
constexpr std::size_t bios_tick_counter = 0x46C;

extern uint8_t low_memory[low_memory_size];

// Sets all of low memory to zero; the pages nobody used stay untouched.
void clear_low_memory();

inline uint8_t* default_data_segment() { return low_memory + default_data_segment_offset; }

// The segment DEF SEG selected for byte access (the default data segment
// 0x0050 until one is chosen); its base is the segment number x 16.
extern uint16_t current_segment;
inline std::size_t current_segment_base() { return std::size_t{current_segment} * 16; }

// A byte as PEEK, POKE and machine code reach it: other threads write the
// BIOS bytes meanwhile (the tick counter, the keyboard area), so each byte
// is read and written whole.
inline std::atomic_ref<uint8_t> shared_low_byte(std::size_t address) {
    return std::atomic_ref<uint8_t>(low_memory[address]);
}

// Little-endian 16-bit access to low memory.
inline void low_memory_put_word(std::size_t address, uint16_t value) {
    low_memory[address] = static_cast<uint8_t>(value);
    low_memory[address + 1] = static_cast<uint8_t>(value >> 8);
}
inline uint16_t low_memory_word(std::size_t address) {
    return static_cast<uint16_t>(low_memory[address] | (low_memory[address + 1] << 8));
}

}  // namespace basic_runtime

// x86_registers.h — the register block of the machine-code call emulation:
// what emulated code and the interrupt services it calls read and write.
// Program thread only.
#pragma once

#include <cstdint>

namespace basic_runtime {

struct x86_register_block {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp, esp;
    uint16_t cs, ss, ds, es, fs, gs, ip;
};

extern x86_register_block x86_registers;

// All registers 0 (start-up, and before every machine-code call).
void clear_x86_registers();

// The 16-bit views: reading takes the low word, writing keeps the high word.
inline uint16_t low_word(uint32_t reg) { return static_cast<uint16_t>(reg & 0xFFFF); }
inline void set_low_word(uint32_t& reg, uint16_t value) { reg = (reg & 0xFFFF0000u) | value; }

}  // namespace basic_runtime

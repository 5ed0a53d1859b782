// x86_operands.h — what an emulated instruction works on: the instruction
// stream at CS:IP, the registers by their encoding numbers, memory at a
// segment base and a 16-bit offset, the ModR/M (and SIB) operand forms, and
// the stack. Every address formed lies inside low_memory: a base is at most
// 0xFFFF x 16 and an offset at most 0xFFFF, and low_memory ends 4 bytes past
// their sum, so even a doubleword at the top fits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/legacy/low_memory.h"

namespace basic_runtime {

static_assert(0xFFFFu * 16 + 0xFFFF + 4 <= low_memory_size,
              "a doubleword at FFFF:FFFF lies inside low memory");

// Segment register numbers as instructions encode them.
enum x86_segment : int { seg_es = 0, seg_cs = 1, seg_ss = 2, seg_ds = 3, seg_fs = 4, seg_gs = 5 };
constexpr int x86_segment_count = 6;

// The interpreter's state beside the register block: the cached linear
// segment bases and what the prefixes of the current instruction chose.
struct x86_cpu {
    std::size_t segment_base[x86_segment_count] = {};
    bool operand_32 = false;          // 0x66: doubleword operands
    bool address_32 = false;          // 0x67: 32-bit addressing
    std::size_t data_base = 0;        // base of operands not BP- or SP-relative
    std::size_t stack_data_base = 0;  // base of BP- and SP-relative operands
};

// The 16-bit value of segment register n (0-5) in the register block.
uint16_t& segment_register(int n);
// Recomputes the cached base of segment register n from its value.
void refresh_segment_base(x86_cpu& cpu, int n);
void refresh_all_segment_bases(x86_cpu& cpu);

// Linear address of a segment base and an offset (taken modulo 65,536).
inline std::size_t linear_address(std::size_t base, uint32_t offset) {
    return base + (offset & 0xFFFFu);
}

// Little-endian reads and writes of 1, 2 or 4 bytes at a linear address.
uint32_t read_memory(std::size_t address, int bytes);
void write_memory(std::size_t address, int bytes, uint32_t value);

// The instruction stream: bytes at CS:IP, IP advancing and wrapping within
// 16 bits after each byte.
uint8_t fetch_byte(const x86_cpu& cpu);
uint32_t fetch_bytes(const x86_cpu& cpu, int bytes);

// Registers by encoding number: 32-bit 0-7 are EAX, ECX, EDX, EBX, ESP, EBP,
// ESI, EDI (with 2 bytes: their low words, the high word kept on writes);
// 8-bit 0-7 are AL, CL, DL, BL, AH, CH, DH, BH.
uint32_t read_register(int n, int bytes);
void write_register(int n, int bytes, uint32_t value);

// An operand named by a ModR/M byte: a register number, or a linear address.
struct x86_operand {
    bool is_register = false;
    int number = 0;           // register (mod = 3)
    std::size_t address = 0;  // memory
};
// Decodes the ModR/M byte (with SIB and displacement under 32-bit
// addressing) at CS:IP; reg gets its middle field.
x86_operand decode_modrm(const x86_cpu& cpu, int& reg);
uint32_t read_operand(const x86_operand& operand, int bytes);
void write_operand(const x86_operand& operand, int bytes, uint32_t value);

// Push and pop of 2 or 4 bytes at SS's base + SP; SP wraps within 16 bits.
void push(const x86_cpu& cpu, int bytes, uint32_t value);
uint32_t pop(const x86_cpu& cpu, int bytes);

}  // namespace basic_runtime

// x86_operands.cpp — registers, memory, the instruction stream, ModR/M
// operands and the stack of the machine-code interpreter.
#include "runtime/legacy/x86_operands.h"

#include "runtime/legacy/x86_registers.h"

namespace basic_runtime {

namespace {

// The 32-bit registers in encoding order.
uint32_t& register_32(int n) {
    // The table follows the encoding numbers, not the field order of x86_register_block (eax, ebx,
    // ecx, ...); masking with 7 keeps any n inside it, so 9 gives ECX.
    x86_register_block& r = x86_registers;
    uint32_t* const in_encoding_order[8] = {&r.eax, &r.ecx, &r.edx, &r.ebx,
                                            &r.esp, &r.ebp, &r.esi, &r.edi};
    return *in_encoding_order[n & 7];
}

// Push and pop use only this 16-bit SP; the high word of ESP is kept but never moves.
uint16_t stack_pointer() { return low_word(x86_registers.esp); }

}  // namespace

uint16_t& segment_register(int n) {
    x86_register_block& r = x86_registers;
    uint16_t* const in_encoding_order[x86_segment_count] = {&r.es, &r.cs, &r.ss,
                                                            &r.ds, &r.fs, &r.gs};
    // Unlike register_32 there is no mask here, so n must be 0-5.
    return *in_encoding_order[n];
}

void refresh_segment_base(x86_cpu& cpu, int n) {
    // A real-mode base is the segment value times 16, for example 0x1234 gives 0x12340. The cache
    // is read by every access, so it must be refreshed after each change to the segment register,
    // or memory goes to the old base.
    cpu.segment_base[n] = std::size_t{segment_register(n)} * 16;
}

void refresh_all_segment_bases(x86_cpu& cpu) {
    for (int n = 0; n < x86_segment_count; ++n) refresh_segment_base(cpu, n);
}

uint32_t read_memory(std::size_t address, int bytes) {
    uint32_t value = 0;
    // Walks from the highest byte down, shifting left, which gives little-endian order: bytes
    // 0x34, 0x12 with bytes 2 make 0x12 first, then 0x1234. Each byte is a separate relaxed load,
    // so the value as a whole is not one atomic read.
    for (int i = bytes - 1; i >= 0; --i)
        value =
            (value << 8) |
            shared_low_byte(address + static_cast<std::size_t>(i)).load(std::memory_order_relaxed);
    return value;
}

void write_memory(std::size_t address, int bytes, uint32_t value) {
    // Stores the low byte first and shifts the value right after each byte: 0x1234 writes 0x34,
    // then 0x12.
    for (int i = 0; i < bytes; ++i, value >>= 8)
        shared_low_byte(address + static_cast<std::size_t>(i))
            .store(static_cast<uint8_t>(value), std::memory_order_relaxed);
}

uint8_t fetch_byte(const x86_cpu& cpu) {
    const uint8_t byte = static_cast<uint8_t>(
        read_memory(linear_address(cpu.segment_base[seg_cs], x86_registers.ip), 1));
    // IP wraps within 16 bits, so a fetch at 0xFFFF leaves IP at 0.
    x86_registers.ip = static_cast<uint16_t>(x86_registers.ip + 1);
    return byte;
}

uint32_t fetch_bytes(const x86_cpu& cpu, int bytes) {
    uint32_t value = 0;
    // Each fetch advances IP, so the bytes come in stream order and are placed little-endian: 0x34
    // then 0x12 gives 0x1234.
    for (int i = 0; i < bytes; ++i) value |= uint32_t{fetch_byte(cpu)} << (8 * i);
    return value;
}

uint32_t read_register(int n, int bytes) {
    if (bytes == 4) return register_32(n);
    if (bytes == 2) return low_word(register_32(n));
    // AL, CL, DL, BL, then AH, CH, DH, BH.
    return (register_32(n & 3) >> (n & 4 ? 8 : 0)) & 0xFF;
}

void write_register(int n, int bytes, uint32_t value) {
    // For bytes, n & 3 maps AH-BH (4-7) onto EAX-EBX rather than ESP-EDI.
    uint32_t& reg = register_32(bytes == 1 ? n & 3 : n);
    if (bytes == 4)
        reg = value;
    else if (bytes == 2)
        set_low_word(reg, static_cast<uint16_t>(value));
    else if (n & 4)
        reg = (reg & 0xFFFF00FFu) | ((value & 0xFF) << 8);
    else
        reg = (reg & 0xFFFFFF00u) | (value & 0xFF);
}

namespace {

int32_t sign_extended_byte(uint32_t byte) {
    // Going through int8_t gives the sign, so 0xF0 becomes -16.
    return static_cast<int8_t>(static_cast<uint8_t>(byte));
}

// The displacement of mod 1 (a signed byte) and mod 2 (a word or doubleword).
uint32_t displacement(const x86_cpu& cpu, int mod, int wide_bytes) {
    // The sign-extended byte is added as an unsigned value, so -16 adds 0xFFFFFFF0. The later
    // 16-bit mask in linear_address turns this into a subtraction of 16.
    if (mod == 1) return static_cast<uint32_t>(sign_extended_byte(fetch_byte(cpu)));
    if (mod == 2) return fetch_bytes(cpu, wide_bytes);
    return 0;
}

// 16-bit forms: BX+SI, BX+DI, BP+SI, BP+DI, SI, DI, BP (a bare word with
// mod 0), BX, plus the displacement.
x86_operand address_16(const x86_cpu& cpu, int mod, int rm) {
    const x86_register_block& r = x86_registers;
    const uint32_t bx = low_word(r.ebx), bp = low_word(r.ebp);
    const uint32_t si = low_word(r.esi), di = low_word(r.edi);
    uint32_t offset = 0;
    bool stack_relative = false;
    switch (rm) {
        case 0: offset = bx + si; break;
        case 1: offset = bx + di; break;
        // The BP forms use stack_data_base instead of data_base.
        case 2: offset = bp + si, stack_relative = true; break;
        case 3: offset = bp + di, stack_relative = true; break;
        case 4: offset = si; break;
        case 5: offset = di; break;
        case 6:
            // With mod 0, rm 6 is a bare 16-bit offset without BP, and displacement adds nothing
            // for mod 0.
            if (mod == 0)
                offset = fetch_bytes(cpu, 2);
            else
                offset = bp, stack_relative = true;
            break;
        default: offset = bx; break;
    }
    // The sum may pass 16 bits, for example BX + SI = 0xFFFF + 2. linear_address keeps only the
    // low word, so the result is 1.
    offset += displacement(cpu, mod, 2);
    x86_operand operand;
    operand.address = linear_address(stack_relative ? cpu.stack_data_base : cpu.data_base, offset);
    return operand;
}

// 32-bit forms: a base register (ESP meaning a SIB byte follows, EBP with
// mod 0 a bare doubleword), an index scaled by 1, 2, 4 or 8 (none for ESP),
// plus the displacement; offsets wrap to 16 bits.
x86_operand address_32(const x86_cpu& cpu, int mod, int rm) {
    uint32_t offset = 0;
    bool stack_relative = false;
    int base = rm;
    if (rm == 4) {
        const uint8_t sib = fetch_byte(cpu);
        // Scale is the shift count 0-3, meaning times 1, 2, 4 or 8. For SIB 0x88 this gives scale
        // 2, index 1 (ECX) and base 0, so the offset is ECX*4 + EAX. Index 4 adds no index.
        const int scale = sib >> 6, index = (sib >> 3) & 7;
        base = sib & 7;
        if (index != 4) offset = register_32(index) << scale;
    }
    // Base 5 with mod 0, whether it comes from rm or from the SIB byte, means a bare doubleword
    // with no register, and the operand is not stack-relative.
    if (base == 5 && mod == 0) {
        offset += fetch_bytes(cpu, 4);
    } else {
        offset += register_32(base);
        stack_relative = base == 4 || base == 5;
    }
    offset += displacement(cpu, mod, 4);
    x86_operand operand;
    operand.address = linear_address(stack_relative ? cpu.stack_data_base : cpu.data_base, offset);
    return operand;
}

}  // namespace

x86_operand decode_modrm(const x86_cpu& cpu, int& reg) {
    const uint8_t modrm = fetch_byte(cpu);
    const int mod = modrm >> 6, rm = modrm & 7;
    // The middle three bits go back to the caller, either as an opcode extension or as a register
    // number.
    reg = (modrm >> 3) & 7;
    // Mod 3 names a register, so no more bytes are fetched.
    if (mod == 3) {
        x86_operand operand;
        operand.is_register = true;
        operand.number = rm;
        return operand;
    }
    return cpu.address_32 ? address_32(cpu, mod, rm) : address_16(cpu, mod, rm);
}

uint32_t read_operand(const x86_operand& operand, int bytes) {
    return operand.is_register ? read_register(operand.number, bytes)
                               : read_memory(operand.address, bytes);
}

void write_operand(const x86_operand& operand, int bytes, uint32_t value) {
    if (operand.is_register)
        write_register(operand.number, bytes, value);
    else
        write_memory(operand.address, bytes, value);
}

void push(const x86_cpu& cpu, int bytes, uint32_t value) {
    // SP drops before the write, wrapping within 16 bits: SP 0 with 2 bytes gives 0xFFFE. The
    // stack always uses SS's cached base, not stack_data_base.
    const auto sp = static_cast<uint16_t>(stack_pointer() - bytes);
    set_low_word(x86_registers.esp, sp);
    write_memory(linear_address(cpu.segment_base[seg_ss], sp), bytes, value);
}

uint32_t pop(const x86_cpu& cpu, int bytes) {
    const uint16_t sp = stack_pointer();
    const uint32_t value = read_memory(linear_address(cpu.segment_base[seg_ss], sp), bytes);
    // Pop reads first and then raises SP, which is the reverse order of push.
    set_low_word(x86_registers.esp, static_cast<uint16_t>(sp + bytes));
    return value;
}

}  // namespace basic_runtime

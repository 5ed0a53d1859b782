// x86_instructions.cpp — the instructions the interpreter knows: the MOV
// forms, PUSH and POP of registers, memory, immediates and segment
// registers, INT n and the far return.
#include "runtime/legacy/x86_instructions.h"

#include "runtime/legacy/x86_registers.h"

namespace basic_runtime {

namespace {

// Prefixes in the only order they are taken in, each at most once: operand
// size, the segment overrides, address size.
constexpr uint8_t prefix_order[] = {0x66, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x67};

void apply_prefix(x86_cpu& cpu, uint8_t prefix) {
    const std::size_t* base = cpu.segment_base;
    switch (prefix) {
        case 0x66: cpu.operand_32 = true; break;
        case 0x26: cpu.data_base = cpu.stack_data_base = base[seg_es]; break;
        case 0x2E: cpu.data_base = cpu.stack_data_base = base[seg_cs]; break;
        case 0x36: cpu.data_base = base[seg_ss]; break;
        case 0x3E: cpu.stack_data_base = base[seg_ds]; break;
        case 0x64: cpu.data_base = cpu.stack_data_base = base[seg_fs]; break;
        case 0x65: cpu.data_base = cpu.stack_data_base = base[seg_gs]; break;
        default: cpu.address_32 = true; break;
    }
}

// Resets the per-instruction state, takes the prefixes and answers the
// opcode: the first byte that is not a prefix in its place.
uint8_t read_prefixes(x86_cpu& cpu) {
    cpu.operand_32 = cpu.address_32 = false;
    cpu.data_base = cpu.segment_base[seg_ds];
    cpu.stack_data_base = cpu.segment_base[seg_ss];
    std::size_t next = 0;
    for (;;) {
        const uint8_t byte = fetch_byte(cpu);
        std::size_t place = next;
        while (place < sizeof prefix_order && prefix_order[place] != byte) ++place;
        if (place == sizeof prefix_order) return byte;
        apply_prefix(cpu, byte);
        next = place + 1;
    }
}

int operand_bytes(const x86_cpu& cpu) { return cpu.operand_32 ? 4 : 2; }

// A write to a segment register; the cached base follows unless it is CS.
void set_segment(x86_cpu& cpu, int n, uint32_t value) {
    segment_register(n) = static_cast<uint16_t>(value);
    if (n != seg_cs) refresh_segment_base(cpu, n);
}

// MOV r/m, reg and MOV reg, r/m (0x88 to 0x8B).
void move_register_memory(x86_cpu& cpu, uint8_t opcode) {
    const int bytes = opcode & 1 ? operand_bytes(cpu) : 1;
    int reg = 0;
    const x86_operand rm = decode_modrm(cpu, reg);
    if (opcode & 2)
        write_register(reg, bytes, read_operand(rm, bytes));
    else
        write_operand(rm, bytes, read_register(reg, bytes));
}

// MOV between AL/AX/EAX and the word offset that follows (0xA0 to 0xA3).
void move_accumulator(x86_cpu& cpu, uint8_t opcode) {
    const int bytes = opcode & 1 ? operand_bytes(cpu) : 1;
    const std::size_t address = linear_address(cpu.data_base, fetch_bytes(cpu, 2));
    if (opcode & 2)
        write_memory(address, bytes, read_register(0, bytes));
    else
        write_register(0, bytes, read_memory(address, bytes));
}

// MOV r/m, immediate (0xC6, 0xC7); the immediate follows the operand's bytes.
void move_immediate_to_operand(x86_cpu& cpu, uint8_t opcode) {
    const int bytes = opcode & 1 ? operand_bytes(cpu) : 1;
    int reg = 0;
    const x86_operand rm = decode_modrm(cpu, reg);
    write_operand(rm, bytes, fetch_bytes(cpu, bytes));
}

// The 0x0F pairs: PUSH and POP of FS and GS.
bool execute_extended(x86_cpu& cpu, uint8_t second) {
    const int bytes = operand_bytes(cpu);
    switch (second) {
        case 0xA0: push(cpu, bytes, segment_register(seg_fs)); return true;
        case 0xA8: push(cpu, bytes, segment_register(seg_gs)); return true;
        case 0xA1: set_segment(cpu, seg_fs, pop(cpu, bytes)); return true;
        case 0xA9: set_segment(cpu, seg_gs, pop(cpu, bytes)); return true;
        default: return false;
    }
}

}  // namespace

x86_step execute_instruction(x86_cpu& cpu, x86_interrupt_service service) {
    const uint8_t opcode = read_prefixes(cpu);
    const int bytes = operand_bytes(cpu);
    int reg = 0;
    switch (opcode) {
        case 0x88:
        case 0x89:
        case 0x8A:
        case 0x8B: move_register_memory(cpu, opcode); break;
        case 0x8C: {
            const x86_operand rm = decode_modrm(cpu, reg);
            if (reg >= x86_segment_count) return {x86_step_end::unknown_opcode, opcode};
            write_operand(rm, 2, segment_register(reg));
            break;
        }
        case 0x8E: {
            const x86_operand rm = decode_modrm(cpu, reg);
            if (reg >= x86_segment_count) return {x86_step_end::unknown_opcode, opcode};
            set_segment(cpu, reg, read_operand(rm, 2));
            break;
        }
        case 0xA0:
        case 0xA1:
        case 0xA2:
        case 0xA3: move_accumulator(cpu, opcode); break;
        case 0xC6:
        case 0xC7: move_immediate_to_operand(cpu, opcode); break;
        case 0x68: push(cpu, bytes, fetch_bytes(cpu, bytes)); break;
        case 0x6A: push(cpu, 2, static_cast<uint16_t>(static_cast<int8_t>(fetch_byte(cpu)))); break;
        case 0xFF: push(cpu, bytes, read_operand(decode_modrm(cpu, reg), bytes)); break;
        case 0x8F: {
            // The value leaves the stack before the operand's address is
            // formed, so an SP-relative destination sees the new SP.
            const uint32_t value = pop(cpu, bytes);
            write_operand(decode_modrm(cpu, reg), bytes, value);
            break;
        }
        case 0x06: push(cpu, bytes, segment_register(seg_es)); break;
        case 0x0E: push(cpu, bytes, segment_register(seg_cs)); break;
        case 0x16: push(cpu, bytes, segment_register(seg_ss)); break;
        case 0x1E: push(cpu, bytes, segment_register(seg_ds)); break;
        case 0x07: set_segment(cpu, seg_es, pop(cpu, bytes)); break;
        case 0x17: set_segment(cpu, seg_ss, pop(cpu, bytes)); break;
        case 0x1F: set_segment(cpu, seg_ds, pop(cpu, bytes)); break;
        case 0x0F: {
            const uint8_t second = fetch_byte(cpu);
            if (!execute_extended(cpu, second)) return {x86_step_end::unknown_opcode, second};
            break;
        }
        case 0xCD: {
            const uint8_t number = fetch_byte(cpu);
            if (service) service(number);
            break;
        }
        case 0xCA:
        case 0xCB: return {x86_step_end::far_return, opcode};
        default:
            if (opcode >= 0xB0 && opcode <= 0xB7) {
                write_register(opcode - 0xB0, 1, fetch_byte(cpu));
            } else if (opcode >= 0xB8 && opcode <= 0xBF) {
                write_register(opcode - 0xB8, bytes, fetch_bytes(cpu, bytes));
            } else if (opcode >= 0x50 && opcode <= 0x57) {
                // PUSH SP stores SP as it was before the push.
                push(cpu, bytes, read_register(opcode - 0x50, bytes));
            } else if (opcode >= 0x58 && opcode <= 0x5F) {
                const uint32_t value = pop(cpu, bytes);
                write_register(opcode - 0x58, bytes, value);
            } else {
                return {x86_step_end::unknown_opcode, opcode};
            }
            break;
    }
    return {};
}

}  // namespace basic_runtime

// x86_instructions.h — one instruction of the machine-code interpreter:
// prefixes, opcode and its operands, executed on the register block and
// low_memory.
#pragma once

#include <cstdint>

#include "runtime/legacy/x86_operands.h"

namespace basic_runtime {

// How an instruction ended: go on at the new CS:IP, a far return (the call
// is over), or an opcode the interpreter does not know (`opcode` holds it;
// for a 0x0F pair, its second byte).
enum class x86_step_end { next, far_return, unknown_opcode };
struct x86_step {
    x86_step_end end = x86_step_end::next;
    uint8_t opcode = 0;
};

// A software interrupt's service: gets the interrupt number and works on
// the register block.
using x86_interrupt_service = void (*)(int32_t number);

// Reads the prefixes and the instruction at CS:IP and executes it; INT n
// calls `service` (none: the interrupt does nothing).
x86_step execute_instruction(x86_cpu& cpu, x86_interrupt_service service);

}  // namespace basic_runtime

// machine_code_call.h — a machine-code call from set-up to its end: the
// registers and stack as the call leaves them to the routine, the
// instruction loop, and how the routine ended. The process-ending ends are
// answered here as outcomes; machine_code_call (runtime/api/memory.h) acts
// on them.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/legacy/x86_instructions.h"

namespace basic_runtime {

// The service INT n reaches (the mouse driver's interrupt, which lives above
// this layer and is installed at start-up); none: INT n does nothing.
void set_software_interrupt_service(x86_interrupt_service service);

// Clears the register block and sets up a call of current_segment:entry:
// CS:IP the entry, SS:SP FFFF:0000, DS 0x0050, the argument words pushed in
// order, then the return address 0xFFFFFFFF as a doubleword.
void prepare_machine_code_call(x86_cpu& cpu, const uint16_t* argument_words, int32_t argument_count,
                               uint16_t entry_offset);

// How a routine ended: a far return (control goes back to the program), a
// zero byte at CS:IP after an instruction (the process is to end with the
// byte at linear address 0 as its status), an unknown opcode (the process is
// to end with the "X86 Error" box), or the step limit a caller set.
enum class machine_code_end { far_return, zero_byte, unknown_opcode, step_limit };
struct machine_code_outcome {
    machine_code_end end = machine_code_end::far_return;
    int status = 0;      // zero_byte: the exit status
    uint8_t opcode = 0;  // unknown_opcode: the byte reported
    uint64_t steps = 0;  // instructions executed
};

// Sets up the call and runs instructions until the routine ends; a
// step_limit of 0 sets none (the routine runs as long as it runs).
machine_code_outcome run_machine_code(const uint16_t* argument_words, int32_t argument_count,
                                      uint16_t entry_offset, uint64_t step_limit);

// "Unknown Opcode (XX)" with the byte in two upper-case hex digits.
std::string unknown_opcode_message(uint8_t opcode);

}  // namespace basic_runtime

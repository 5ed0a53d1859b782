// machine_code_call.cpp — CALL ABSOLUTE: set-up, the instruction loop, and
// the ends of a routine (the far return back to the program, the zero-byte
// exit, the "X86 Error" box for an unknown opcode).
#include "runtime/legacy/machine_code_call.h"
#include "runtime/api/errors.h"
#include "runtime/api/memory.h"

#include <atomic>

#include "runtime/frame/error_codes.h"
#include "runtime/frame/exit_status.h"
#include "runtime/legacy/x86_registers.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

namespace {

// The service INT n reaches; until one is set, INT n does nothing.
std::atomic<x86_interrupt_service> interrupt_service{nullptr};

// The default data segment's number.
constexpr uint16_t default_data_segment_number = default_data_segment_offset / 16;

}  // namespace

// The release store pairs with the acquire load in run_machine_code, which reads the service once
// per call, so a service set during a routine applies from the next call on.
void set_software_interrupt_service(x86_interrupt_service service) {
    interrupt_service.store(service, std::memory_order_release);
}

// The segment bases are refreshed before the pushes, since the stack writes go through them.
void prepare_machine_code_call(x86_cpu& cpu, const uint16_t* argument_words, int32_t argument_count,
                               uint16_t entry_offset) {
    clear_x86_registers();
    x86_registers.cs = current_segment;
    x86_registers.ip = entry_offset;
    x86_registers.ss = 0xFFFF;
    x86_registers.ds = default_data_segment_number;
    refresh_all_segment_bases(cpu);
    // Each argument is pushed as one word in the given order, so the last argument ends up nearest
    // the return address.
    for (int32_t i = 0; i < argument_count; ++i) push(cpu, 2, argument_words[i]);
    // No far return ever pops this doubleword, because execute_instruction reports 0xCA and 0xCB
    // as far_return without popping.
    push(cpu, 4, 0xFFFFFFFFu);
}

machine_code_outcome run_machine_code(const uint16_t* argument_words, int32_t argument_count,
                                      uint16_t entry_offset, uint64_t step_limit) {
    x86_cpu cpu;
    prepare_machine_code_call(cpu, argument_words, argument_count, entry_offset);
    const x86_interrupt_service service = interrupt_service.load(std::memory_order_acquire);
    machine_code_outcome outcome;
    for (;;) {
        const x86_step step = execute_instruction(cpu, service);
        ++outcome.steps;
        if (step.end == x86_step_end::far_return) return outcome;
        if (step.end == x86_step_end::unknown_opcode) {
            outcome.end = machine_code_end::unknown_opcode;
            outcome.opcode = step.opcode;
            return outcome;
        }
        // The zero byte is checked only after an instruction has run. An entry that starts with
        // 0x00 therefore ends with unknown_opcode, not zero_byte.
        if (read_memory(linear_address(cpu.segment_base[seg_cs], x86_registers.ip), 1) == 0) {
            outcome.end = machine_code_end::zero_byte;
            outcome.status = static_cast<int>(read_memory(0, 1));
            return outcome;
        }
        // The step limit is tested after the zero byte, so a zero byte reached on the last allowed
        // step still wins.
        if (step_limit != 0 && outcome.steps >= step_limit) {
            outcome.end = machine_code_end::step_limit;
            return outcome;
        }
    }
}

// For example, opcode 0x8F gives 0x8F >> 4 = 8 and 0x8F & 15 = F, which fill the two spaces at
// indices 16 and 17 to make "Unknown Opcode (8F)".
std::string unknown_opcode_message(uint8_t opcode) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string text = "Unknown Opcode (  )";
    text[16] = hex_digits[opcode >> 4];
    text[17] = hex_digits[opcode & 15];
    return text;
}

void machine_code_call(const uint16_t* argument_words, int32_t argument_count,
                       int64_t entry_offset) {
    if (error_pending()) return;
    // An offset inside the range keeps its low 16 bits in the cast below, so -1 becomes entry
    // 0xFFFF.
    if (entry_offset < -65536 || entry_offset > 65535) return raise_error(error_code::overflow);
    if (argument_count < 0 || (argument_count > 0 && !argument_words))
        return raise_error(error_code::illegal_function_call);
    const machine_code_outcome outcome =
        run_machine_code(argument_words, argument_count, static_cast<uint16_t>(entry_offset), 0);
    switch (outcome.end) {
        case machine_code_end::zero_byte: end_process(outcome.status);
        case machine_code_end::unknown_opcode:
            show_message(unknown_opcode_message(outcome.opcode).c_str(), "X86 Error",
                         message_system_modal | message_ok);
            end_process(exit_status::unknown_machine_code);
        // Reached on far_return; step_limit cannot occur here because the limit passed is 0.
        default: return;
    }
}

}  // namespace basic_runtime

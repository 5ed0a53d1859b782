// machine_code_fuzz.cpp — machine-code calls on arbitrary code: every byte
// sequence, with any prefixes, operand forms and segment values, must end in
// one of the defined ways (far return, zero-byte exit, unknown opcode) and
// touch nothing outside the emulated memory. The process-ending ends come
// back from run_machine_code as outcomes, so the fuzzer goes on after them.
//
// Byte 0 chooses the segment of the call (bits 0-1: 0x2000, 0xFFFF, 0x0000
// or 0x0050, the BIOS and data areas) and the number of argument words
// (bits 2-4); bytes 1-2 are the entry offset; then come the argument words,
// then the code, placed from the entry offset on and wrapping within the
// segment. The rest of the memory is zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/api/memory.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/legacy/machine_code_call.h"
#include "runtime/legacy/x86_registers.h"
#include "runtime/runtime.h"

void basic_runtime::main_routine() {}

using namespace basic_runtime;

namespace {

// A routine that wraps IP through a whole segment of known instructions
// runs for ever, as it would on a processor; the fuzzer stops it here.
constexpr uint64_t step_limit = 200000;

// INT n: gets the byte after 0xCD and leaves a trace in the registers, as
// a driver's answer would.
void interrupt_service(int32_t number) {
    FUZZ_CHECK(number >= 0 && number <= 255);
    set_low_word(x86_registers.eax, static_cast<uint16_t>(number));
}

bool is_upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static constexpr uint16_t segments[] = {0x2000, 0xFFFF, 0x0000, 0x0050};
    const uint16_t segment = segments[data[0] & 3];
    const int32_t argument_count = (data[0] >> 2) & 7;
    const auto entry = static_cast<uint16_t>(data[1] | data[2] << 8);
    size_t at = 3;
    std::vector<uint16_t> arguments;
    for (int32_t i = 0; i < argument_count; ++i, at += 2)
        arguments.push_back(at + 1 < size ? static_cast<uint16_t>(data[at] | data[at + 1] << 8)
                                          : 0);

    std::memset(low_memory, 0, low_memory_size);
    const std::size_t base = std::size_t{segment} * 16;
    for (size_t i = at, offset = entry; i < size && i - at < 0x10000; ++i, ++offset)
        low_memory[base + (offset & 0xFFFF)] = data[i];

    set_software_interrupt_service(interrupt_service);
    current_segment = segment;
    const machine_code_outcome outcome =
        run_machine_code(arguments.data(), argument_count, entry, step_limit);

    FUZZ_CHECK(outcome.steps >= 1 && outcome.steps <= step_limit);
    switch (outcome.end) {
        case machine_code_end::far_return: break;
        case machine_code_end::zero_byte: {
            FUZZ_CHECK(outcome.status == low_memory[0]);
            break;
        }
        case machine_code_end::unknown_opcode: {
            const std::string text = unknown_opcode_message(outcome.opcode);
            FUZZ_CHECK(text.size() == 19);
            FUZZ_CHECK(text.compare(0, 16, "Unknown Opcode (") == 0 && text[18] == ')');
            FUZZ_CHECK(is_upper_hex(text[16]) && is_upper_hex(text[17]));
            break;
        }
        case machine_code_end::step_limit: FUZZ_CHECK(outcome.steps == step_limit); break;
    }
    return 0;
}

// CALL ABSOLUTE: the call's set-up, prefixes and operand forms, the
// instructions moving values between registers and memory (read back with
// PEEK), software interrupts, and the three ends of a routine: the far
// return, the zero-byte exit and the unknown opcode's box with status 86.
#include "runtime/legacy/machine_code_call.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/api/input.h"
#include "runtime/api/memory.h"
#include "runtime/frame/error_codes.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/legacy/x86_registers.h"
#include "support/dialog_script.h"

using namespace basic_runtime;

namespace {

// Routines are placed at 2000:0000 and called there.
constexpr int64_t code_segment = 0x2000;
constexpr std::size_t code_base = 0x20000;

using bytes = std::vector<uint8_t>;

class MachineCode : public ::testing::Test {
  protected:
    void SetUp() override {
        pending_error = no_error;
        clear_low_memory();
        set_software_interrupt_service(nullptr);
    }
    void TearDown() override {
        pending_error = no_error;
        select_segment(0, 0);
        set_software_interrupt_service(nullptr);
    }
    // POKEs the routine into the code segment, then calls it there.
    static void call(const bytes& code, std::vector<uint16_t> arguments = {}) {
        place(code);
        machine_code_call(arguments.data(), static_cast<int32_t>(arguments.size()), 0);
        EXPECT_EQ(pending_error.load(), no_error);
    }
    static void place(const bytes& code) {
        select_segment(code_segment, 1);
        for (std::size_t i = 0; i < code.size(); ++i) poke_byte(static_cast<int64_t>(i), code[i]);
    }
    // How a routine ends, without ending the test process.
    static machine_code_outcome outcome_of(const bytes& code) {
        place(code);
        return run_machine_code(nullptr, 0, 0, 0);
    }
    static int32_t peek_at(int64_t segment, int64_t offset) {
        select_segment(segment, 1);
        return peek_byte(offset);
    }
    static uint32_t peek_dword(int64_t segment, int64_t offset) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | uint32_t(peek_at(segment, offset + i));
        return value;
    }
};

TEST_F(MachineCode, ALoneFarReturnLeavesTheRegistersAsSetUp) {
    x86_registers.eax = 0x12345678;  // cleared by the call
    call({0xCB});
    const x86_register_block& r = x86_registers;
    EXPECT_EQ(r.eax | r.ebx | r.ecx | r.edx | r.esi | r.edi | r.ebp, 0u);
    EXPECT_EQ(r.esp, 0xFFFCu) << "SP 0 less the 4-byte return address";
    EXPECT_EQ(r.ss, 0xFFFF);
    EXPECT_EQ(r.cs, code_segment);
    EXPECT_EQ(r.ds, 0x0050);
    EXPECT_EQ(r.es | r.fs | r.gs, 0);
    EXPECT_EQ(r.ip, 1) << "past the far return";
    EXPECT_EQ(peek_dword(0xFFFF, 0xFFFC), 0xFFFFFFFFu) << "the return address";
}

TEST_F(MachineCode, ArgumentsArePushedInSourceOrder) {
    const bytes code = {
        0x89, 0xE5,                    // MOV BP, SP
        0x8B, 0x46, 0x04,              // MOV AX, [BP+4]
        0x8B, 0x5E, 0x06,              // MOV BX, [BP+6]
        0x67, 0x8B, 0x4C, 0x24, 0x06,  // MOV CX, [ESP+6] (a SIB byte)
        0xCB,
    };
    call(code, {0x1111, 0x2222});
    EXPECT_EQ(x86_registers.esp, 0xFFF8u);
    EXPECT_EQ(low_word(x86_registers.eax), 0x2222) << "the second argument at SS:SP+4";
    EXPECT_EQ(low_word(x86_registers.ebx), 0x1111) << "the first at SS:SP+6";
    EXPECT_EQ(low_word(x86_registers.ecx), 0x1111);
    EXPECT_EQ(peek_at(0xFFFF, 0xFFFE), 0x11);
    EXPECT_EQ(peek_at(0xFFFF, 0xFFFC), 0x22);
}

// Values moved between registers and memory in 8-, 16- and 32-bit forms,
// read back with PEEK in the default data segment (DS = 0x0050).
TEST_F(MachineCode, MovesBetweenRegistersAndMemory) {
    call({
        0xB8, 0x34, 0x12,                                      // MOV AX, 1234h
        0xA3, 0x00, 0x01,                                      // MOV [0100h], AX
        0x66, 0xB8, 0x78, 0x56, 0x34, 0x12,                    // MOV EAX, 12345678h
        0x66, 0xA3, 0x04, 0x01,                                // MOV [0104h], EAX
        0xB4, 0xAB,                                            // MOV AH, 0ABh
        0x88, 0x26, 0x08, 0x01,                                // MOV [0108h], AH
        0x8B, 0x1E, 0x00, 0x01,                                // MOV BX, [0100h]
        0x8A, 0x0E, 0x05, 0x01,                                // MOV CL, [0105h]
        0xC7, 0x06, 0x0A, 0x01, 0xCD, 0xAB,                    // MOV WORD [010Ah], 0ABCDh
        0x66, 0xC7, 0x06, 0x10, 0x01, 0xEF, 0xBE, 0xAD, 0xDE,  // MOV DWORD [0110h], 0DEADBEEFh
        0xBE, 0x20, 0x01,                                      // MOV SI, 0120h
        0xC6, 0x44, 0x02, 0x5A,                                // MOV BYTE [SI+2], 5Ah
        0x66, 0x8B, 0x16, 0x10, 0x01,                          // MOV EDX, [0110h]
        0xA0, 0x22, 0x01,                                      // MOV AL, [0122h]
        0xCB,
    });
    select_segment(0, 0);
    EXPECT_EQ(peek_byte(0x100), 0x34);
    EXPECT_EQ(peek_byte(0x101), 0x12);
    EXPECT_EQ(peek_dword(0x50, 0x104), 0x12345678u);
    EXPECT_EQ(peek_at(0x50, 0x108), 0xAB);
    EXPECT_EQ(low_word(x86_registers.ebx), 0x1234);
    EXPECT_EQ(x86_registers.ecx & 0xFF, 0x56u);
    EXPECT_EQ(peek_at(0x50, 0x10A) | peek_at(0x50, 0x10B) << 8, 0xABCD);
    EXPECT_EQ(peek_dword(0x50, 0x110), 0xDEADBEEFu);
    EXPECT_EQ(peek_at(0x50, 0x122), 0x5A);
    EXPECT_EQ(x86_registers.edx, 0xDEADBEEFu);
    EXPECT_EQ(x86_registers.eax, 0x1234AB5Au) << "AL, AH and the high word each written";
}

TEST_F(MachineCode, ThirtyTwoBitAddressingWithScaledIndexAndWrappingOffsets) {
    call({
        0x66, 0xBE, 0x10, 0x00, 0x00, 0x00,                    // MOV ESI, 10h
        0x66, 0xBB, 0x00, 0x02, 0x01, 0x00,                    // MOV EBX, 10200h
        0x67, 0xC6, 0x44, 0xB3, 0x01, 0x77,                    // MOV BYTE [EBX+ESI*4+1], 77h
        0x67, 0xC7, 0x05, 0x00, 0x03, 0x05, 0x00, 0x99, 0x88,  // MOV WORD [50300h], 8899h
        0xBB, 0xFF, 0xFF,                                      // MOV BX, 0FFFFh
        0xC6, 0x47, 0x02, 0x66,                                // MOV BYTE [BX+2], 66h: offset 0001h
        0x66, 0x67, 0x8B, 0x0C, 0x75, 0x20, 0x02, 0x00, 0x00,  // MOV ECX, [ESI*2+220h]
        0xCB,
    });
    EXPECT_EQ(peek_at(0x50, 0x241), 0x77) << "0200h + 10h x 4 + 1, the high word dropped";
    EXPECT_EQ(peek_at(0x50, 0x300), 0x99);
    EXPECT_EQ(peek_at(0x50, 0x301), 0x88);
    EXPECT_EQ(peek_at(0x50, 0x001), 0x66);
    EXPECT_EQ(x86_registers.ecx, 0x00007700u) << "bytes 0240h to 0243h";
}

TEST_F(MachineCode, PushesAndPops) {
    low_memory[0x500 + 0x100] = 0xCD;
    low_memory[0x500 + 0x101] = 0xAB;
    call({
        0x68, 0x34, 0x12,                    // PUSH 1234h
        0x5A,                                // POP DX
        0x6A, 0xFE,                          // PUSH -2
        0x59,                                // POP CX
        0x66, 0x68, 0x01, 0x02, 0x03, 0x04,  // PUSH DWORD 04030201h
        0x66, 0x5E,                          // POP ESI
        0xFF, 0x36, 0x00, 0x01,              // PUSH WORD [0100h]
        0x8F, 0x06, 0x20, 0x01,              // POP WORD [0120h]
        0x1E,                                // PUSH DS
        0x07,                                // POP ES
        0x8C, 0xC7,                          // MOV DI, ES
        0xB8, 0x00, 0x30,                    // MOV AX, 3000h
        0x8E, 0xE0,                          // MOV FS, AX
        0x0F, 0xA0,                          // PUSH FS
        0x0F, 0xA9,                          // POP GS
        0x53,                                // PUSH BX
        0x54,                                // PUSH SP
        0x5D,                                // POP BP
        0xCB,
    });
    const x86_register_block& r = x86_registers;
    EXPECT_EQ(low_word(r.edx), 0x1234);
    EXPECT_EQ(low_word(r.ecx), 0xFFFE) << "the byte sign-extended";
    EXPECT_EQ(r.esi, 0x04030201u);
    EXPECT_EQ(peek_at(0x50, 0x120) | peek_at(0x50, 0x121) << 8, 0xABCD);
    EXPECT_EQ(r.es, 0x0050);
    EXPECT_EQ(low_word(r.edi), 0x0050);
    EXPECT_EQ(r.fs, 0x3000);
    EXPECT_EQ(r.gs, 0x3000);
    EXPECT_EQ(low_word(r.ebp), 0xFFFA) << "SP before PUSH SP";
    EXPECT_EQ(low_word(r.esp), 0xFFFA);
}

// Segment overrides: ES and CS, FS and GS move both the plain and the BP-
// relative base; SS moves only the plain one, DS only the BP-relative one.
TEST_F(MachineCode, SegmentOverridesChooseTheBases) {
    select_segment(0x4000, 1);
    poke_byte(0x10, 0xE1);  // ES:[0010h]
    select_segment(0x50, 1);
    poke_byte(0x10, 0xD1);  // DS:[0010h]
    select_segment(0xFFFF, 1);
    poke_byte(0x10, 0x51);  // SS:[0010h]
    call({
        0xB8, 0x00, 0x40,        // MOV AX, 4000h
        0x8E, 0xC0,              // MOV ES, AX
        0xBD, 0x10, 0x00,        // MOV BP, 10h
        0xBB, 0x10, 0x00,        // MOV BX, 10h
        0x8A, 0x46, 0x00,        // MOV AL, [BP+0]: SS
        0x26, 0x8A, 0x66, 0x00,  // MOV AH, ES:[BP+0]
        0x8A, 0x0F,              // MOV CL, [BX]: DS
        0x26, 0x8A, 0x2F,        // MOV CH, ES:[BX]
        0x3E, 0x8A, 0x56, 0x00,  // MOV DL, DS:[BP+0]
        0x36, 0x8A, 0x37,        // MOV DH, SS:[BX]
        0xCB,
    });
    EXPECT_EQ(low_word(x86_registers.eax), 0xE151) << "the ES override reaches BP too";
    EXPECT_EQ(low_word(x86_registers.ecx), 0xE1D1);
    EXPECT_EQ(low_word(x86_registers.edx), 0x51D1);
}

TEST_F(MachineCode, SegmentMinusOneAndTheTopOfMemory) {
    select_segment(-1, 1);
    poke_byte(0, 0xCB);  // the routine at FFFF:0000 is a far return
    machine_code_call(nullptr, 0, 0);
    EXPECT_EQ(x86_registers.cs, 0xFFFF);
    // A doubleword read at FFFF:FFFF stays inside the emulated memory: its
    // first byte is the top of the return address at FFFF:FFFC, the other
    // three lie beyond the last real-mode address.
    call({
        0x6A,
        0xFF,  // PUSH -1
        0x1F,  // POP DS
        0x66,
        0xA1,
        0xFF,
        0xFF,  // MOV EAX, [0FFFFh]
        0xCB,
    });
    EXPECT_EQ(x86_registers.eax, 0xFFu);
}

TEST_F(MachineCode, SoftwareInterruptsReachTheMouseDriver) {
    set_software_interrupt_service(mouse_interrupt);
    call({
        0xB8,
        0x00,
        0x00,  // MOV AX, 0 (reset)
        0xCD,
        0x33,  // INT 33h
        0xCB,
    });
    EXPECT_EQ(low_word(x86_registers.eax), 0xFFFF);
    EXPECT_EQ(low_word(x86_registers.ebx), 2);
}

TEST_F(MachineCode, EntryOffsetsOutsideTheRangeOverflow) {
    machine_code_call(nullptr, 0, 65536);
    EXPECT_EQ(pending_error.load(), number(error_code::overflow));
    pending_error = no_error;
    machine_code_call(nullptr, -1, 0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

struct unknown_case {
    const char* name;
    bytes code;
    uint8_t reported;
};

const unknown_case unknown_cases[] = {
    {"an instruction outside the set (HLT)", {0xF4}, 0xF4},
    {"0x67 then 0x66 is not a prefix order", {0x67, 0x66, 0xCB}, 0x66},
    {"a prefix twice", {0x26, 0x26, 0xCB}, 0x26},
    {"segment prefixes out of order", {0x36, 0x26, 0xCB}, 0x26},
    {"a 0x0F pair outside the set: its second byte", {0x0F, 0x05}, 0x05},
    {"MOV to segment register 6", {0x8E, 0xF0}, 0x8E},
    {"a zero byte first", {0x00}, 0x00},
};

TEST_F(MachineCode, UnknownOpcodesNameTheirByte) {
    for (const unknown_case& c : unknown_cases) {
        SCOPED_TRACE(c.name);
        const machine_code_outcome outcome = outcome_of(c.code);
        EXPECT_EQ(outcome.end, machine_code_end::unknown_opcode);
        EXPECT_EQ(outcome.opcode, c.reported);
    }
    EXPECT_EQ(unknown_opcode_message(0x0F), "Unknown Opcode (0F)");
    EXPECT_EQ(unknown_opcode_message(0xAB), "Unknown Opcode (AB)");
}

TEST_F(MachineCode, AnUnknownOpcodeShowsTheBoxAndEndsWithStatus86) {
    // Without a display the box would go to the terminal; the script answers it.
    EXPECT_EXIT(
        {
            DialogScript script(answer_ok, true);
            call({0x67, 0x66, 0xCB});
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(86), "\\[X86 Error\\] \\[Unknown Opcode \\(66\\)\\]");
}

TEST_F(MachineCode, AZeroByteAfterAnInstructionEndsWithTheByteAtAddressZero) {
    const bytes code = {
        0x6A, 0x00,                          // PUSH 0
        0x07,                                // POP ES
        0x26, 0xC6, 0x06, 0x00, 0x00, 0x2A,  // MOV BYTE ES:[0000h], 42
        0x00,
    };
    const machine_code_outcome outcome = outcome_of(code);
    EXPECT_EQ(outcome.end, machine_code_end::zero_byte);
    EXPECT_EQ(outcome.status, 42);
    EXPECT_EXIT(
        {
            low_memory[0] = 0;
            call(code);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(42), "");
}

TEST_F(MachineCode, AStepLimitEndsARoutineThatRunsOn) {
    // MOV AX, AX over the whole segment: IP wraps and the routine never ends.
    for (std::size_t i = 0; i < 0x10000; i += 2) {
        low_memory[code_base + i] = 0x89;
        low_memory[code_base + i + 1] = 0xC0;
    }
    select_segment(code_segment, 1);
    const machine_code_outcome outcome = run_machine_code(nullptr, 0, 0, 100000);
    EXPECT_EQ(outcome.end, machine_code_end::step_limit);
    EXPECT_EQ(outcome.steps, 100000u);
}

}  // namespace

// errors.cpp — raise_error, critical errors and the unhandled-error dialog.
//
// Operations record an error with raise_error and return their neutral value;
// the checkpoint of the statement later shows the dialog (or jumps to the
// program's own handler). Critical numbers end the process on the spot.
#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/frame/errors.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "runtime/frame/checkpoint.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

// Non-zero while an error waits for its checkpoint. While it is set, error_pending makes every
// runtime operation return its neutral value, and raise_error keeps only the first error.
std::atomic<uint32_t> pending_error{no_error};
// When set, handle_pending_error passes a non-fatal error to the program's own handler instead of
// showing the dialog, provided in_error_handler is clear.
std::atomic<int32_t> error_handler_set{0};
std::atomic<int32_t> in_error_handler{0};
// Set by handle_pending_error just before it calls main_routine with the error handed over.
std::atomic<int32_t> error_jump_flag{0};
// The ERL value that handle_pending_error copies into errors.line when it hands an error to the
// program's handler.
double erl_source = 0;
error_state errors;

namespace {

// An error number with its text. Both tables are searched one entry at a time, so their order does
// not matter.
struct numbered_message {
    uint32_t number;
    const char* text;
};

// Texts the error dialog can show. A number with no entry, such as 11 or 256, reads "Unprintable
// error".
constexpr numbered_message messages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};

// Numbers that raise_error turns into an immediate box and process end. The allocation failures
// 502 to 518 are also critical, but is_critical_error tests them as a range.
constexpr numbered_message critical_texts[] = {
    {11, "Division by zero"},
    {256, "Out of stack space"},
    {257, "Out of memory"},
    {259, "Cannot find dynamic library file"},
    {260, "Sub/Function does not exist in dynamic library"},
    {261, "Sub/Function does not exist in dynamic library"},
    {262, "Function unavailable in this edition"},
    {263, "Paths/Filename illegal in this edition"},
    {270, "_GL command called outside of SUB _GL's scope"},
    {271, "END/SYSTEM called within SUB _GL's scope"},
};

// Place of the statement whose error the checkpoint handles last.
int32_t place_line = 0;
// Non-zero when the statement lies in an included file. The dialog then shows this line and
// place_include_file instead of place_line.
int32_t place_include_line = 0;
std::string place_include_file;

}  // namespace

// Example: 53 gives "File not found", and 11 has no entry here, so it gives "Unprintable error".
const char* error_message(uint32_t number) {
    for (const auto& m : messages)
        if (m.number == number) return m.text;
    return "Unprintable error";
}

bool is_critical_error(int32_t number) {
    // The range is tested first, so 510 is critical without a table entry. 258 is in neither test,
    // so it goes through the dialog.
    if (number >= 502 && number <= 518) return true;
    for (const auto& m : critical_texts)
        if (static_cast<int32_t>(m.number) == number) return true;
    return false;
}

std::string critical_error_caption(int32_t number) {
    // 257 gives "Critical Error #1", and each allocation place gives its offset from 500, so 512
    // gives "Critical Error #12". Every other number gets the bare caption.
    if (number == 257) return "Critical Error #1";
    if (number >= 502 && number <= 518) return "Critical Error #" + std::to_string(number - 500);
    return "Critical Error";
}

const char* critical_error_text(int32_t number) {
    for (const auto& m : critical_texts)
        if (static_cast<int32_t>(m.number) == number) return m.text;
    // The numbers 502 to 518 have no entry and fall through to "Out of memory", the same text as
    // 257.
    return "Out of memory";
}

namespace {

// Held atomically because raise_error also runs from the fault layer's thread (see
// trap_division_by_zero), not only from the program thread.
std::atomic<void (*)()> fatal_box_preparation{nullptr};

// The display's last look before a fatal box (see set_fatal_box_preparation).
void prepare_fatal_box() {
    // Null means no display has registered, and the box is then shown without that last frame.
    if (const auto prepare = fatal_box_preparation.load(std::memory_order_acquire)) prepare();
}

}  // namespace

void set_fatal_box_preparation(void (*prepare)()) {
    fatal_box_preparation.store(prepare, std::memory_order_release);
}

void raise_error(int32_t number) {
    // Critical numbers are tested before the pending check, so they end the process even while
    // another error is waiting.
    if (is_critical_error(number)) {
        prepare_fatal_box();
        show_message(critical_error_text(number), critical_error_caption(number).c_str(),
                     message_system_modal | message_ok);
        end_process(0);
    }
    // Only the first error is kept: a second raise before the checkpoint handles the first is
    // dropped.
    if (error_pending()) return;
    // A number of 0 or below is stored as Illegal function call (5).
    if (number <= 0) number = static_cast<int32_t>(error_code::illegal_function_call);
    pending_error.store(static_cast<uint32_t>(number), std::memory_order_relaxed);
    // Sets event_flag, as switch_slot does for a pending event, so that the checkpoint gets to the
    // error.
    event_flag.store(1, std::memory_order_relaxed);
}

error_dialog_texts format_error_dialog(uint32_t number, int32_t line, int32_t include_line,
                                       const char* include_file) {
    // Memory-block errors (300 to 313) get the critical prefix and no Continue question.
    const bool fatal = is_fatal_after_display(number);
    uint32_t shown_line = static_cast<uint32_t>(include_line != 0 ? include_line : line);
    const char* where = include_line != 0 ? (include_file ? include_file : "") : "main module";
    const char* suffix = fatal ? "" : "\nContinue?";
    const char* prefix = fatal ? "Critical Error #" : "Unhandled Error #";

    // Sized by a first formatting pass, then built in a buffer of that size plus one.
    auto format = [](const char* pattern, auto... args) {
        // With a null buffer, snprintf returns the length needed. A negative result means
        // formatting failed, and the process ends.
        int size = std::snprintf(nullptr, 0, pattern, args...);
        if (size < 0) end_process(0);
        // The extra byte holds snprintf's terminator. The resize afterwards drops it, so the size
        // equals the text's length.
        std::string text(static_cast<size_t>(size) + 1, '\0');
        std::snprintf(text.data(), text.size(), pattern, args...);
        text.resize(static_cast<size_t>(size));
        return text;
    };
    return {format("Line: %u (in %s)\n%s%s", shown_line, where, error_message(number), suffix),
            format("%s%u", prefix, number)};
}

void store_error_place(int32_t line, int32_t include_line, const char* include_file) {
    place_line = line;
    place_include_line = include_line;
    // The name is copied into a std::string, and a null pointer stores an empty name.
    place_include_file = include_file ? include_file : "";
}

void handle_pending_error() {
    const uint32_t number = pending_error.load(std::memory_order_relaxed);
    const bool fatal = is_fatal_after_display(number);

    // The error goes to the program's handler only when one is set, none is running yet, and the
    // error is not a memory-block error. An error raised inside the handler therefore reaches the
    // dialog.
    if (error_handler_set.load(std::memory_order_relaxed) &&
        !in_error_handler.load(std::memory_order_relaxed) && !fatal) {
        errors.number = static_cast<int32_t>(number);
        // Cleared before main_routine runs. While it is set, every runtime operation the handler
        // calls would return at once with its neutral value.
        pending_error.store(no_error, std::memory_order_relaxed);
        errors.line = erl_source;
        error_jump_flag.store(1, std::memory_order_relaxed);
        main_routine();
        return;
    }

    const auto texts =
        format_error_dialog(number, place_line, place_include_line,
                            place_include_line != 0 ? place_include_file.c_str() : nullptr);
    // A fatal error gets an OK-only box, not system-modal, after the display's last frame is
    // prepared, and then the process ends.
    if (fatal) {
        prepare_fatal_box();
        show_message(texts.body.c_str(), texts.caption.c_str(), message_ok);
        end_process(0);
    }
    int answer = show_message(texts.body.c_str(), texts.caption.c_str(),
                              message_system_modal | message_yes_no);
    // No stops the program: stop_requested is raised and the program thread parks. An OK answer is
    // treated the same way. Yes falls through to clear the error, so execution goes on.
    if (answer == answer_no || answer == answer_ok) {
        lifecycle.stop_requested.store(1, std::memory_order_relaxed);
        park_program_thread();
    }
    pending_error.store(no_error, std::memory_order_relaxed);
}

int32_t err_function() { return errors.number; }
double erl_function() { return errors.line; }
int32_t error_place_line() { return place_line; }
int32_t error_place_include_line() { return place_include_line; }
rt_string* error_place_include_file() {
    // While an error is pending it returns an empty string, the neutral value every operation
    // gives.
    if (error_pending()) return string_new(0, 1);
    rt_string* s = string_new(static_cast<int32_t>(place_include_file.size()), 1);
    for (size_t i = 0; i < place_include_file.size(); ++i)
        s->characters[i] = static_cast<uint8_t>(place_include_file[i]);
    return s;
}

// The box is shown from the fault layer's own thread while the faulting
// thread sleeps in its signal. A faulting program thread counts as parked,
// so the output it gathered is written out as the process ends (it made no
// file call: the runtime divides by nothing the program chooses unchecked).
void trap_division_by_zero() {
    // The first callback raises Division by zero, which is critical, so raise_error shows the box
    // and ends the process. The second callback marks a faulting program thread as parked.
    catch_arithmetic_faults([] { raise_error(error_code::division_by_zero); },
                            [] {
                                if (current_thread() == runtime_thread::program)
                                    lifecycle.thread_end_bits.fetch_or(program_thread_parked,
                                                                       std::memory_order_release);
                            });
}

}  // namespace basic_runtime

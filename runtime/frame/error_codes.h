// error_codes.h — the run-time error numbers by name, and the test every
// runtime operation starts with. The public interface (runtime.h) takes and
// answers plain numbers, as compiled programs use them; inside the runtime
// they go by these names.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"

namespace basic_runtime {

enum class error_code : int32_t {
    none = no_error,  // what a step answers when it raised nothing
    next_without_for = 1,
    syntax_error = 2,
    return_without_gosub = 3,
    out_of_data = 4,
    illegal_function_call = 5,
    overflow = 6,
    out_of_memory = 7,
    label_not_defined = 8,
    subscript_out_of_range = 9,
    duplicate_definition = 10,
    division_by_zero = 11,
    illegal_in_direct_mode = 12,
    type_mismatch = 13,
    out_of_string_space = 14,
    string_formula_too_complex = 16,
    cannot_continue = 17,
    function_not_defined = 18,
    no_resume = 19,
    resume_without_error = 20,
    device_timeout = 24,
    device_fault = 25,
    for_without_next = 26,
    out_of_paper = 27,
    while_without_wend = 29,
    wend_without_while = 30,
    duplicate_label = 33,
    subprogram_not_defined = 35,
    argument_count_mismatch = 37,
    array_not_defined = 38,
    variable_required = 40,
    field_overflow = 50,
    internal_error = 51,
    bad_file_name_or_number = 52,
    file_not_found = 53,
    bad_file_mode = 54,
    file_already_open = 55,
    field_statement_active = 56,
    device_io_error = 57,
    file_already_exists = 58,
    bad_record_length = 59,
    disk_full = 61,
    input_past_end_of_file = 62,
    bad_record_number = 63,
    bad_file_name = 64,
    too_many_files = 67,
    device_unavailable = 68,
    communication_buffer_overflow = 69,
    permission_denied = 70,
    disk_not_ready = 71,
    disk_media_error = 72,
    feature_unavailable = 73,
    rename_across_disks = 74,
    path_file_access_error = 75,
    path_not_found = 76,
    // The runtime's own numbers. Critical ones end the process with a message box.
    out_of_stack_space = 256,
    critical_out_of_memory = 257,
    invalid_handle = 258,
    dynamic_library_not_found = 259,
    dynamic_library_sub_missing = 260,
    dynamic_library_function_missing = 261,
    unavailable_in_hosted_edition = 262,
    path_illegal_in_hosted_edition = 263,
    gl_command_outside_gl_scope = 270,
    end_inside_gl_scope = 271,
    // Memory blocks: shown by the dialog, never survivable.
    memory_region_out_of_range = 300,
    invalid_memory_size = 301,
    source_region_out_of_range = 302,
    destination_region_out_of_range = 303,
    both_regions_out_of_range = 304,
    source_memory_freed = 305,
    destination_memory_freed = 306,
    memory_already_freed = 307,
    memory_freed = 308,
    memory_not_initialized = 309,
    source_memory_not_initialized = 310,
    destination_memory_not_initialized = 311,
    both_memories_not_initialized = 312,
    both_memories_freed = 313,
    // Allocation failures, critical, one number per place (502 to 518).
    image_table_memory = 502,
    image_free_list_memory = 503,
    variable_arena_memory = 504,
    string_free_stack_memory = 508,
    low_string_list_memory = 509,
    main_string_list_memory = 510,
    temporary_list_memory = 511,
    main_string_heap_memory = 512,
    low_string_area_full = 513,
    low_descriptor_room = 514,
    fixed_low_descriptor_room = 515,
    input_snapshot_memory = 516,
    input_second_snapshot_memory = 517,
    access_scratch_memory = 518,  // stand-in area of a refused memory-block access
};

// The number a program sees (ERR) and pending_error holds.
constexpr uint32_t number(error_code code) { return static_cast<uint32_t>(code); }

inline void raise_error(error_code code) { raise_error(static_cast<int32_t>(code)); }

// Every runtime operation returns at once, with its neutral value, while an
// error is pending.
inline bool error_pending() { return pending_error.load(std::memory_order_relaxed) != no_error; }

}  // namespace basic_runtime

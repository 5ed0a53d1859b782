// file_statements.h — what the file statements share: finding the file a
// number names, turning handle statuses into error numbers, reading
// characters of sequential input, and closing everything at the end.
#pragma once

#include <cstdint>

#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/character_source.h"

namespace basic_runtime {

// String arguments are freed when temporary; failed functions answer "".
using strings_internal::empty_temporary;
using strings_internal::free_if_temporary;

// The entry bound to n, or -1 with error 52 raised (n unbound or below 1).
int32_t bound_file(int32_t n);

// The unit a file's positions count in: a record on RANDOM files, else a byte.
inline int64_t position_unit(const file_record& r) {
    return r.mode == file_mode_random ? r.record_length : 1;
}
// Where unit n (from 1) starts: (n - 1) x unit, or -1 when n is below 1 or
// that byte lies beyond 64 bits.
inline int64_t unit_start(int64_t n, int64_t unit) {
    if (n < 1 || n - 1 > INT64_MAX / unit) return -1;
    return (n - 1) * unit;
}

// The error for a failed transfer's status: -2 258, -3 54, -4 5, -7 70, else 75.
error_code transfer_error(int32_t status);
// Raises transfer_error(status) unless the status is 0; answers whether it was 0.
bool transfer_succeeded(int32_t status);

// Characters of a file opened for sequential input. A Ctrl+Z reads as the end
// of the file and stays unread (the position moves back onto it and the
// end-of-file flag is set), so every later read sees the end again.
class file_characters final : public character_source {
   public:
    explicit file_characters(int32_t index) : index_(index) {}
    int next() override;
    void put_back() override;
    // After a CR or LF: takes the next byte only if it completes a CR LF or
    // LF CR pair. Answers false when reading it raised an error.
    bool finish_line_break(int first);

   private:
    int32_t index_;
};

// Binds FIELD's handlers into the string engine and PRINT's file column
// into TAB; start-up calls it.
void init_file_statements();

// Closes every bound file number from 1 upward (CLOSE without numbers, END,
// the orderly shutdown).
void close_all_files();

// Raw block transfers at a byte position (-1: the current one) of a bound
// file; a short read is accepted. Errors are raised; answers the bytes moved.
int64_t write_file_block(int32_t n, int64_t position, const void* bytes, int64_t count);
int64_t read_file_block(int32_t n, int64_t position, void* bytes, int64_t count);

// FIELD: the stale-binding check and the hooks the string engine calls.
void field_store(rt_string* variable);
void field_unbind(rt_string* variable);
void field_refresh(int32_t n);
// Drops the FIELD statement state (start-up and tests).
void reset_field_statement();

}  // namespace basic_runtime

// file_statements.h — what the file statements share: finding the file a
// number names, turning handle statuses into error numbers, reading
// characters of sequential input, and closing everything at the end.
#pragma once

#include <cstdint>
#include <new>

#include "runtime/api/errors.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/io/character_source.h"
#include "runtime/io/file_handles.h"

namespace basic_runtime {

// String arguments are freed when temporary; failed functions answer "".
using strings_internal::empty_temporary;
using strings_internal::free_if_temporary;

// The entry bound to n, or -1 with error 52 raised (n unbound or below 1),
// or with the error of its output that could not be written out earlier
// and still cannot be.
int32_t bound_file_checked(int32_t n);
inline int32_t bound_file(int32_t n) {
    const int32_t index = file_index_of(n);
    if (index >= 0 && file_at(index).write_failure == file_ok) return index;
    return bound_file_checked(n);
}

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

// Runs a statement whose memory depends on sizes the program chose (record
// lengths, counts, lines, strings): memory the system refuses is error 7,
// not the end of the process. Answers what the statement answers, or
// `refused`.
template <typename Statement>
void refusing_memory(Statement statement) {
    try {
        statement();
    } catch (const std::bad_alloc&) { raise_error(error_code::out_of_memory); }
}
template <typename Statement, typename Result>
Result refusing_memory(Statement statement, Result refused) {
    try {
        return statement();
    } catch (const std::bad_alloc&) {
        raise_error(error_code::out_of_memory);
        return refused;
    }
}

// The error for a failed transfer's status: -2 258, -3 54, -4 5, -7 70,
// -13 61, else 75.
error_code transfer_error(int32_t status);
// Raises transfer_error(status) unless the status is 0, or a wait that the
// program's stop ended (the stop follows; no error is said).
void raise_transfer_error(int32_t status);
// Raises as above; answers whether the status was 0.
bool transfer_succeeded(int32_t status);
// The same for reads, where a short read (the end of the file) is no error.
bool read_succeeded(int32_t status);

// The longest text LINE INPUT # and INPUT # collect for one string (the
// string limit; tests lower it). Beyond it they raise error 14.
extern int64_t longest_input_text;

// Characters of a file opened for sequential input. A Ctrl+Z reads as the end
// of the file and stays unread (the position moves back onto it and the
// end-of-file flag is set), so every later read sees the end again.
class file_characters final : public character_source {
  public:
    explicit file_characters(int32_t index) : index_(index) {}
    int next() override;
    void put_back() override;
    // The pair rule after a CR or LF; on a stream, the next byte is looked
    // at only when it has come already (else it is dropped if it completes
    // the pair when it comes).
    bool finish_line_break(int first) override;

  private:
    int32_t index_;
};

// Binds FIELD's handlers into the string engine and PRINT's file column
// into TAB; start-up calls it.
void init_file_statements();

// Closes every bound file number from 1 upward, then every connection
// (CLOSE without numbers, END,
// the orderly shutdown). Answers the first file whose gathered output could
// not be written out (status 0 when none).
struct closing_failure {
    int32_t file_number = 0;
    int32_t status = 0;
};
closing_failure close_all_files();
// A connection handle's CLOSE: its file entry (with the status of output
// that could not be written out) and its records (connection_files.cpp).
int32_t close_connection_file(int32_t n);
// Every connection and listener, for close_all_files.
closing_failure close_all_connections();
// The same at the process's end, where a failure is written to standard
// error.
void close_all_files_at_exit();

// FIELD: the stale-binding check and the hooks the string engine calls.
void field_store(rt_string* variable);
void field_unbind(rt_string* variable);
// Drops the FIELD statement state (start-up and tests).
void reset_field_statement();

}  // namespace basic_runtime

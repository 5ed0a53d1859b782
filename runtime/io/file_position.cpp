// file_position.cpp — where a file stands and who may touch it: SEEK (the
// statement and the function), LOC, LOF, EOF, LOCK and UNLOCK.
#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/io/file_statements.h"

namespace basic_runtime {

namespace {

error_code seek_error(int32_t status) {
    switch (status) {
        case file_invalid_argument: return error_code::illegal_function_call;
        case file_not_allowed: return error_code::bad_file_mode;
        case file_not_open: return error_code::invalid_handle;
        default: return error_code::path_file_access_error;
    }
}

error_code size_error(int64_t status) {
    switch (status) {
        case file_not_open: return error_code::invalid_handle;
        case file_not_allowed: return error_code::bad_file_mode;
        case file_invalid_argument: return error_code::illegal_function_call;
        default: return error_code::path_file_access_error;
    }
}

error_code lock_error(int32_t status) {
    switch (status) {
        case file_denied: return error_code::permission_denied;
        case file_invalid_argument: return error_code::illegal_function_call;
        case file_not_open: return error_code::invalid_handle;
        default: return error_code::path_file_access_error;
    }
}

// The entry of a bound file that has a position to ask about: the screen
// device has none (error 5). -1 when an error was raised.
int32_t bound_file_with_position(int32_t n) {
    const int32_t index = bound_file(n);
    if (index >= 0 && file_at(index).screen_device) {
        raise_error(error_code::illegal_function_call);
        return -1;
    }
    return index;
}

// The byte range of LOCK and UNLOCK: records on RANDOM files, bytes on
// BINARY ones, the whole file on sequential ones and without a start.
void lock_range(int32_t n, int64_t start, int64_t end, int32_t flags, bool lock) {
    if (error_pending()) return;
    const int32_t index = bound_file(n);
    if (index < 0) return;
    const file_record& r = file_at(index);
    int64_t first = -1, last = -1;
    const bool sequential = r.mode != file_mode_random && r.mode != file_mode_binary;
    if (!sequential && (flags & lock_start_given)) {
        const int64_t unit = position_unit(r);
        first = unit_start(start, unit);
        if (first < 0) return raise_error(error_code::illegal_function_call);
        const int64_t through = (flags & lock_end_given) ? end : start;
        if (through < 1) return raise_error(error_code::illegal_function_call);
        last = through > INT64_MAX / unit ? INT64_MAX : through * unit - 1;
    }
    const int32_t status =
        lock ? lock_file_range(index, first, last) : unlock_file_range(index, first, last);
    if (status != file_ok) raise_error(lock_error(status));
}

}  // namespace

void file_seek(int32_t n, int64_t position) {
    if (error_pending()) return;
    const int32_t index = bound_file(n);
    if (index < 0) return;
    const int64_t byte = unit_start(position, position_unit(file_at(index)));
    if (byte < 0) return raise_error(error_code::bad_record_number);
    const int32_t status = seek_file_handle(index, byte);
    if (status != file_ok) raise_error(seek_error(status));
}

namespace {
// The unit after the one that holds the position, counted from 1 (at the
// largest position, the largest number).
int64_t next_unit(int64_t position, int64_t unit) {
    const int64_t whole = position / unit;
    return whole == INT64_MAX ? INT64_MAX : whole + 1;
}
}  // namespace

int64_t file_seek_position(int32_t n) {
    if (error_pending()) return 0;
    const int32_t index = bound_file(n);
    if (index < 0) return 0;
    const file_record& r = file_at(index);
    if (r.screen_device) return 0;
    return next_unit(r.position, position_unit(r));
}

int64_t file_loc(int32_t n) {
    if (error_pending()) return 0;
    const int32_t index = bound_file_with_position(n);
    if (index < 0) return 0;
    const file_record& r = file_at(index);
    if (r.serial_port != 0) return serial_bytes_waiting(index);
    if (r.network) return connection_bytes_waiting(index);
    switch (r.mode) {
        case file_mode_random: return next_unit(r.position, r.record_length);
        case file_mode_binary: return r.position;
        default: return r.position == 0 ? 1 : (r.position - 1) / 128 + 1;
    }
}

int64_t file_lof(int32_t n) {
    if (error_pending()) return 0;
    const int32_t index = bound_file(n);
    if (index < 0) return 0;
    const int64_t size = file_handle_size(index);
    if (size < 0) {
        raise_error(size_error(size));
        return 0;
    }
    return size;
}

int32_t file_eof(int32_t n) {
    if (error_pending()) return 0;
    const int32_t index = bound_file_with_position(n);
    if (index < 0) return 0;
    const file_record& r = file_at(index);
    // A serial port is at its end while nothing waits to be read.
    if (r.serial_port != 0) return serial_bytes_waiting(index) == 0 ? -1 : 0;
    // A connection ends when its other end has closed and every byte it
    // sent has been read.
    if (r.network) return connection_at_end(index) ? -1 : 0;
    if (r.mode == file_mode_input && file_handle_at_end(index)) return -1;
    return r.end_of_file ? -1 : 0;
}

void file_lock(int32_t n, int64_t start, int64_t end, int32_t flags) {
    lock_range(n, start, end, flags, true);
}

void file_unlock(int32_t n, int64_t start, int64_t end, int32_t flags) {
    lock_range(n, start, end, flags, false);
}

}  // namespace basic_runtime

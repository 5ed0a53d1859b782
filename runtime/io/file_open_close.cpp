// file_open_close.cpp — OPEN in both syntaxes, CLOSE, FREEFILE and closing
// everything, with the checks and error numbers they share with the other
// file statements.
#include <cstdio>
#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/frame/errors.h"
#include "runtime/io/file_statements.h"

namespace basic_runtime {

namespace {

error_code open_error(int32_t status) {
    switch (status) {
        case file_path_missing: return error_code::path_not_found;
        case file_denied: return error_code::permission_denied;
        case file_device_unavailable: return error_code::device_unavailable;
        case file_bad_serial_options: return error_code::bad_file_name;
        case file_wrong_mode: return error_code::bad_file_mode;
        default: return error_code::file_not_found;
    }
}

// The longest record: a record is read into a string by FIELD and GET, and
// no string is longer.
constexpr int64_t max_record_length = INT32_MAX;

// The first byte of a file opened for INPUT: a Ctrl+Z there means the file
// is already at its end. A stream has no size to ask and is not read
// before the program reads it: its Ctrl+Z ends it when it comes.
bool check_first_byte(int32_t index) {
    if (file_at(index).stream) return true;
    const int64_t size = file_handle_size(index);
    if (size <= 0) return true;
    uint8_t first = 0;
    const int32_t status = read_file_handle(index, 0, &first, 1);
    if (status != file_ok) {
        raise_error(status == file_denied ? error_code::permission_denied
                                          : error_code::path_file_access_error);
        return false;
    }
    if (first == 26) file_at(index).end_of_file = true;
    seek_file_handle(index, 0);
    return true;
}

// A RANDOM file's record buffer, zero-filled.
bool make_record_buffer(file_record& r, int64_t length) {
    return refusing_memory(
        [&] {
            r.record_buffer.assign(static_cast<size_t>(length), 0);
            r.record_length = length;
            return true;
        },
        false);
}

void open_checked(rt_string* name, open_mode mode, open_access access, open_lock lock, int32_t n,
                  int64_t length) {
    if (mode == open_mode_not_given) mode = open_random;
    if (length != -1 && (length <= 0 || length > max_record_length))
        return raise_error(error_code::illegal_function_call);
    if (mode < open_random || mode > open_append) return raise_error(error_code::bad_file_mode);
    const int32_t state = file_number_state(n);
    if (state < 0) return raise_error(error_code::bad_file_name_or_number);
    if (state > 0) return raise_error(error_code::file_already_open);

    int32_t access_bits = file_read | file_write;
    int32_t creation = create_with_fallbacks;
    switch (mode) {
        case open_input:
            access_bits = file_read;
            creation = create_never;
            break;
        case open_output:
            access_bits = file_write;
            creation = create_and_truncate;
            break;
        case open_append:
            access_bits = file_write;
            creation = create_for_appending;
            break;
        default: break;
    }
    // An access given replaces the mode's own; the file must then open with it.
    bool access_given = true;
    switch (access) {
        case open_read_write: access_bits = file_read | file_write; break;
        case open_read: access_bits = file_read; break;
        case open_write: access_bits = file_write; break;
        default: access_given = false; break;
    }
    if (access_given && creation == create_with_fallbacks) creation = create_if_missing;
    int32_t lock_bits = 0;
    switch (lock) {
        case open_lock_read_write: lock_bits = file_lock_read | file_lock_write; break;
        case open_lock_read: lock_bits = file_lock_read; break;
        case open_lock_write: lock_bits = file_lock_write; break;
        default: break;  // not given, or SHARED
    }

    const int32_t index = open_file_handle(text_of_string(name), access_bits, lock_bits, creation);
    // A stop that ended the wait for a FIFO's other end is no error.
    if (index == file_interrupted) return;
    if (index < 0) return raise_error(open_error(index));

    file_record& r = file_at(index);
    r.mode = static_cast<uint8_t>(mode == open_append ? open_output : mode);
    r.output_column = 1;
    bool usable = true;
    if (mode == open_random) usable = make_record_buffer(r, length == -1 ? 128 : length);
    if (usable && !r.screen_device && !r.stream) {
        // An APPEND file's position starts at its end (its writes go there
        // in any case).
        if (mode == open_append) {
            const int64_t size = file_handle_size(index);
            if (size > 0) seek_file_handle(index, size);
        }
        if (mode == open_input) usable = check_first_byte(index);
    }
    // An OPEN that raised an error leaves the number free.
    if (!usable) {
        close_file_handle(index);
        return;
    }
    bind_file_number(n, index);
}

}  // namespace

int32_t bound_file_checked(int32_t n) {
    const int32_t index = file_index_of(n);
    if (index < 0) {
        raise_error(error_code::bad_file_name_or_number);
        return -1;
    }
    // Output of this file that could not be written out earlier is tried
    // again; if it still cannot be, this statement says so.
    if (const int32_t failed = retry_failed_output(index); failed != file_ok) {
        raise_transfer_error(failed);
        return -1;
    }
    return index;
}

error_code transfer_error(int32_t status) {
    switch (status) {
        case file_not_open: return error_code::invalid_handle;
        case file_not_allowed: return error_code::bad_file_mode;
        case file_invalid_argument: return error_code::illegal_function_call;
        case file_denied: return error_code::permission_denied;
        case file_disk_full: return error_code::disk_full;
        default: return error_code::path_file_access_error;
    }
}

void raise_transfer_error(int32_t status) {
    // A wait ended by the program's stop is no error: the stop follows.
    if (status != file_ok && status != file_interrupted) raise_error(transfer_error(status));
}

bool transfer_succeeded(int32_t status) {
    if (status == file_ok) return true;
    raise_transfer_error(status);
    return false;
}

bool read_succeeded(int32_t status) {
    if (status == file_ok || status == file_short_read) return true;
    raise_transfer_error(status);
    return false;
}

void file_open(rt_string* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
               int64_t length) {
    if (!error_pending())
        open_checked(name, static_cast<open_mode>(mode), static_cast<open_access>(access),
                     static_cast<open_lock>(lock), n, length);
    free_if_temporary(name);
}

void file_open_old(rt_string* mode, int32_t n, rt_string* name, int64_t length) {
    open_mode kind = open_mode_not_given;
    if (!error_pending()) {
        if (mode->length > 0) {
            switch (mode->characters[0] | 0x20) {
                case 'r': kind = open_random; break;
                case 'b': kind = open_binary; break;
                case 'i': kind = open_input; break;
                case 'o': kind = open_output; break;
                case 'a': kind = open_append; break;
                default: break;
            }
        }
        if (kind == open_mode_not_given)
            raise_error(error_code::bad_file_mode);
        else
            open_checked(name, kind, open_access_not_given, open_lock_not_given, n, length);
    }
    free_if_temporary(mode);
    free_if_temporary(name);
}

void file_close(int32_t n) {
    if (error_pending()) return;
    if (n < 0) return raise_transfer_error(close_connection_file(n));
    const int32_t index = file_index_of(n);
    if (index < 0) return;
    // The file closes in any case; output that could not be written out is
    // said, not lost in silence.
    const int32_t status = close_file_handle(index);
    if (status != file_not_open) raise_transfer_error(status);
}

closing_failure close_all_files() {
    closing_failure first;
    const int32_t highest = file_number_capacity();
    for (int32_t n = 1; n <= highest; ++n) {
        const int32_t index = file_index_of(n);
        if (index < 0) continue;
        const int32_t status = close_file_handle(index);
        if (first.status == file_ok && status != file_ok && status != file_interrupted)
            first = {n, status};
    }
    const closing_failure connections = close_all_connections();
    if (first.status == file_ok) first = connections;
    return first;
}

void close_all_files_at_exit() {
    const closing_failure failed = close_all_files();
    // Nobody is left to raise the error to: it goes to standard error, so
    // that the loss is not silent.
    if (failed.status != file_ok)
        std::fprintf(stderr, "File #%d: output could not be written: %s\n", failed.file_number,
                     error_message(static_cast<uint32_t>(transfer_error(failed.status))));
}

void file_close_all() {
    if (error_pending()) return;
    raise_transfer_error(close_all_files().status);
}

int32_t free_file() {
    if (error_pending()) return 0;
    return free_file_number();
}

}  // namespace basic_runtime

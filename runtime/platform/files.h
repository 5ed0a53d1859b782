// files.h — files as the file handle layer needs them: opening with the
// access, creation and sharing a BASIC OPEN asks for, positioned reads and
// writes with 64-bit positions, sizes, byte-range locks and closing. Every
// failure comes back as one of a few kinds, which the handle layer turns
// into its statuses.
#pragma once

#include <cstdint>

namespace basic_runtime {

enum class file_failure {
    none,
    file_not_found,
    path_not_found,
    denied,              // no permission, read-only, a lock held elsewhere
    device_unavailable,  // no such device, or it is not ready
    too_many_open,
    io_error,
    other,
};

// How an open treats a missing or an existing file.
enum class file_creation {
    must_exist,
    open_or_create,
    open_or_create_truncated,  // existing contents are dropped
};

struct file_open_request {
    const char* path;
    bool read, write;
    // OPEN's lock clause: whether other opens may read or write the file.
    bool deny_read, deny_write;
    file_creation creation;
};

// A descriptor (>= 0), or -1 with the kind of failure.
int open_file(const file_open_request& request, file_failure& failure);
void close_file(int descriptor);

// Whole transfers at a byte position; they answer the bytes moved (fewer
// than asked only at the end of the file, for reads) or -1 with the failure.
int64_t read_file_at(int descriptor, int64_t position, void* buffer, int64_t count,
                     file_failure& failure);
int64_t write_file_at(int descriptor, int64_t position, const void* buffer, int64_t count,
                      file_failure& failure);

// The file's size, or -1 with the failure.
int64_t file_size(int descriptor, file_failure& failure);

// Locks or unlocks bytes first .. first + length - 1 (length > 0) against
// other opens, in this process or another; a range another open holds fails
// with `denied`. Locks are advisory: they stop other locks and the opens
// of programs that ask for them, not plain reads and writes.
bool lock_file_bytes(int descriptor, int64_t first, int64_t length, bool writable,
                     file_failure& failure);
bool unlock_file_bytes(int descriptor, int64_t first, int64_t length, file_failure& failure);

}  // namespace basic_runtime

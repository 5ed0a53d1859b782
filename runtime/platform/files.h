// files.h — files as the file handle layer needs them: opening with the
// access, creation and sharing a BASIC OPEN asks for, positioned reads and
// writes with 64-bit positions, sequential transfers on streams (pipes,
// FIFOs, terminals and other devices without positions), sizes, byte-range
// locks and closing. Every failure comes back as one of a few kinds, which
// the handle layer turns into its statuses.
//
// Nothing here blocks without end: descriptors are non-blocking, and what
// has to wait (a FIFO without its other end, a stream without data) waits
// in slices that end when the program is stopping (set_wait_cancel).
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
    disk_full,    // no space left, or a file grown past its limit
    interrupted,  // a wait ended because the program is stopping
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
    // Every write goes to the end of the file as it is then, whoever else
    // appends to it.
    bool append;
};

// A descriptor (>= 0), or -1 with the kind of failure.
int open_file(const file_open_request& request, file_failure& failure);
void close_file(int descriptor);

// What kind of file a descriptor or a path is, and which: two opens of one
// file (by any name) have the same device and inode. A path that is a
// symbolic link is the link, not the file it points to.
struct file_facts {
    bool stream = false;  // no positions and no size: a pipe, FIFO, terminal or other device
    uint64_t device = 0, inode = 0;
};
bool facts_of_descriptor(int descriptor, file_facts& facts);
bool facts_of_path(const char* path, file_facts& facts);

// Transfers at a byte position of a file with positions. They answer the
// bytes moved; fewer than asked come back at the end of the file (reads)
// or with the failure that stopped them (failure is `none` otherwise).
int64_t read_file_at(int descriptor, int64_t position, void* buffer, int64_t count,
                     file_failure& failure);
int64_t write_file_at(int descriptor, int64_t position, const void* buffer, int64_t count,
                      file_failure& failure);
// Sequential transfers (streams, and writes to files opened for appending).
// A read waits for the first byte (unless told not to wait: then it takes
// only what is there already) and answers what has arrived then, up to
// count (0: the other end has closed, or nothing is there yet); a write
// waits until the stream took every byte. Both answer the bytes moved, with
// the failure beside them.
int64_t read_stream(int descriptor, void* buffer, int64_t count, bool wait, file_failure& failure);
int64_t write_stream(int descriptor, const void* buffer, int64_t count, file_failure& failure);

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

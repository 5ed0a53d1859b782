// file_handles.h — the handle layer under the file statements: the table of
// open files, the map from BASIC file numbers to its entries, opening disk
// files, serial ports and the screen device, positioned reads and writes
// with 64-bit positions, sizes, byte-range locks and closing.
//
// Operations answer 0 or a small negative status; they raise no errors
// themselves (the file statements turn statuses into error numbers). Only
// the program thread uses the layer, and the housekeeping thread closes
// everything once the program thread has stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/api/files.h"
#include "runtime/io/byte_buffer.h"
#include "runtime/io/serial_options.h"

namespace basic_runtime {

enum file_status : int32_t {
    file_ok = 0,
    file_short_write = -1,
    file_not_open = -2,          // or a file number below 1
    file_not_allowed = -3,       // no access right, or the system refused a seek or size
    file_invalid_argument = -4,  // a negative position, or the size of the screen device
    file_missing = -5,
    file_path_missing = -6,
    file_denied = -7,  // permission or lock conflict
    file_device_unavailable = -8,
    file_io_failure = -9,
    file_short_read = -10,  // the end of the file came first
    file_bad_serial_options = -11,
    // An open the file's kind does not allow; OPEN reports it as a bad file
    // mode. No open gives it yet.
    file_wrong_mode = -12,
    file_disk_full = -13,    // no space left, or the file would grow past its limit
    file_interrupted = -14,  // a wait ended because the program is stopping
};

// The highest BASIC file number (a higher one is a bad file number).
constexpr int32_t max_file_number = 32767;

// Modes as the file statements store them: OPEN's numbers, with APPEND
// kept as OUTPUT.
enum file_mode : uint8_t {
    file_mode_random = open_random,
    file_mode_binary = open_binary,
    file_mode_input = open_input,
    file_mode_output = open_output,
};

struct file_record {
    uint64_t open_id = 0;  // never the same for two opens
    bool open = false;
    bool read_access = false, write_access = false;
    bool lock_read = false, lock_write = false;
    int64_t position = 0;  // byte offset of the next transfer
    bool end_of_file = false;
    int32_t file_number = 0;
    uint8_t mode = 0;
    int64_t record_length = 0;           // RANDOM only
    std::vector<uint8_t> record_buffer;  // RANDOM only
    std::vector<rt_string*> field_list;  // variables bound to the record buffer, in order
    int64_t output_column = 1;
    int32_t serial_port = 0;  // 0 unless a serial port
    serial_options serial;
    bool screen_device = false;  // "SCRN:", which has no descriptor
    int descriptor = -1;
    // A pipe, FIFO, terminal or other device: no positions and no size;
    // position counts the bytes taken from it. Serial ports are streams too.
    bool stream = false;
    bool append = false;  // every write goes to the file's end
    // Which file this is (two opens of one file share them; 0 for none).
    uint64_t device = 0, inode = 0;
    // Bytes read ahead: they start at read_ahead_start. Files read as text
    // or only read, and streams, read through them; a stream keeps the byte
    // before the position too, so that one byte can be put back.
    byte_buffer read_ahead;
    int64_t read_ahead_start = 0;
    // Output not yet handed to the system; it belongs at output_start. At
    // most one entry of a file holds any, so that writes through different
    // numbers reach the file in the order they were made.
    byte_buffer output;
    int64_t output_start = 0;
    // The status of output that could not be written out when it was
    // handed on (the bytes are still in `output`); the next statement on
    // the file number tries again and raises it when that fails too.
    int32_t write_failure = 0;
    // A byte that is dropped if it is the next one read from a stream: the
    // second half of a line break whose first half ended a line before the
    // second had come (-1: none).
    int16_t skip_byte = -1;
    // A network connection's stream (a negative file number): read and
    // written like a BINARY file and as text whatever the statement, with
    // LOC and EOF of its own.
    bool network = false;
};

// Since when output has been waiting (clock_ms), 0 when none waits; the
// housekeeping loop reads it to ask the program thread for a flush.
extern std::atomic<int64_t> file_output_waiting_since;

// The table and the number map, owned by file_handles.cpp: the header
// holds them only so that the lookups of every statement are inline.
struct file_table_state {
    std::vector<file_record> entries;
    std::vector<int32_t> number_map;  // index by file number - 1; -1 free
};
extern file_table_state file_table;

// The entry at an index (valid while no entry is taken or released).
inline file_record& file_at(int32_t index) {
    return file_table.entries[static_cast<size_t>(index)];
}
// Takes a cleared entry with a new open_id; releases one (not open: -2).
int32_t take_file_entry();
int32_t release_file_entry(int32_t index);

// File numbers: -2 below 1 or above max_file_number, 0 free (the map grows
// to hold n), 1 bound.
int32_t file_number_state(int32_t n);
// The smallest free number (FREEFILE).
int32_t free_file_number();
void bind_file_number(int32_t n, int32_t index);
void unbind_file_number(int32_t n);
// The entry of connection handle n (negative), made on first use; -1 when
// n names no open connection (connection_files.cpp).
int32_t connection_file_index(int32_t n);
// The entry bound to n, or -1.
inline int32_t file_index_of(int32_t n) {
    if (n < 0) return connection_file_index(n);
    if (n < 1 || static_cast<size_t>(n) > file_table.number_map.size()) return -1;
    return file_table.number_map[static_cast<size_t>(n) - 1];
}
// The highest number the map has room for (every bound number is at most this).
int32_t file_number_capacity();

// Access: bit 0 read, bit 1 write. Locks: bit 0 lock read, bit 1 lock write.
enum file_access_bits : int32_t { file_read = 1, file_write = 2 };
enum file_lock_bits : int32_t { file_lock_read = 1, file_lock_write = 2 };
// Creation: 0 must exist, 1 open or create, 2 open or create and truncate,
// 3 open or create for read and write, else read only, else write only,
// 4 open or create with every write at the end of the file.
enum file_creation_kind : int32_t {
    create_never = 0,
    create_if_missing = 1,
    create_and_truncate = 2,
    create_with_fallbacks = 3,
    create_for_appending = 4,
};
// An entry index (>= 0) or a status.
int32_t open_file_handle(std::string_view name, int32_t access, int32_t locks, int32_t creation);
// Closes the entry (its gathered output written out first); the status is
// that of the output when it could not be written.
int32_t close_file_handle(int32_t index);
// A stream has no positions: only its own position may be set (-3).
int32_t seek_file_handle(int32_t index, int64_t position);
int64_t file_handle_position(int32_t index);
// A position of -1 transfers at the current position.
int32_t read_file_handle(int32_t index, int64_t position, void* buffer, int64_t count);
int64_t last_read_count();
// Whether the entry reads through its read-ahead (see buffered_input).
inline bool reads_ahead(const file_record& r) {
    return r.stream || !r.write_access || r.mode == file_mode_input;
}
inline bool input_is_buffered(int32_t index) {
    const file_record& r = file_at(index);
    return r.open && reads_ahead(r);
}
// For scanning text without a call per byte, on an entry that reads through
// its read-ahead: the bytes from the current position on, reading more
// when none are there (a stream waits for them unless told not to wait).
// Answers their count, 0 at the end of the file (or, not waiting, when a
// stream has nothing yet), or a status; the caller moves the position past
// what it takes.
// The index must name an open entry.
int64_t buffered_input_filling(int32_t index, const uint8_t*& bytes, bool wait);
inline int64_t buffered_input(int32_t index, const uint8_t*& bytes, bool wait = true) {
    // Bytes already read ahead are answered here, unless output waits to be
    // written (it may be this file's) or a byte may have to be dropped.
    file_record& r = file_at(index);
    const int64_t at = r.position - r.read_ahead_start;
    const auto cached = static_cast<int64_t>(r.read_ahead.size());
    if (at >= 0 && at < cached && r.skip_byte < 0 && r.read_access &&
        file_output_waiting_since.load(std::memory_order_relaxed) == 0) {
        bytes = r.read_ahead.data() + at;
        return cached - at;
    }
    return buffered_input_filling(index, bytes, wait);
}
// Whether a stream holds no bytes read ahead at its position and no byte to
// drop: a read may then go straight to the system.
inline bool nothing_read_ahead(int32_t index) {
    const file_record& r = file_at(index);
    return r.stream && r.serial_port == 0 && r.skip_byte < 0 &&
           r.position >= r.read_ahead_start + static_cast<int64_t>(r.read_ahead.size());
}
// For long reads of a stream that holds nothing read ahead: reads into
// `out` straight from the system, waiting for the first byte unless told
// not to wait. Answers the count read (0 at the end, or, not waiting, when
// nothing has come) or a status. The index must name an open entry.
int64_t read_stream_directly(int32_t index, uint8_t* out, int64_t count, bool wait);
// Drops the next byte read from a stream if it is `byte`.
void skip_if_next(int32_t index, uint8_t byte);
// Writes to disk files and streams gather in memory while each continues
// the last, and go to the system when enough has gathered, before any other
// operation on the entry (and before any read or size of any entry of the
// file), and at flush_all_file_output. Serial ports write at once.
int32_t write_file_handle(int32_t index, int64_t position, const void* buffer, int64_t count);
// Room for count more bytes of output at the entry's position, so that
// text can be formatted straight into it (null when the entry does not
// gather, or an earlier write-out failed: write through write_file_handle
// then). Commit what was put there with commit_output.
uint8_t* output_room(int32_t index, int64_t count);
int32_t commit_output(int32_t index, int64_t count);
// Output is handed to the system once this much has gathered.
constexpr size_t output_gather_size = 32768;
// What output_room does when the entry already gathers output that the
// new bytes continue: inline, for the statements that print a lot.
inline uint8_t* more_output_room(int32_t index, int64_t count) {
    file_record& r = file_at(index);
    if (r.output.empty() || r.write_failure != 0 || count < 0 ||
        count >= static_cast<int64_t>(output_gather_size) || count > INT64_MAX - r.position ||
        r.position != r.output_start + static_cast<int64_t>(r.output.size()))
        return output_room(index, count);
    return r.output.room(static_cast<size_t>(count));
}
// Writes out every entry's gathered output (program thread, or once the
// program thread has stopped). A failure stays with its entry
// (write_failure) for the next statement on the file to raise.
void flush_all_file_output();
// Tries again to write out output that failed before: 0 when there was
// none or it is written now, else its status (the bytes stay gathered).
int32_t retry_output(int32_t index);
inline int32_t retry_failed_output(int32_t index) {
    return file_at(index).write_failure == 0 ? 0 : retry_output(index);
}
// The size (>= 0) or a status.
int64_t file_handle_size(int32_t index);
// At the end: a file when the position has reached its size; a stream when
// nothing more will come (this waits for data or the other end's close).
bool file_handle_at_end(int32_t index);
bool file_handle_end_flag(int32_t index);
// First and last byte (-1: from 0 / to the largest possible end).
int32_t lock_file_range(int32_t index, int64_t first, int64_t last);
int32_t unlock_file_range(int32_t index, int64_t first, int64_t last);
// Bytes waiting to be read from a serial port, those read ahead included.
int64_t serial_bytes_waiting(int32_t index);
// The same for a network connection, and whether nothing more will come
// from it (nothing waiting and the other end closed).
int64_t connection_bytes_waiting(int32_t index);
bool connection_at_end(int32_t index);
// A device takes text and binary transfers whatever mode it has.
inline bool is_device(const file_record& r) { return r.serial_port != 0 || r.network; }
// Whether this process has the file at the path open (by any name; a path
// that is a symbolic link names the link).
bool path_is_open(const char* path);

// Start-up and tests: no entries and no bound numbers. Open descriptors are
// closed first.
void reset_file_handles();

}  // namespace basic_runtime

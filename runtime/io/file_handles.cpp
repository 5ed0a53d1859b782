// file_handles.cpp — the table of open files: entries, taken and released,
// the map from file numbers to them, opening and closing, positions, sizes,
// locks. The transfers on the entries are in file_transfers.cpp.
#include "runtime/io/file_handles.h"

#include <cctype>
#include <string>

#include "runtime/io/file_handles_internal.h"
#include "runtime/net/connection_records.h"
#include "runtime/platform/files.h"
#include "runtime/platform/serial_port.h"

namespace basic_runtime {

// number_map[n-1] holds the entry index bound to file number n, or -1 when n is free. Entries stay
// in the vector after closing, flagged not open.
file_table_state file_table;

namespace {

using namespace file_handles_internal;
std::vector<int32_t> free_entries;  // released entries, reused last first
uint64_t next_open_id = 1;          // never reset: FIELD bindings compare it

// An entry whose open failed goes straight back to the free stack.
void release_after_failed_open(int32_t index) {
    // The record is reset to its defaults, so access flags or descriptors filled in before the
    // failure never carry over to the next taker of this index.
    file_at(index) = file_record{};
    free_entries.push_back(index);
}

// too_many_open and io_error both become file_io_failure. Any failure not listed here, including
// none, reports file_missing.
int32_t status_of(file_failure failure) {
    switch (failure) {
        case file_failure::path_not_found: return file_path_missing;
        case file_failure::denied: return file_denied;
        case file_failure::device_unavailable: return file_device_unavailable;
        case file_failure::too_many_open:
        case file_failure::io_error: return file_io_failure;
        case file_failure::interrupted: return file_interrupted;
        default: return file_missing;
    }
}

// The "scrn:" prefix is compared case-insensitively, so "SCRN:" and "Scrn:x" both match. Names
// shorter than five bytes never match.
bool starts_with_screen_device(std::string_view name) {
    if (name.size() < 5) return false;
    const char* device = "scrn:";
    for (size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != device[i]) return false;
    return true;
}

// The ascii option is inverted into binary, so leaving ascii off gives a binary port.
serial_settings settings_of(const serial_options& o) {
    serial_settings s{};
    s.port = o.port;
    s.speed = o.speed;
    s.parity = o.parity;
    s.data_bits = o.data_bits;
    s.stop_bits = o.stop_bits;
    s.rts_off = o.rts_off;
    s.binary = !o.ascii;
    return s;
}

}  // namespace

// The last released index is reused first; otherwise the table grows by one entry. Growing the
// vector can move every record, so a reference from file_at taken before this call must not be
// used after it. Each take stamps a fresh open_id. If entry 3 is closed and reopened, it carries a
// larger id than before, which is how FIELD bindings to the old open are recognised.
int32_t take_file_entry() {
    int32_t index;
    if (!free_entries.empty()) {
        index = free_entries.back();
        free_entries.pop_back();
    } else {
        file_table.entries.emplace_back();
        index = static_cast<int32_t>(file_table.entries.size()) - 1;
    }
    file_record& r = file_at(index);
    r = file_record{};
    r.open_id = next_open_id++;
    return index;
}

// An entry that is not open is refused, so a second release never pushes the same index onto the
// free stack twice. The buffers are left as they are; close_file_handle clears them after this
// call.
int32_t release_file_entry(int32_t index) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    r.open = false;
    if (r.file_number > 0) unbind_file_number(r.file_number);
    free_entries.push_back(index);
    return file_ok;
}

// Returns file_not_open for n outside 1..max_file_number, otherwise 1 when n is bound and 0 when
// it is free. Asking about n grows the map to n slots, filled with -1.
int32_t file_number_state(int32_t n) {
    if (n < 1 || n > max_file_number) return file_not_open;
    if (static_cast<size_t>(n) > file_table.number_map.size())
        file_table.number_map.resize(static_cast<size_t>(n), -1);
    return file_table.number_map[static_cast<size_t>(n) - 1] >= 0 ? 1 : 0;
}

// Returns the lowest unbound number. When every slot is bound, it returns one past the map, for
// example 6 when numbers 1 to 5 are all in use.
int32_t free_file_number() {
    for (size_t i = 0; i < file_table.number_map.size(); ++i)
        if (file_table.number_map[i] < 0) return static_cast<int32_t>(i) + 1;
    return static_cast<int32_t>(file_table.number_map.size()) + 1;
}

// Numbers outside 1..max_file_number are ignored without a status. The map and the record's
// file_number are set together, so each side points back to the other.
void bind_file_number(int32_t n, int32_t index) {
    if (n < 1 || n > max_file_number) return;
    if (static_cast<size_t>(n) > file_table.number_map.size())
        file_table.number_map.resize(static_cast<size_t>(n), -1);
    file_table.number_map[static_cast<size_t>(n) - 1] = index;
    file_at(index).file_number = n;
}

// The record's file_number is cleared only if it still names n, so an entry that was since bound
// to another number keeps that binding.
void unbind_file_number(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) > file_table.number_map.size()) return;
    const int32_t index = file_table.number_map[static_cast<size_t>(n) - 1];
    file_table.number_map[static_cast<size_t>(n) - 1] = -1;
    if (valid_index(index) && file_at(index).file_number == n) file_at(index).file_number = 0;
}

// This is the number of map slots, which can exceed the count of files actually open.
int32_t file_number_capacity() { return static_cast<int32_t>(file_table.number_map.size()); }

// All pending output is flushed and an entry is taken before the name is examined. Every failure
// path hands the entry back through release_after_failed_open and returns a negative status;
// success returns the entry index.
int32_t open_file_handle(std::string_view name, int32_t access, int32_t locks, int32_t creation) {
    // Another open of a file this process writes sees all it wrote.
    flush_all_file_output();
    const int32_t index = take_file_entry();
    if (starts_with_screen_device(name)) {
        file_record& r = file_at(index);
        r.screen_device = true;
        // A screen device gets no descriptor or access flags; being open is all it needs.
        r.open = true;
        return index;
    }
    {
        file_record& r = file_at(index);
        r.read_access = access & file_read;
        r.write_access = access & file_write;
        r.lock_read = locks & file_lock_read;
        r.lock_write = locks & file_lock_write;
        r.position = 0;
    }
    // A zero byte would end the name early and open another file than the
    // program named: no system file name holds one.
    if (name.find('\0') != std::string_view::npos) {
        release_after_failed_open(index);
        return file_missing;
    }
    const std::string path(name);

    serial_options options;
    // Serial port names are recognised before any file open is attempted. Bad options fail without
    // touching the device.
    switch (parse_serial_name(path, options)) {
        case serial_name::bad_options:
            release_after_failed_open(index);
            return file_bad_serial_options;
        case serial_name::serial: {
            file_record& r = file_at(index);
            const int descriptor =
                open_serial_port(settings_of(options), r.read_access, r.write_access);
            if (descriptor < 0) {
                release_after_failed_open(index);
                return file_device_unavailable;
            }
            r.descriptor = descriptor;
            r.serial_port = options.port;
            r.serial = options;
            r.stream = true;
            r.open = true;
            return index;
        }
        case serial_name::not_serial: break;
    }

    file_record& r = file_at(index);
    file_open_request request{path.c_str(),
                              r.read_access,
                              r.write_access,
                              r.lock_read,
                              r.lock_write,
                              file_creation::open_or_create,
                              creation == create_for_appending};
    // create_for_appending keeps open_or_create with the append flag on, and create_with_fallbacks
    // also keeps open_or_create.
    if (creation == create_never) request.creation = file_creation::must_exist;
    if (creation == create_and_truncate) request.creation = file_creation::open_or_create_truncated;
    file_failure failure = file_failure::none;
    int descriptor = open_file(request, failure);
    // When the open that was asked for is refused, the fallbacks try read-only, then write-only.
    // An interrupted open is not retried. When both fallbacks fail, the status comes from the
    // write-only attempt.
    if (descriptor < 0 && creation == create_with_fallbacks &&
        failure != file_failure::interrupted) {
        // Read and write refused: read only, then write only.
        request.read = true;
        request.write = false;
        descriptor = open_file(request, failure);
        if (descriptor >= 0) {
            // The access flags are changed to what was actually granted, so later reads or writes
            // check against the real mode.
            r.read_access = true;
            r.write_access = false;
        } else {
            request.read = false;
            request.write = true;
            descriptor = open_file(request, failure);
            if (descriptor >= 0) {
                r.read_access = false;
                r.write_access = true;
            }
        }
    }
    if (descriptor < 0) {
        release_after_failed_open(index);
        return status_of(failure);
    }
    r.descriptor = descriptor;
    r.append = request.append;
    file_facts facts;
    // When the descriptor's facts cannot be read, stream, device and inode keep their reset
    // defaults.
    if (facts_of_descriptor(descriptor, facts)) {
        r.stream = facts.stream;
        r.device = facts.device;
        r.inode = facts.inode;
    }
    // A truncated file holds none of the bytes other entries read ahead.
    if (creation == create_and_truncate) forget_read_ahead_of(r);
    r.open = true;
    return index;
}

// The screen flag, serial flag and descriptor are copied before the entry is released, and pending
// output is written out while the entry is still open. The status of that write-out is what close
// returns, even though the descriptor is closed afterwards regardless.
int32_t close_file_handle(int32_t index) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    const bool screen = r.screen_device;
    const bool serial = r.serial_port != 0;
    const int descriptor = r.descriptor;
    const int32_t written = write_out(r);
    release_file_entry(index);
    // A screen entry has no buffers or descriptor to clean up, so it returns right after release.
    if (screen) return file_ok;
    // Bound variables keep their field link; the statements tell such a
    // binding is stale by the open_id.
    r.record_buffer = {};
    r.field_list = {};
    r.read_ahead.release();
    r.output.release();
    r.write_failure = file_ok;
    r.descriptor = -1;
    if (serial)
        close_serial_port(descriptor);
    else
        close_file(descriptor);
    return written;
}

// A stream accepts only its current position, which is a no-op. Any other target returns
// file_not_allowed, and a negative target returns file_invalid_argument.
int32_t seek_file_handle(int32_t index, int64_t position) {
    if (!open_entry(index)) return file_not_open;
    if (position < 0) return file_invalid_argument;
    file_record& r = file_at(index);
    if (r.stream && position != r.position) return file_not_allowed;
    r.position = position;
    return file_ok;
}

// An invalid index reads as position 0 rather than a status.
int64_t file_handle_position(int32_t index) {
    return valid_index(index) ? file_at(index).position : 0;
}

// Output still pending for this entry is written out first, so the size includes it. The result is
// either a byte count or a negative status, and a failed size query reports file_not_allowed.
int64_t file_handle_size(int32_t index) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    if (r.screen_device) return file_invalid_argument;
    if (const int32_t status = write_out_for(index); status != file_ok) return status;
    file_failure failure = file_failure::none;
    const int64_t size = file_size(r.descriptor, failure);
    return size < 0 ? int64_t{file_not_allowed} : size;
}

// A stream that cannot be read is never at its end. For a file, an error from file_handle_size is
// negative, and the size >= 0 test turns it into false.
bool file_handle_at_end(int32_t index) {
    if (!open_entry(index)) return false;
    // A stream has no size: it ends only when a read finds nothing more.
    if (file_at(index).stream) {
        const uint8_t* bytes = nullptr;
        return file_at(index).read_access && buffered_input(index, bytes) == 0;
    }
    const int64_t size = file_handle_size(index);
    return size >= 0 && file_at(index).position >= size;
}

// This reports the end_of_file flag set by earlier reads; it does not test the current position.
bool file_handle_end_flag(int32_t index) {
    return valid_index(index) && file_at(index).end_of_file;
}

namespace {
// first of -1 means byte 0, and last of -1 means no last byte. For first 10 and last 19, the
// length is 10. For first 0 and last INT64_MAX, last - first + 1 would overflow, so the length is
// capped at INT64_MAX.
int32_t range_lock(int32_t index, int64_t first, int64_t last, bool lock) {
    if (!open_entry(index)) return file_not_open;
    if (first == -1) first = 0;
    if (first < 0 || last < -1) return file_invalid_argument;
    if (last != -1 && last < first) return file_invalid_argument;
    // No last byte: to the largest possible end, which a range never
    // reaches (a lock to the end of any file is the lock clause's). A range
    // of every byte holds one byte less than their count.
    const int64_t length = last == -1                  ? INT64_MAX - first
                           : last - first == INT64_MAX ? INT64_MAX
                                                       : last - first + 1;
    if (length <= 0) return file_invalid_argument;
    file_record& r = file_at(index);
    // Lock requests on a screen device succeed without doing anything.
    if (r.screen_device) return file_ok;
    // What was written before the lock changes is there for others to see.
    if (const int32_t status = write_out(r); status != file_ok) return status;
    file_failure failure = file_failure::none;
    // A lock passes the entry's write access along to lock_file_bytes; an unlock does not.
    const bool done = lock ? lock_file_bytes(r.descriptor, first, length, r.write_access, failure)
                           : unlock_file_bytes(r.descriptor, first, length, failure);
    if (done) return file_ok;
    return failure == file_failure::denied ? file_denied : file_io_failure;
}
}  // namespace

int32_t lock_file_range(int32_t index, int64_t first, int64_t last) {
    return range_lock(index, first, last, true);
}

int32_t unlock_file_range(int32_t index, int64_t first, int64_t last) {
    return range_lock(index, first, last, false);
}

// Files are matched by device and inode, so an open file reached under another name or link still
// counts. An inode of 0 is treated as unknown and answers false.
bool path_is_open(const char* path) {
    file_facts facts;
    if (!facts_of_path(path, facts) || facts.inode == 0) return false;
    for (const file_record& r : file_table.entries)
        if (r.open && r.device == facts.device && r.inode == facts.inode) return true;
    return false;
}

// Only entries still open with a descriptor are closed; serial ports go through their own close.
// Transfers and network state are reset before the table, the free stack and the number map are
// emptied.
void reset_file_handles() {
    for (file_record& r : file_table.entries)
        if (r.open && r.descriptor >= 0) {
            if (r.serial_port != 0)
                close_serial_port(r.descriptor);
            else
                close_file(r.descriptor);
        }
    reset_file_transfers();
    reset_network();
    file_table.entries.clear();
    free_entries.clear();
    file_table.number_map.clear();
}

}  // namespace basic_runtime

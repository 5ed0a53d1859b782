// file_handles.cpp — the table of open files and the transfers on them.
//
// Two kinds of buffering sit between the statements and the system, and
// both stay invisible to the program:
// - Read-ahead: text files, files only read and streams read in pieces.
//   Whatever this process writes to a file drops every entry's read-ahead
//   of it, and gathered output is written out before any read.
// - Gathered output: writes that continue one another collect in memory.
//   At most one entry of a file holds any, so writes through different
//   numbers reach the file in program order. A write-out that fails keeps
//   its bytes and its status until a statement on that file raises it.
#include "runtime/io/file_handles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "runtime/frame/clock.h"
#include "runtime/platform/files.h"
#include "runtime/platform/serial_port.h"

namespace basic_runtime {

std::atomic<int64_t> file_output_waiting_since{0};

namespace file_table {
std::vector<file_record> entries;
std::vector<int32_t> number_map;
}  // namespace file_table

namespace {

using file_table::entries;
using file_table::number_map;
std::vector<int32_t> free_entries;  // released entries, reused last first
uint64_t next_open_id = 1;          // never reset: FIELD bindings compare it
int64_t last_read = 0;

// Read ahead in pieces of this size.
constexpr int64_t read_ahead_size = 8192;

bool valid_index(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < entries.size();
}

bool open_entry(int32_t index) { return valid_index(index) && file_at(index).open; }

// An entry whose open failed goes straight back to the free stack.
void release_after_failed_open(int32_t index) {
    file_at(index) = file_record{};
    free_entries.push_back(index);
}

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

// Failures of a transfer.
int32_t transfer_status_of(file_failure failure) {
    switch (failure) {
        case file_failure::denied: return file_denied;
        case file_failure::disk_full: return file_disk_full;
        case file_failure::interrupted: return file_interrupted;
        default: return file_io_failure;
    }
}

bool starts_with_screen_device(std::string_view name) {
    if (name.size() < 5) return false;
    const char* device = "scrn:";
    for (size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != device[i]) return false;
    return true;
}

bool same_file(const file_record& a, const file_record& b) {
    return a.inode != 0 && a.device == b.device && a.inode == b.inode;
}

// What this process writes to a file, or its truncation, must show in the
// bytes every entry of the file reads next. A stream's read-ahead holds
// bytes taken from it and stays.
void forget_read_ahead_of(const file_record& written) {
    for (file_record& r : entries)
        if (!r.stream && (same_file(r, written) || written.inode == 0)) r.read_ahead.clear();
}

void note_output_waiting() {
    if (file_output_waiting_since.load(std::memory_order_relaxed) != 0) return;
    int64_t none = 0;
    file_output_waiting_since.compare_exchange_strong(none, std::max<int64_t>(clock_ms(), 1),
                                                      std::memory_order_relaxed);
}

// Hands the gathered output to the system. What could not be written stays
// gathered, and its status stays with the entry.
int32_t write_out(file_record& r) {
    if (r.output.empty()) return file_ok;
    file_failure failure = file_failure::none;
    const auto count = static_cast<int64_t>(r.output.size());
    const int64_t n = r.stream || r.append
                          ? write_stream(r.descriptor, r.output.data(), count, failure)
                          : write_file_at(r.descriptor, r.output_start, r.output.data(), count, failure);
    if (n > 0) forget_read_ahead_of(r);
    if (n == count) {
        r.output.clear();
        r.write_failure = file_ok;
        return file_ok;
    }
    r.output.drop_front(static_cast<size_t>(n));
    r.output_start += n;
    const int32_t status = failure == file_failure::none ? file_short_write : transfer_status_of(failure);
    // A stop only interrupts: the bytes are written out at the shutdown.
    if (status != file_interrupted) r.write_failure = status;
    return status;
}

// Before an entry writes: another entry of the same file hands its output
// on first, so that the file receives the writes in the order they came.
void write_out_others(const file_record& writer) {
    if (writer.inode == 0) return;
    for (file_record& r : entries)
        if (&r != &writer && !r.output.empty() && same_file(r, writer)) write_out(r);
}

// Before reading or measuring a file: what this process gathered for it
// through any entry is written out. The status is the given entry's own.
int32_t write_out_for(int32_t index) {
    // Nothing has gathered since everything was last written out.
    if (file_output_waiting_since.load(std::memory_order_relaxed) == 0) return file_ok;
    file_record& reader = file_at(index);
    int32_t status = file_ok;
    for (file_record& r : entries) {
        if (r.output.empty() || !r.open || (&r != &reader && !same_file(r, reader))) continue;
        const int32_t written = write_out(r);
        if (&r == &reader) status = written;
    }
    return status;
}

// Reads more into a stream's read-ahead, keeping the byte before the
// position for a put-back. A serial port waits at most serial_wait_ms for
// the first byte, other streams until data or the other end's close (or,
// not waiting, not at all). Answers the bytes added (0: nothing came) or -1
// with the failure.
int64_t fill_stream(file_record& r, int32_t serial_wait_ms, bool wait, file_failure& failure) {
    // What the program wrote anywhere goes out before it waits: the answer
    // it waits for may depend on it (a command at the other end of a pipe).
    if (wait) flush_all_file_output();
    const int64_t taken = r.position - r.read_ahead_start;
    if (taken > 0 && !r.read_ahead.empty()) {
        const uint8_t last = r.read_ahead[static_cast<size_t>(taken - 1)];
        r.read_ahead.clear();
        r.read_ahead.append(&last, 1);
        r.read_ahead_start = r.position - 1;
    } else {
        r.read_ahead.clear();
        r.read_ahead_start = r.position;
    }
    const size_t kept = r.read_ahead.size();
    r.read_ahead.resize(kept + static_cast<size_t>(read_ahead_size));
    uint8_t* into = r.read_ahead.data() + kept;
    const int64_t n =
        r.serial_port != 0
            ? read_serial_some(r.descriptor, into, read_ahead_size, wait ? serial_wait_ms : 0, failure)
            : read_stream(r.descriptor, into, read_ahead_size, wait, failure);
    r.read_ahead.resize(kept + static_cast<size_t>(std::max<int64_t>(n, 0)));
    if (n < 0 || (failure != file_failure::none && n == 0)) return -1;
    failure = file_failure::none;
    return n;
}

// Reads the piece of a positioned file that holds the position into the
// read-ahead. Answers the bytes there (0 at the end) or -1 with the failure.
int64_t fill_file(file_record& r, file_failure& failure) {
    // No read reaches past the largest position a file can have.
    const int64_t room = std::min<int64_t>(read_ahead_size, INT64_MAX - r.position);
    r.read_ahead.resize(static_cast<size_t>(room));
    const int64_t n = read_file_at(r.descriptor, r.position, r.read_ahead.data(), room, failure);
    r.read_ahead.resize(static_cast<size_t>(n));
    r.read_ahead_start = r.position;
    if (failure != file_failure::none && n == 0) return -1;
    failure = file_failure::none;
    return n;
}

// The read-ahead from the position on, reading more when it holds none.
int64_t available_at_position(file_record& r, int32_t serial_wait_ms, bool wait,
                              const uint8_t*& bytes, file_failure& failure) {
    failure = file_failure::none;
    for (;;) {
        const int64_t at = r.position - r.read_ahead_start;
        const auto cached = static_cast<int64_t>(r.read_ahead.size());
        if (at < 0 || at >= cached) {
            const int64_t n =
                r.stream ? fill_stream(r, serial_wait_ms, wait, failure) : fill_file(r, failure);
            if (n <= 0) return n;
            continue;
        }
        if (r.skip_byte >= 0) {
            const bool partner = r.read_ahead[static_cast<size_t>(at)] == r.skip_byte;
            r.skip_byte = -1;
            if (partner) {
                ++r.position;
                continue;
            }
        }
        bytes = r.read_ahead.data() + at;
        return cached - at;
    }
}

// Reads through the read-ahead: the bytes at the position, as far as the
// file has them (a serial port: as many as arrive within its DS time).
int64_t read_buffered(file_record& r, uint8_t* out, int64_t count, file_failure& failure) {
    const int64_t started = clock_ms();
    int64_t done = 0;
    failure = file_failure::none;
    while (done < count) {
        // Large reads of a positioned file go straight to it.
        if (!r.stream && count - done >= read_ahead_size &&
            (r.position < r.read_ahead_start ||
             r.position >= r.read_ahead_start + static_cast<int64_t>(r.read_ahead.size()))) {
            const int64_t room = std::min(count - done, INT64_MAX - r.position);
            const int64_t n = read_file_at(r.descriptor, r.position, out + done, room, failure);
            r.position += n;
            return done + n;
        }
        int32_t wait_ms = 0;
        if (r.serial_port != 0)
            wait_ms = static_cast<int32_t>(
                std::max<int64_t>(r.serial.data_set_ready - (clock_ms() - started), 0));
        const uint8_t* bytes = nullptr;
        const int64_t n = available_at_position(r, wait_ms, true, bytes, failure);
        if (n <= 0) break;
        const int64_t take = std::min(n, count - done);
        std::memcpy(out + done, bytes, static_cast<size_t>(take));
        r.position += take;
        done += take;
    }
    return done;
}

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

int32_t take_file_entry() {
    int32_t index;
    if (!free_entries.empty()) {
        index = free_entries.back();
        free_entries.pop_back();
    } else {
        entries.emplace_back();
        index = static_cast<int32_t>(entries.size()) - 1;
    }
    file_record& r = file_at(index);
    r = file_record{};
    r.open_id = next_open_id++;
    return index;
}

int32_t release_file_entry(int32_t index) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    r.open = false;
    if (r.file_number > 0) unbind_file_number(r.file_number);
    free_entries.push_back(index);
    return file_ok;
}

bool file_entry_open(int32_t index) {
    return valid_index(index) && (file_at(index).open || file_at(index).screen_device);
}

int32_t file_number_state(int32_t n) {
    if (n < 1 || n > max_file_number) return file_not_open;
    if (static_cast<size_t>(n) > number_map.size()) number_map.resize(static_cast<size_t>(n), -1);
    return number_map[static_cast<size_t>(n) - 1] >= 0 ? 1 : 0;
}

int32_t free_file_number() {
    for (size_t i = 0; i < number_map.size(); ++i)
        if (number_map[i] < 0) return static_cast<int32_t>(i) + 1;
    return static_cast<int32_t>(number_map.size()) + 1;
}

void bind_file_number(int32_t n, int32_t index) {
    if (n < 1 || n > max_file_number) return;
    if (static_cast<size_t>(n) > number_map.size()) number_map.resize(static_cast<size_t>(n), -1);
    number_map[static_cast<size_t>(n) - 1] = index;
    file_at(index).file_number = n;
}

void unbind_file_number(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) > number_map.size()) return;
    const int32_t index = number_map[static_cast<size_t>(n) - 1];
    number_map[static_cast<size_t>(n) - 1] = -1;
    if (valid_index(index) && file_at(index).file_number == n) file_at(index).file_number = 0;
}

int32_t file_number_capacity() { return static_cast<int32_t>(number_map.size()); }

int32_t open_file_handle(std::string_view name, int32_t access, int32_t locks, int32_t creation) {
    // Another open of a file this process writes sees all it wrote.
    flush_all_file_output();
    const int32_t index = take_file_entry();
    if (starts_with_screen_device(name)) {
        file_record& r = file_at(index);
        r.screen_device = true;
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
        case serial_name::not_serial:
            break;
    }

    file_record& r = file_at(index);
    file_open_request request{path.c_str(), r.read_access, r.write_access,
                              r.lock_read, r.lock_write, file_creation::open_or_create,
                              creation == create_for_appending};
    if (creation == create_never) request.creation = file_creation::must_exist;
    if (creation == create_and_truncate) request.creation = file_creation::open_or_create_truncated;
    file_failure failure = file_failure::none;
    int descriptor = open_file(request, failure);
    if (descriptor < 0 && creation == create_with_fallbacks &&
        failure != file_failure::interrupted) {
        // Read and write refused: read only, then write only.
        request.read = true;
        request.write = false;
        descriptor = open_file(request, failure);
        if (descriptor >= 0) {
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

int32_t close_file_handle(int32_t index) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    const bool screen = r.screen_device;
    const bool serial = r.serial_port != 0;
    const int descriptor = r.descriptor;
    const int32_t written = write_out(r);
    release_file_entry(index);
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

int32_t seek_file_handle(int32_t index, int64_t position) {
    if (!open_entry(index)) return file_not_open;
    if (position < 0) return file_invalid_argument;
    file_record& r = file_at(index);
    if (r.stream && position != r.position) return file_not_allowed;
    r.position = position;
    return file_ok;
}

int64_t file_handle_position(int32_t index) {
    return valid_index(index) ? file_at(index).position : 0;
}

int32_t read_file_handle(int32_t index, int64_t position, void* buffer, int64_t count) {
    last_read = 0;
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    if (!r.read_access) return file_not_allowed;
    if (count < 0) return file_invalid_argument;
    if (const int32_t status = write_out_for(index); status != file_ok) return status;
    if (position != -1) {
        const int32_t status = seek_file_handle(index, position);
        if (status != file_ok) return status;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    file_failure failure = file_failure::none;
    int64_t n;
    if (reads_ahead(r)) {
        n = read_buffered(r, out, count, failure);
    } else {
        // Nothing lies past the largest position.
        n = read_file_at(r.descriptor, r.position, out, std::min(count, INT64_MAX - r.position),
                         failure);
        r.position += n;
    }
    last_read = n;
    if (failure != file_failure::none) return transfer_status_of(failure);
    if (n < count) {
        std::memset(out + n, 0, static_cast<size_t>(count - n));
        r.end_of_file = true;
        return file_short_read;
    }
    r.end_of_file = false;
    return file_ok;
}

int64_t last_read_count() { return last_read; }

int64_t buffered_input_filling(int32_t index, const uint8_t*& bytes, bool wait) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    if (!r.read_access) return file_not_allowed;
    if (const int32_t status = write_out_for(index); status != file_ok) return status;
    file_failure failure = file_failure::none;
    const int64_t n = available_at_position(r, r.serial.data_set_ready, wait, bytes, failure);
    if (failure != file_failure::none && n <= 0) return transfer_status_of(failure);
    return std::max<int64_t>(n, 0);
}

void skip_if_next(int32_t index, uint8_t byte) {
    if (open_entry(index)) file_at(index).skip_byte = byte;
}

int32_t write_file_handle(int32_t index, int64_t position, const void* buffer, int64_t count) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    if (!r.write_access) return file_not_allowed;
    if (count < 0) return file_invalid_argument;
    if (position != -1) {
        const int32_t status = seek_file_handle(index, position);
        if (status != file_ok) return status;
    }
    // No byte lies past the largest position a file can have.
    if (count > INT64_MAX - r.position) return file_disk_full;
    file_failure failure = file_failure::none;
    // A serial port's line takes every byte at once.
    if (r.serial_port != 0) {
        const int64_t n = write_serial(r.descriptor, buffer, count, r.serial.clear_to_send, failure);
        if (n < 0) return transfer_status_of(failure);
        r.position += n;
        return n < count ? file_short_write : file_ok;
    }
    // Bytes that continue the gathered ones join them; others write those out first.
    const auto gathered = static_cast<int64_t>(r.output.size());
    if (gathered > 0 && r.position != r.output_start + gathered) {
        if (const int32_t status = write_out(r); status != file_ok) return status;
    }
    if (r.output.empty()) write_out_others(r);
    if (count >= static_cast<int64_t>(output_gather_size)) {
        if (const int32_t status = write_out(r); status != file_ok) return status;
        const int64_t n = r.stream || r.append
                              ? write_stream(r.descriptor, buffer, count, failure)
                              : write_file_at(r.descriptor, r.position, buffer, count, failure);
        if (n > 0) forget_read_ahead_of(r);
        r.position += n;
        if (failure != file_failure::none) return transfer_status_of(failure);
        return n < count ? file_short_write : file_ok;
    }
    if (r.output.empty()) r.output_start = r.position;
    note_output_waiting();
    const auto* p = static_cast<const uint8_t*>(buffer);
    r.output.append(p, static_cast<size_t>(count));
    r.position += count;
    return r.output.size() >= output_gather_size ? write_out(r) : file_ok;
}

uint8_t* output_room(int32_t index, int64_t count) {
    if (!open_entry(index)) return nullptr;
    file_record& r = file_at(index);
    if (!r.write_access || r.serial_port != 0 || r.write_failure != file_ok || count < 0 ||
        count >= static_cast<int64_t>(output_gather_size) || count > INT64_MAX - r.position)
        return nullptr;
    const auto gathered = static_cast<int64_t>(r.output.size());
    if (gathered > 0 && r.position != r.output_start + gathered) return nullptr;
    if (gathered == 0) {
        write_out_others(r);
        r.output_start = r.position;
    }
    note_output_waiting();
    return r.output.room(static_cast<size_t>(count));
}

int32_t commit_output(int32_t index, int64_t count) {
    file_record& r = file_at(index);
    r.position += count;
    return r.output.size() >= output_gather_size ? write_out(r) : file_ok;
}

void flush_all_file_output() {
    for (file_record& r : entries)
        if (r.open && !r.output.empty() && r.write_failure == file_ok) write_out(r);
    file_output_waiting_since.store(0, std::memory_order_relaxed);
}

int32_t retry_output(int32_t index) {
    if (!open_entry(index)) return file_ok;
    file_record& r = file_at(index);
    if (r.write_failure == file_ok) return file_ok;
    r.write_failure = file_ok;
    const int32_t status = write_out(r);
    // Said once: the bytes stay gathered, and a later write-out tries again.
    r.write_failure = file_ok;
    return status;
}

int64_t file_handle_size(int32_t index) {
    if (!open_entry(index)) return file_not_open;
    file_record& r = file_at(index);
    if (r.screen_device) return file_invalid_argument;
    if (const int32_t status = write_out_for(index); status != file_ok) return status;
    file_failure failure = file_failure::none;
    const int64_t size = file_size(r.descriptor, failure);
    return size < 0 ? int64_t{file_not_allowed} : size;
}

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

bool file_handle_end_flag(int32_t index) {
    return valid_index(index) && file_at(index).end_of_file;
}

namespace {
int32_t range_lock(int32_t index, int64_t first, int64_t last, bool lock) {
    if (!open_entry(index)) return file_not_open;
    if (first == -1) first = 0;
    if (first < 0 || last < -1) return file_invalid_argument;
    if (last != -1 && last < first) return file_invalid_argument;
    // No last byte: to the largest possible end, which a range never
    // reaches (a lock to the end of any file is the lock clause's). A range
    // of every byte holds one byte less than their count.
    const int64_t length = last == -1                          ? INT64_MAX - first
                           : last - first == INT64_MAX ? INT64_MAX
                                                       : last - first + 1;
    if (length <= 0) return file_invalid_argument;
    file_record& r = file_at(index);
    if (r.screen_device) return file_ok;
    // What was written before the lock changes is there for others to see.
    if (const int32_t status = write_out(r); status != file_ok) return status;
    file_failure failure = file_failure::none;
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

int64_t serial_bytes_waiting(int32_t index) {
    if (!open_entry(index) || file_at(index).serial_port == 0) return 0;
    const file_record& r = file_at(index);
    const int64_t read_ahead =
        std::max<int64_t>(r.read_ahead_start + static_cast<int64_t>(r.read_ahead.size()) - r.position, 0);
    const int64_t waiting = serial_input_waiting(r.descriptor);
    return read_ahead + std::max<int64_t>(waiting, 0);
}

bool path_is_open(const char* path) {
    file_facts facts;
    if (!facts_of_path(path, facts) || facts.inode == 0) return false;
    for (const file_record& r : entries)
        if (r.open && r.device == facts.device && r.inode == facts.inode) return true;
    return false;
}

void reset_file_handles() {
    for (file_record& r : entries)
        if (r.open && r.descriptor >= 0) {
            if (r.serial_port != 0)
                close_serial_port(r.descriptor);
            else
                close_file(r.descriptor);
        }
    file_output_waiting_since.store(0, std::memory_order_relaxed);
    entries.clear();
    free_entries.clear();
    number_map.clear();
    last_read = 0;
}

}  // namespace basic_runtime

// file_transfers.cpp — reads and writes on the entries of the file table.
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
#include <algorithm>
#include <cstring>

#include "runtime/api/timing.h"
#include "runtime/frame/clock.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_handles_internal.h"
#include "runtime/platform/files.h"
#include "runtime/platform/serial_port.h"

namespace basic_runtime {

std::atomic<int64_t> file_output_waiting_since{0};

namespace {

using namespace file_handles_internal;
int64_t last_read = 0;

// Read ahead in pieces of this size.
constexpr int64_t read_ahead_size = 8192;
// A network connection reads in larger pieces: its data comes in bursts
// that a socket holds whole, and each read costs a poll besides.
constexpr int64_t network_read_ahead_size = 65536;

// Failures of a transfer.
int32_t transfer_status_of(file_failure failure) {
    switch (failure) {
        case file_failure::denied: return file_denied;
        case file_failure::disk_full: return file_disk_full;
        case file_failure::interrupted: return file_interrupted;
        default: return file_io_failure;
    }
}

bool same_file(const file_record& a, const file_record& b) {
    return a.inode != 0 && a.device == b.device && a.inode == b.inode;
}

void note_output_waiting() {
    if (file_output_waiting_since.load(std::memory_order_relaxed) != 0) return;
    int64_t none = 0;
    file_output_waiting_since.compare_exchange_strong(none, std::max<int64_t>(clock_ms(), 1),
                                                      std::memory_order_relaxed);
}

// Before an entry writes: another entry of the same file hands its output
// on first, so that the file receives the writes in the order they came.
void write_out_others(const file_record& writer) {
    if (writer.inode == 0) return;
    for (file_record& r : file_table.entries)
        if (&r != &writer && !r.output.empty() && same_file(r, writer)) write_out(r);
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
    const int64_t piece = r.network ? network_read_ahead_size : read_ahead_size;
    r.read_ahead.resize(kept + static_cast<size_t>(piece));
    uint8_t* into = r.read_ahead.data() + kept;
    const int64_t n = r.serial_port != 0 ? read_serial_some(r.descriptor, into, piece,
                                                            wait ? serial_wait_ms : 0, failure)
                                         : read_stream(r.descriptor, into, piece, wait, failure);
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

}  // namespace

namespace file_handles_internal {

// A stream's read-ahead holds bytes taken from it and stays.
void forget_read_ahead_of(const file_record& written) {
    for (file_record& r : file_table.entries)
        if (!r.stream && (same_file(r, written) || written.inode == 0)) r.read_ahead.clear();
}

int32_t write_out(file_record& r) {
    if (r.output.empty()) return file_ok;
    file_failure failure = file_failure::none;
    const auto count = static_cast<int64_t>(r.output.size());
    const int64_t n =
        r.stream || r.append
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
    const int32_t status =
        failure == file_failure::none ? file_short_write : transfer_status_of(failure);
    // A stop only interrupts: the bytes are written out at the shutdown.
    if (status != file_interrupted) r.write_failure = status;
    return status;
}

int32_t write_out_for(int32_t index) {
    // Nothing has gathered since everything was last written out.
    if (file_output_waiting_since.load(std::memory_order_relaxed) == 0) return file_ok;
    file_record& reader = file_at(index);
    int32_t status = file_ok;
    for (file_record& r : file_table.entries) {
        if (r.output.empty() || !r.open || (&r != &reader && !same_file(r, reader))) continue;
        const int32_t written = write_out(r);
        if (&r == &reader) status = written;
    }
    return status;
}

void reset_file_transfers() {
    file_output_waiting_since.store(0, std::memory_order_relaxed);
    last_read = 0;
}

}  // namespace file_handles_internal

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

int64_t read_stream_directly(int32_t index, uint8_t* out, int64_t count, bool wait) {
    file_record& r = file_at(index);
    if (!r.read_access) return file_not_allowed;
    if (const int32_t status = write_out_for(index); status != file_ok) return status;
    // What the program wrote anywhere goes out before it waits, as for a
    // read through the read-ahead.
    if (wait) flush_all_file_output();
    file_failure failure = file_failure::none;
    const int64_t n = read_stream(r.descriptor, out, count, wait, failure);
    if (n <= 0) return failure == file_failure::none ? 0 : transfer_status_of(failure);
    r.position += n;
    // The last byte stays read ahead for a put-back.
    r.read_ahead.clear();
    r.read_ahead.append(out + n - 1, 1);
    r.read_ahead_start = r.position - 1;
    return n;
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
        const int64_t n =
            write_serial(r.descriptor, buffer, count, r.serial.clear_to_send, failure);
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
    for (file_record& r : file_table.entries)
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

int64_t serial_bytes_waiting(int32_t index) {
    if (!open_entry(index) || file_at(index).serial_port == 0) return 0;
    const file_record& r = file_at(index);
    const int64_t read_ahead = std::max<int64_t>(
        r.read_ahead_start + static_cast<int64_t>(r.read_ahead.size()) - r.position, 0);
    const int64_t waiting = serial_input_waiting(r.descriptor);
    return read_ahead + std::max<int64_t>(waiting, 0);
}

}  // namespace basic_runtime

// file_handles.cpp — the table of open files and the transfers on them.
#include "runtime/io/file_handles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "runtime/core/clock.h"
#include "runtime/platform/files.h"
#include "runtime/platform/serial_port.h"

namespace basic_runtime {

std::atomic<int64_t> file_output_waiting_since{0};

namespace {

std::vector<file_record> entries;
std::vector<int32_t> free_entries;  // released entries, reused last first
std::vector<int32_t> number_map;    // index by file number - 1; -1 free
uint64_t next_open_id = 1;          // never reset: FIELD bindings compare it
int64_t last_read = 0;

// Read ahead in pieces of this size for files that are only read.
constexpr int64_t read_ahead_size = 8192;
// Sequential output is handed to the system once this much has gathered.
constexpr size_t output_gather_size = 32768;

bool valid_index(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < entries.size();
}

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
        default: return file_missing;
    }
}

// Failures of a transfer: permission and lock conflicts, else I/O.
int32_t transfer_status_of(file_failure failure) {
    return failure == file_failure::denied ? file_denied : file_io_failure;
}

bool starts_with_screen_device(std::string_view name) {
    if (name.size() < 5) return false;
    const char* device = "scrn:";
    for (size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != device[i]) return false;
    return true;
}

// The read-ahead of a file that is only read: the bytes at `position` ..
// `position + count - 1` as far as the file has them.
int64_t read_through_cache(file_record& r, int64_t position, uint8_t* out, int64_t count,
                           file_failure& failure) {
    int64_t done = 0;
    while (done < count) {
        const int64_t at = position + done;
        const int64_t cached_end = r.read_ahead_start + static_cast<int64_t>(r.read_ahead.size());
        if (at >= r.read_ahead_start && at < cached_end) {
            const int64_t n = std::min(count - done, cached_end - at);
            std::memcpy(out + done, r.read_ahead.data() + (at - r.read_ahead_start),
                        static_cast<size_t>(n));
            done += n;
            continue;
        }
        // Large reads go straight to the file.
        if (count - done >= read_ahead_size) {
            const int64_t n = read_file_at(r.descriptor, at, out + done, count - done, failure);
            if (n < 0) return -1;
            return done + n;
        }
        r.read_ahead.resize(static_cast<size_t>(read_ahead_size));
        const int64_t n =
            read_file_at(r.descriptor, at, r.read_ahead.data(), read_ahead_size, failure);
        if (n < 0) {
            r.read_ahead.clear();
            return -1;
        }
        r.read_ahead.resize(static_cast<size_t>(n));
        r.read_ahead_start = at;
        if (n == 0) break;  // the end of the file
    }
    failure = file_failure::none;
    return done;
}

// What this process writes must show in the bytes other entries read ahead.
void forget_read_ahead() {
    for (file_record& r : entries) r.read_ahead.clear();
}

int32_t write_out(file_record& r) {
    if (r.output.empty()) return file_ok;
    file_failure failure = file_failure::none;
    const auto count = static_cast<int64_t>(r.output.size());
    const int64_t n = write_file_at(r.descriptor, r.output_start, r.output.data(), count, failure);
    r.output.clear();
    forget_read_ahead();
    if (n < 0) return transfer_status_of(failure);
    return n < count ? file_short_write : file_ok;
}

// Before reading or measuring a file: what this process gathered for it
// through any entry is written out. The status is the given entry's own.
int32_t write_out_all(int32_t index) {
    // Nothing has gathered since everything was last written out.
    if (file_output_waiting_since.load(std::memory_order_relaxed) == 0) return file_ok;
    int32_t status = file_ok;
    for (size_t i = 0; i < entries.size(); ++i) {
        file_record& r = entries[i];
        if (r.output.empty()) continue;
        const int32_t written = write_out(r);
        if (static_cast<int32_t>(i) == index) status = written;
    }
    return status;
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

file_record& file_at(int32_t index) { return entries[static_cast<size_t>(index)]; }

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
    if (!valid_index(index) || !file_at(index).open) return file_not_open;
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
    if (n < 1) return file_not_open;
    if (static_cast<size_t>(n) > number_map.size()) number_map.resize(static_cast<size_t>(n), -1);
    return number_map[static_cast<size_t>(n) - 1] >= 0 ? 1 : 0;
}

int32_t free_file_number() {
    for (size_t i = 0; i < number_map.size(); ++i)
        if (number_map[i] < 0) return static_cast<int32_t>(i) + 1;
    return static_cast<int32_t>(number_map.size()) + 1;
}

void bind_file_number(int32_t n, int32_t index) {
    if (n < 1) return;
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

int32_t file_index_of(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) > number_map.size()) return -1;
    return number_map[static_cast<size_t>(n) - 1];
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
            r.open = true;
            return index;
        }
        case serial_name::not_serial:
            break;
    }

    file_record& r = file_at(index);
    file_open_request request{path.c_str(), r.read_access, r.write_access,
                              r.lock_read, r.lock_write, file_creation::open_or_create};
    if (creation == create_never) request.creation = file_creation::must_exist;
    if (creation == create_and_truncate) request.creation = file_creation::open_or_create_truncated;
    file_failure failure = file_failure::none;
    int descriptor = open_file(request, failure);
    if (descriptor < 0 && creation == create_with_fallbacks) {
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
    r.open = true;
    return index;
}

int32_t close_file_handle(int32_t index) {
    if (!valid_index(index) || !file_at(index).open) return file_not_open;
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
    r.read_ahead = {};
    r.descriptor = -1;
    if (serial)
        close_serial_port(descriptor);
    else
        close_file(descriptor);
    return written;
}

int32_t seek_file_handle(int32_t index, int64_t position) {
    if (!valid_index(index) || !file_at(index).open) return file_not_open;
    if (position < 0) return file_invalid_argument;
    file_at(index).position = position;
    return file_ok;
}

int64_t file_handle_position(int32_t index) {
    return valid_index(index) ? file_at(index).position : 0;
}

int32_t read_file_handle(int32_t index, int64_t position, void* buffer, int64_t count) {
    last_read = 0;
    if (!valid_index(index) || !file_at(index).open) return file_not_open;
    file_record& r = file_at(index);
    if (!r.read_access) return file_not_allowed;
    if (count < 0) return file_invalid_argument;
    if (const int32_t status = write_out_all(index); status != file_ok) return status;
    if (position != -1) {
        const int32_t status = seek_file_handle(index, position);
        if (status != file_ok) return status;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    file_failure failure = file_failure::none;
    int64_t n;
    if (r.serial_port != 0)
        n = read_serial(r.descriptor, out, count, r.serial.data_set_ready, failure);
    else if (!r.write_access)
        n = read_through_cache(r, r.position, out, count, failure);
    else
        n = read_file_at(r.descriptor, r.position, out, count, failure);
    if (n < 0) return transfer_status_of(failure);
    r.position += n;
    last_read = n;
    if (n < count) {
        std::memset(out + n, 0, static_cast<size_t>(count - n));
        r.end_of_file = true;
        return file_short_read;
    }
    r.end_of_file = false;
    return file_ok;
}

int64_t last_read_count() { return last_read; }

int64_t read_ahead_at_position(int32_t index, const uint8_t*& bytes) {
    if (!valid_index(index)) return 0;
    const file_record& r = file_at(index);
    if (!r.open || r.write_access || r.serial_port != 0) return 0;
    const int64_t at = r.position - r.read_ahead_start;
    const auto cached = static_cast<int64_t>(r.read_ahead.size());
    if (at < 0 || at >= cached) return 0;
    bytes = r.read_ahead.data() + at;
    return cached - at;
}

int32_t write_file_handle(int32_t index, int64_t position, const void* buffer, int64_t count) {
    if (!valid_index(index) || !file_at(index).open) return file_not_open;
    file_record& r = file_at(index);
    if (!r.write_access) return file_not_allowed;
    if (count < 0) return file_invalid_argument;
    if (position != -1) {
        const int32_t status = seek_file_handle(index, position);
        if (status != file_ok) return status;
    }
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
    if (count >= static_cast<int64_t>(output_gather_size)) {
        if (const int32_t status = write_out(r); status != file_ok) return status;
        const int64_t n = write_file_at(r.descriptor, r.position, buffer, count, failure);
        forget_read_ahead();
        if (n < 0) return transfer_status_of(failure);
        r.position += n;
        return n < count ? file_short_write : file_ok;
    }
    if (r.output.empty()) {
        r.output_start = r.position;
        int64_t none = 0;
        file_output_waiting_since.compare_exchange_strong(none, std::max<int64_t>(clock_ms(), 1),
                                                          std::memory_order_relaxed);
    }
    const auto* p = static_cast<const uint8_t*>(buffer);
    r.output.insert(r.output.end(), p, p + count);
    r.position += count;
    return r.output.size() >= output_gather_size ? write_out(r) : file_ok;
}

void flush_all_file_output() {
    for (file_record& r : entries)
        if (r.open) write_out(r);
    file_output_waiting_since.store(0, std::memory_order_relaxed);
}

int64_t file_handle_size(int32_t index) {
    if (!valid_index(index) || !file_at(index).open) return file_not_open;
    file_record& r = file_at(index);
    if (r.screen_device) return file_invalid_argument;
    if (const int32_t status = write_out_all(index); status != file_ok) return status;
    file_failure failure = file_failure::none;
    const int64_t size = file_size(r.descriptor, failure);
    return size < 0 ? int64_t{file_not_allowed} : size;
}

bool file_handle_at_end(int32_t index) {
    const int64_t size = file_handle_size(index);
    return size >= 0 && file_at(index).position >= size;
}

bool file_handle_end_flag(int32_t index) {
    return valid_index(index) && file_at(index).end_of_file;
}

namespace {
int32_t range_lock(int32_t index, int64_t first, int64_t last, bool lock) {
    if (!valid_index(index) || !file_at(index).open) return file_not_open;
    if (first == -1) first = 0;
    if (first < 0 || last < -1) return file_invalid_argument;
    // No last byte: to the largest possible end.
    const int64_t length = last == -1 ? INT64_MAX - first : last - first + 1;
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
    if (!valid_index(index) || !file_at(index).open || file_at(index).serial_port == 0) return 0;
    const int64_t waiting = serial_input_waiting(file_at(index).descriptor);
    return waiting < 0 ? 0 : waiting;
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

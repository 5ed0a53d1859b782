// file_records.cpp — GET and PUT of variables on RANDOM and BINARY files
// (records, byte positions, the length prefix of strings in records), and
// the raw block transfers that program chaining uses.
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/api/strings.h"
#include "runtime/io/file_statements.h"

namespace basic_runtime {

namespace {

enum class transfer { get, put };

// Where a GET or PUT starts: the entry and the byte position (-1 the current
// one), or index -1 with the error raised.
struct transfer_place {
    int32_t index = -1;
    int64_t position = -1;
};

transfer_place place_transfer(int32_t n, int64_t position, int32_t given, transfer kind) {
    transfer_place place;
    const int32_t index = bound_file(n);
    if (index < 0) return place;
    const file_record& r = file_at(index);
    if (r.mode != file_mode_random && r.mode != file_mode_binary) {
        raise_error(error_code::bad_file_mode);
        return place;
    }
    if (kind == transfer::get ? !r.read_access : !r.write_access) {
        raise_error(error_code::path_file_access_error);
        return place;
    }
    if (given) {
        place.position = unit_start(position, position_unit(r));
        if (place.position < 0) {
            raise_error(error_code::bad_record_number);
            return place;
        }
    }
    place.index = index;
    return place;
}

// After a transfer shorter than a record, the position moves on to the end
// of that record.
void skip_rest_of_record(const transfer_place& place, int64_t size) {
    const file_record& r = file_at(place.index);
    if (r.mode != file_mode_random || size >= r.record_length) return;
    const int64_t from = place.position >= 0 ? place.position : r.position - size;
    // A record that would end past the largest position cannot be skipped.
    const int64_t end = from > INT64_MAX - r.record_length ? -1 : from + r.record_length;
    if (seek_file_handle(place.index, end) != file_ok) raise_error(error_code::bad_file_mode);
}

bool fits_record(const transfer_place& place, int64_t size) {
    const file_record& r = file_at(place.index);
    if (r.mode == file_mode_random && size > r.record_length) {
        raise_error(error_code::bad_record_length);
        return false;
    }
    return true;
}

void get_bytes(const transfer_place& place, void* address, int64_t size) {
    if (!fits_record(place, size)) return;
    const int32_t status = read_file_handle(place.index, place.position, address, size);
    if (!read_succeeded(status)) return;
    skip_rest_of_record(place, size);
}

void put_bytes(const transfer_place& place, const void* address, int64_t size) {
    if (!fits_record(place, size)) return;
    if (!transfer_succeeded(write_file_handle(place.index, place.position, address, size))) return;
    skip_rest_of_record(place, size);
}

// The length prefix of a string in a record: two bytes up to 32,767; beyond,
// eight bytes: the low 15 bits with bit 15 set, then the length shifted
// right by 15 in the other 48 bits.
std::vector<uint8_t> with_length_prefix(const rt_string* s) {
    const auto length = static_cast<uint64_t>(s->length);
    std::vector<uint8_t> bytes;
    if (length <= 32767) {
        bytes = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    } else {
        const uint64_t word = (length & 0x7FFF) | 0x8000 | ((length >> 15) << 16);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    bytes.insert(bytes.end(), s->characters, s->characters + s->length);
    return bytes;
}

void get_prefixed_string(const transfer_place& place, rt_string* variable) {
    file_record& r = file_at(place.index);
    if (r.record_length < 2) return raise_error(error_code::bad_record_length);
    const int64_t start = place.position >= 0 ? place.position : r.position;
    std::vector<uint8_t> record(static_cast<size_t>(r.record_length));
    const int32_t status = read_file_handle(place.index, start, record.data(), r.record_length);
    if (!read_succeeded(status)) return;
    uint64_t length = record[0] | (record[1] << 8);
    int64_t prefix = 2;
    bool fits = true;
    if (length & 0x8000) {
        if (r.record_length < 8) {
            fits = false;
        } else {
            uint64_t word = 0;
            for (int i = 7; i >= 0; --i) word = (word << 8) | record[static_cast<size_t>(i)];
            length = (length & 0x7FFF) | ((word >> 16) << 15);
            prefix = 8;
        }
    }
    if (fits && length > static_cast<uint64_t>(r.record_length - prefix)) fits = false;
    if (!fits) {
        seek_file_handle(place.index, start);
        return raise_error(error_code::bad_record_length);
    }
    string_assign(variable, temporary_text(record.data() + prefix, static_cast<size_t>(length)));
}

}  // namespace

void file_get(int32_t n, int64_t position, int32_t given, void* address, int64_t size) {
    if (error_pending()) return;
    const transfer_place place = place_transfer(n, position, given, transfer::get);
    if (place.index >= 0) get_bytes(place, address, size);
}

void file_put(int32_t n, int64_t position, int32_t given, const void* address, int64_t size) {
    if (error_pending()) return;
    const transfer_place place = place_transfer(n, position, given, transfer::put);
    if (place.index >= 0) put_bytes(place, address, size);
}

void file_get_string(int32_t n, int64_t position, int32_t given, rt_string* variable) {
    if (error_pending()) return;
    const transfer_place place = place_transfer(n, position, given, transfer::get);
    if (place.index < 0) return;
    // Fixed-length strings are their bytes, like any other variable.
    if (variable->fixed) return get_bytes(place, variable->characters, variable->length);
    if (file_at(place.index).mode == file_mode_random)
        return refusing_memory([&] { get_prefixed_string(place, variable); });
    // BINARY: as many bytes as the string holds now.
    rt_string* value = string_new(variable->length, 1);
    get_bytes(place, value->characters, value->length);
    if (error_pending()) return string_free(value);
    string_assign(variable, value);
}

void file_put_string(int32_t n, int64_t position, int32_t given, rt_string* value) {
    if (!error_pending()) {
        const transfer_place place = place_transfer(n, position, given, transfer::put);
        if (place.index >= 0) {
            if (value->fixed || file_at(place.index).mode == file_mode_binary) {
                put_bytes(place, value->characters, value->length);
            } else {
                refusing_memory([&] {
                    const std::vector<uint8_t> bytes = with_length_prefix(value);
                    put_bytes(place, bytes.data(), static_cast<int64_t>(bytes.size()));
                });
            }
        }
    }
    free_if_temporary(value);
}

}  // namespace basic_runtime

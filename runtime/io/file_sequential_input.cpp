// file_sequential_input.cpp — reading text files: characters with the Ctrl+Z
// rule, INPUT # of strings and numbers, LINE INPUT # and INPUT$ (from a file
// or from the keyboard).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "runtime/core/clock.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/io/file_statements.h"
#include "runtime/io/numeric_field.h"

namespace basic_runtime {

namespace {

constexpr int ctrl_z = 26;

// Assigns bytes to a string variable (a fixed-length one keeps its length).
void assign_bytes(rt_string* variable, const void* bytes, size_t count) {
    if (count > static_cast<size_t>(INT32_MAX)) return raise_error(error_code::out_of_string_space);
    rt_string* value = string_new(static_cast<int32_t>(count), 1);
    if (count > 0) std::memcpy(value->characters, bytes, count);
    string_assign(variable, value);
}

// The entry of a file that sequential input may read: bound (else 52),
// opened FOR INPUT (else 54) and readable (else 75).
int32_t input_file(int32_t n) {
    const int32_t index = bound_file(n);
    if (index < 0) return -1;
    const file_record& r = file_at(index);
    // A serial port is a device: text can be read from it whatever mode opened it.
    if (r.mode != file_mode_input && r.serial_port == 0) {
        raise_error(error_code::bad_file_mode);
        return -1;
    }
    if (!r.read_access) {
        raise_error(error_code::path_file_access_error);
        return -1;
    }
    return index;
}

bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_line_break(int c) { return c == '\r' || c == '\n'; }

// INPUT # of one string field.
void input_string_field(file_characters& in, rt_string* variable) {
    int c;
    do c = in.next();
    while (is_blank(c));
    if (c == read_failed) return;
    if (c == end_of_input) {
        assign_bytes(variable, nullptr, 0);
        return raise_error(error_code::input_past_end_of_file);
    }
    std::string field;
    if (c == '"') {
        for (c = in.next(); c >= 0 && c != '"'; c = in.next()) field.push_back(static_cast<char>(c));
        if (c == read_failed) return;
        // What follows the closing quote, up to the separator, is dropped.
        if (c == '"') {
            do c = in.next();
            while (c >= 0 && c != ',' && !is_line_break(c));
        }
    } else {
        for (; c >= 0 && c != ',' && !is_line_break(c); c = in.next())
            field.push_back(static_cast<char>(c));
        while (!field.empty() && is_blank(field.back())) field.pop_back();
    }
    if (c == read_failed) return;
    if (is_line_break(c) && !in.finish_line_break(c)) return;
    assign_bytes(variable, field.data(), field.size());
}

// Takes the plain bytes (no CR, LF or Ctrl+Z) that were already read ahead,
// so that long lines do not cost a call per byte.
void take_plain_bytes(int32_t index, std::string& line) {
    const uint8_t* bytes = nullptr;
    const int64_t n = read_ahead_at_position(index, bytes);
    int64_t plain = 0;
    while (plain < n && bytes[plain] != '\r' && bytes[plain] != '\n' && bytes[plain] != ctrl_z) ++plain;
    if (plain == 0) return;
    line.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(plain));
    file_at(index).position += plain;
}

void line_input_text(int32_t index, rt_string* variable) {
    file_characters in(index);
    std::string line;
    take_plain_bytes(index, line);
    int c = in.next();
    if (c == read_failed) return;
    if (c == end_of_input && line.empty()) {
        assign_bytes(variable, nullptr, 0);
        return raise_error(error_code::input_past_end_of_file);
    }
    for (; c >= 0 && !is_line_break(c); c = in.next()) {
        line.push_back(static_cast<char>(c));
        take_plain_bytes(index, line);
    }
    if (c == read_failed) return;
    if (is_line_break(c) && !in.finish_line_break(c)) return;
    assign_bytes(variable, line.data(), line.size());
}

// LINE INPUT # on a BINARY file: the bytes up to the next LF (a CR before it
// dropped), the position just past it; the rest of the file when no LF
// follows, with the end-of-file flag set.
void line_input_binary(int32_t index, rt_string* variable) {
    const int64_t size = file_handle_size(index);
    if (size < 0) return raise_error(transfer_error(static_cast<int32_t>(size)));
    file_record& r = file_at(index);
    const int64_t start = r.position;
    if (start >= size) return raise_error(error_code::input_past_end_of_file);
    std::string line;
    constexpr int64_t block = 4096;
    for (;;) {
        const int64_t at = start + static_cast<int64_t>(line.size());
        const int64_t count = std::min(block, size - at);
        if (count <= 0) break;
        const size_t old = line.size();
        line.resize(old + static_cast<size_t>(count));
        const int32_t status = read_file_handle(index, at, line.data() + old, count);
        if (status != file_ok && status != file_short_read) return raise_error(transfer_error(status));
        line.resize(old + static_cast<size_t>(last_read_count()));
        if (const void* lf = std::memchr(line.data() + old, '\n', line.size() - old)) {
            const auto length = static_cast<size_t>(static_cast<const char*>(lf) - line.data());
            r.position = start + static_cast<int64_t>(length) + 1;
            r.end_of_file = false;
            line.resize(length);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return assign_bytes(variable, line.data(), line.size());
        }
        if (last_read_count() < count) break;
    }
    r.position = start + static_cast<int64_t>(line.size());
    r.end_of_file = true;
    assign_bytes(variable, line.data(), line.size());
}

rt_string* input_from_file(int32_t count, int32_t n) {
    const int32_t index = bound_file(n);
    if (index < 0) return empty_temporary();
    file_record& r = file_at(index);
    const bool serial = r.serial_port != 0;
    if (!serial && (r.mode == file_mode_random || r.mode == file_mode_output)) {
        raise_error(error_code::input_past_end_of_file);
        return empty_temporary();
    }
    if (!r.read_access) {
        raise_error(error_code::path_file_access_error);
        return empty_temporary();
    }
    if (count < 0) {
        raise_error(error_code::bad_file_name_or_number);
        return empty_temporary();
    }
    if (count == 0) return empty_temporary();
    // No more room than the file still holds (a serial port has no size).
    const int64_t start = r.position;
    int64_t want = count;
    if (r.serial_port == 0) {
        const int64_t size = file_handle_size(index);
        if (size >= 0) want = std::clamp<int64_t>(size - start, 0, count);
    }
    rt_string* result = string_new(static_cast<int32_t>(want), 1);
    const int32_t status = read_file_handle(index, -1, result->characters, want);
    const int64_t got = last_read_count();
    if (got < count) r.end_of_file = true;
    if (status != file_ok && status != file_short_read) {
        string_free(result);
        raise_error(transfer_error(status));
        return empty_temporary();
    }
    // BINARY files and serial ports: what arrived (a port waits up to its DS time).
    if (r.mode == file_mode_binary || serial) {
        result->length = static_cast<int32_t>(got);
        return result;
    }
    // Text: a Ctrl+Z ends the file and stays unread; the characters must all
    // come before the end.
    const void* stop = std::memchr(result->characters, ctrl_z, static_cast<size_t>(got));
    if (stop || got < count) {
        if (stop) {
            r.position = start + (static_cast<const uint8_t*>(stop) - result->characters);
            r.end_of_file = true;
        }
        string_free(result);
        raise_error(error_code::input_past_end_of_file);
        return empty_temporary();
    }
    // A look at the next byte, so that EOF is true right after the last one.
    file_characters in(index);
    if (in.next() >= 0) in.put_back();
    return result;
}

rt_string* input_from_keyboard(int32_t count) {
    if (count < 0) {
        raise_error(error_code::bad_file_name_or_number);
        return empty_temporary();
    }
    std::string keys;
    while (static_cast<int32_t>(keys.size()) < count) {
        rt_string* key = inkey_string();
        if (key->length > 0) keys.push_back(static_cast<char>(key->characters[0]));
        free_if_temporary(key);
        if (static_cast<int32_t>(keys.size()) >= count) break;
        if (stopping.load(std::memory_order_acquire)) break;
        checkpoint(0, 0, nullptr);
        wait_ms(10);
    }
    rt_string* result = string_new(static_cast<int32_t>(keys.size()), 1);
    if (!keys.empty()) std::memcpy(result->characters, keys.data(), keys.size());
    return result;
}

}  // namespace

int file_characters::next() {
    uint8_t byte = 0;
    const int32_t status = read_file_handle(index_, -1, &byte, 1);
    if (status == file_short_read) return end_of_input;
    if (status != file_ok) {
        raise_error(transfer_error(status));
        return read_failed;
    }
    if (byte == ctrl_z) {
        file_record& r = file_at(index_);
        r.position -= 1;
        r.end_of_file = true;
        return end_of_input;
    }
    return byte;
}

void file_characters::put_back() {
    file_record& r = file_at(index_);
    if (r.position > 0) r.position -= 1;
}

bool file_characters::finish_line_break(int first) {
    const int c = next();
    if (c == read_failed) return false;
    const bool pair = (first == '\r' && c == '\n') || (first == '\n' && c == '\r');
    if (c >= 0 && !pair) put_back();
    return true;
}

void file_input_string(int32_t n, rt_string* variable) {
    if (error_pending()) return;
    const int32_t index = input_file(n);
    if (index < 0) return;
    file_characters in(index);
    input_string_field(in, variable);
}

void file_input_number(int32_t n, void* address, int32_t type) {
    if (error_pending()) return;
    const int32_t index = input_file(n);
    if (index < 0) return;
    file_characters in(index);
    input_file_number(in, address, type);
}

void file_line_input(int32_t n, rt_string* variable) {
    if (error_pending()) return;
    const int32_t index = bound_file(n);
    if (index < 0) return;
    const file_record& r = file_at(index);
    if (!r.read_access) return raise_error(error_code::path_file_access_error);
    if (r.mode == file_mode_input || r.serial_port != 0) return line_input_text(index, variable);
    if (r.mode == file_mode_binary) return line_input_binary(index, variable);
    raise_error(error_code::bad_file_mode);
}

rt_string* input_chars(int32_t count, int32_t n, int32_t file_given) {
    if (error_pending()) return empty_temporary();
    return file_given ? input_from_file(count, n) : input_from_keyboard(count);
}

}  // namespace basic_runtime

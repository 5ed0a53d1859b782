// file_sequential_input.cpp — reading text files: characters with the Ctrl+Z
// rule, INPUT # of strings and numbers, LINE INPUT # and INPUT$ (from a file
// or from the keyboard).
//
// Text is scanned in the file's read-ahead, a piece at a time, not a call
// per byte. On a stream (a pipe, terminal or serial port) nothing waits for
// more than the text asks for: the second half of a line break that has
// not come yet is dropped when it comes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/io/file_statements.h"
#include "runtime/io/line_breaks.h"
#include "runtime/io/numeric_field.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

int64_t longest_input_text = INT32_MAX;

namespace {

constexpr int ctrl_z = ctrl_z_byte;

// Assigns bytes to a string variable (a fixed-length one keeps its length);
// a variable with room for them takes them in place.
void assign_bytes(rt_string* variable, const void* bytes, size_t count) {
    if (count > static_cast<size_t>(INT32_MAX)) return raise_error(error_code::out_of_string_space);
    static const uint8_t nothing = 0;
    rt_string value = borrowed_string(count > 0 ? static_cast<const uint8_t*>(bytes) : &nothing,
                                      static_cast<int32_t>(count));
    string_assign(variable, &value);
}

// The entry of a file that sequential input may read: bound (else 52),
// opened FOR INPUT (else 54) and readable (else 75).
int32_t input_file(int32_t n) {
    const int32_t index = bound_file(n);
    if (index < 0) return -1;
    const file_record& r = file_at(index);
    // A serial port or a connection is a device: text can be read from it
    // whatever mode opened it.
    if (r.mode != file_mode_input && !is_device(r)) {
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

// Text read for one string may grow to the longest string and no further.
bool room_for_more(const std::string& text) {
    if (static_cast<int64_t>(text.size()) < longest_input_text) return true;
    raise_error(error_code::out_of_string_space);
    return false;
}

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
        for (c = in.next(); c >= 0 && c != '"'; c = in.next()) {
            if (!room_for_more(field)) return;
            field.push_back(static_cast<char>(c));
        }
        if (c == read_failed) return;
        // What follows the closing quote, up to the separator, is dropped.
        if (c == '"') {
            do c = in.next();
            while (c >= 0 && c != ',' && !is_line_break(c));
        }
    } else {
        for (; c >= 0 && c != ',' && !is_line_break(c); c = in.next()) {
            if (!room_for_more(field)) return;
            field.push_back(static_cast<char>(c));
        }
        while (!field.empty() && is_blank(field.back())) field.pop_back();
    }
    if (c == read_failed) return;
    if (is_line_break(c) && !in.finish_line_break(c)) return;
    assign_bytes(variable, field.data(), field.size());
}

// LINE INPUT # of a text file, scanned in the read-ahead. A line that lies
// whole in it goes to the variable from there; a longer one is collected.
void line_input_text(int32_t index, rt_string* variable) {
    file_record& r = file_at(index);
    file_characters in(index);
    // Kept between lines so that long lines do not allocate each time; the
    // room of an exceptionally long one is given back.
    static std::string collected;
    collected.clear();
    if (collected.capacity() > (size_t{1} << 20)) collected.shrink_to_fit();
    for (;;) {
        const uint8_t* bytes = nullptr;
        const int64_t available = buffered_input(index, bytes);
        if (available < 0) return raise_transfer_error(static_cast<int32_t>(available));
        if (available == 0) {
            r.end_of_file = true;
            break;
        }
        const size_t stop = find_line_break(bytes, static_cast<size_t>(available), true);
        if (static_cast<int64_t>(collected.size() + stop) > longest_input_text)
            return raise_error(error_code::out_of_string_space);
        const int c = stop < static_cast<size_t>(available) ? bytes[stop] : -1;
        if (c < 0 || c == ctrl_z || !collected.empty()) {
            collected.append(reinterpret_cast<const char*>(bytes), stop);
            r.position += static_cast<int64_t>(stop);
            if (c < 0) continue;
            // A Ctrl+Z is the end of the file, and stays unread.
            if (c == ctrl_z) {
                r.end_of_file = true;
                break;
            }
            ++r.position;
            r.end_of_file = false;
            if (!in.finish_line_break(c)) return;
            return assign_bytes(variable, collected.data(), collected.size());
        }
        r.end_of_file = false;
        // The whole line lies in the read-ahead, and so does the byte after
        // its break: the pair rule is decided here.
        if (stop + 1 < static_cast<size_t>(available)) {
            const int partner = c == '\r' ? '\n' : '\r';
            r.position += static_cast<int64_t>(stop) + (bytes[stop + 1] == partner ? 2 : 1);
            return assign_bytes(variable, bytes, stop);
        }
        // The break ends the read-ahead: finishing it may read more.
        collected.assign(reinterpret_cast<const char*>(bytes), stop);
        r.position += static_cast<int64_t>(stop) + 1;
        if (!in.finish_line_break(c)) return;
        return assign_bytes(variable, collected.data(), collected.size());
    }
    // The end of the file: what came before it is the last line.
    if (collected.empty()) {
        assign_bytes(variable, nullptr, 0);
        return raise_error(error_code::input_past_end_of_file);
    }
    assign_bytes(variable, collected.data(), collected.size());
}

// LINE INPUT # on a BINARY stream: the bytes up to the next LF (a CR before
// it dropped), or up to the stream's end, with the end-of-file flag set.
void line_input_binary_stream(int32_t index, rt_string* variable) {
    file_record& r = file_at(index);
    std::string line;
    for (;;) {
        const uint8_t* bytes = nullptr;
        const int64_t available = buffered_input(index, bytes);
        if (available < 0) return raise_transfer_error(static_cast<int32_t>(available));
        if (available == 0) break;
        const void* lf = std::memchr(bytes, '\n', static_cast<size_t>(available));
        const int64_t take = lf ? static_cast<const uint8_t*>(lf) - bytes : available;
        if (static_cast<int64_t>(line.size()) + take > longest_input_text)
            return raise_error(error_code::out_of_string_space);
        line.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(take));
        r.position += take;
        if (lf) {
            ++r.position;
            r.end_of_file = false;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return assign_bytes(variable, line.data(), line.size());
        }
    }
    if (line.empty()) return raise_error(error_code::input_past_end_of_file);
    r.end_of_file = true;
    assign_bytes(variable, line.data(), line.size());
}

// LINE INPUT # on a BINARY file: the bytes up to the next LF (a CR before it
// dropped), the position just past it; the rest of the file when no LF
// follows, with the end-of-file flag set.
void line_input_binary(int32_t index, rt_string* variable) {
    if (file_at(index).stream) return line_input_binary_stream(index, variable);
    const int64_t size = file_handle_size(index);
    if (size < 0) return raise_transfer_error(static_cast<int32_t>(size));
    file_record& r = file_at(index);
    const int64_t start = r.position;
    if (start >= size) return raise_error(error_code::input_past_end_of_file);
    std::string line;
    constexpr int64_t block = 4096;
    for (;;) {
        const int64_t at = start + static_cast<int64_t>(line.size());
        const int64_t count = std::min(
            {block, size - at, longest_input_text + 1 - static_cast<int64_t>(line.size())});
        if (count <= 0) break;
        const size_t old = line.size();
        line.resize(old + static_cast<size_t>(count));
        const int32_t status = read_file_handle(index, at, line.data() + old, count);
        if (!read_succeeded(status)) return;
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
    if (static_cast<int64_t>(line.size()) > longest_input_text) {
        r.position = start;
        return raise_error(error_code::out_of_string_space);
    }
    r.position = start + static_cast<int64_t>(line.size());
    r.end_of_file = true;
    assign_bytes(variable, line.data(), line.size());
}

// A long INPUT$ from a BINARY stream with nothing read ahead is read
// straight into its result, taken at once in the size asked for when that
// is not too large.
constexpr int32_t direct_input_size = 8192;
constexpr int32_t direct_input_limit = 1 << 20;

// What has come once the first byte is there, up to count bytes. Bytes that
// came before a failure are answered; the failure alone raises its error.
rt_string* input_directly(int32_t index, int32_t count) {
    rt_string* result = string_new(count, 1);
    int64_t got = 0;
    while (got < count) {
        const int64_t n =
            read_stream_directly(index, result->characters + got, count - got, got == 0);
        if (n < 0 && got == 0) {
            string_free(result);
            raise_transfer_error(static_cast<int32_t>(n));
            return empty_temporary();
        }
        if (n <= 0) break;
        got += n;
    }
    if (got < count) file_at(index).end_of_file = true;
    result->length = static_cast<int32_t>(got);
    return result;
}

// INPUT$ from a stream, collected as the bytes come rather than in room
// asked for at once. A text stream gives count characters, waiting for
// them; it ends at a Ctrl+Z, which stays unread, and must hold every
// character asked for. A serial port gives what arrives within its DS time;
// another BINARY stream what has come once the first byte is there.
rt_string* input_from_stream(int32_t index, int32_t count) {
    file_record& r = file_at(index);
    std::vector<uint8_t> bytes;
    if (r.mode == file_mode_input && r.serial_port == 0) {
        file_characters in(index);
        while (static_cast<int32_t>(bytes.size()) < count) {
            const int c = in.next();
            if (c == read_failed) return empty_temporary();
            if (c == end_of_input) {
                raise_error(error_code::input_past_end_of_file);
                return empty_temporary();
            }
            bytes.push_back(static_cast<uint8_t>(c));
        }
    } else if (r.serial_port != 0) {
        int32_t status = file_ok;
        while (static_cast<int32_t>(bytes.size()) < count && status == file_ok) {
            const int64_t want =
                std::min<int64_t>(count - static_cast<int64_t>(bytes.size()), 65536);
            const size_t old = bytes.size();
            bytes.resize(old + static_cast<size_t>(want));
            status = read_file_handle(index, -1, bytes.data() + old, want);
            bytes.resize(old + static_cast<size_t>(last_read_count()));
        }
        if (!read_succeeded(status)) return empty_temporary();
    } else if (count >= direct_input_size && count <= direct_input_limit &&
               nothing_read_ahead(index)) {
        return input_directly(index, count);
    } else {
        bool first = true;
        while (static_cast<int32_t>(bytes.size()) < count) {
            const uint8_t* there = nullptr;
            const int64_t available = buffered_input(index, there, first);
            if (available < 0 && bytes.empty()) {
                raise_transfer_error(static_cast<int32_t>(available));
                return empty_temporary();
            }
            if (available <= 0) break;
            const int64_t take =
                std::min<int64_t>(available, count - static_cast<int64_t>(bytes.size()));
            // All of it read ahead already: straight into the result.
            if (first && take == count) {
                r.position += take;
                return temporary_text(there, static_cast<size_t>(take));
            }
            bytes.insert(bytes.end(), there, there + take);
            r.position += take;
            first = false;
        }
    }
    if (static_cast<int32_t>(bytes.size()) < count) r.end_of_file = true;
    return temporary_text(bytes.data(), bytes.size());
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
    if (r.stream) return input_from_stream(index, count);
    // No more room than the file still holds.
    const int64_t start = r.position;
    int64_t want = count;
    if (const int64_t size = file_handle_size(index); size >= 0)
        want = std::clamp<int64_t>(size - start, 0, count);
    rt_string* result = string_new(static_cast<int32_t>(want), 1);
    const int32_t status = read_file_handle(index, -1, result->characters, want);
    const int64_t got = last_read_count();
    if (got < count) r.end_of_file = true;
    if (!read_succeeded(status)) {
        string_free(result);
        return empty_temporary();
    }
    // BINARY files: what was there.
    if (r.mode == file_mode_binary) {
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
        if (lifecycle.stopping.load(std::memory_order_acquire)) break;
        checkpoint(0, 0, nullptr);
        wait_ms(10);
    }
    return temporary_text(keys);
}

}  // namespace

int file_characters::next() {
    file_record& r = file_at(index_);
    uint8_t byte = 0;
    if (input_is_buffered(index_)) {
        const uint8_t* bytes = nullptr;
        const int64_t available = buffered_input(index_, bytes);
        if (available < 0) {
            raise_transfer_error(static_cast<int32_t>(available));
            return read_failed;
        }
        if (available == 0) {
            r.end_of_file = true;
            return end_of_input;
        }
        byte = bytes[0];
        if (byte == ctrl_z) {
            r.end_of_file = true;
            return end_of_input;
        }
        ++r.position;
        r.end_of_file = false;
        return byte;
    }
    const int32_t status = read_file_handle(index_, -1, &byte, 1);
    if (status == file_short_read) return end_of_input;
    if (status != file_ok) {
        raise_transfer_error(status);
        return read_failed;
    }
    if (byte == ctrl_z) {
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
    const uint8_t partner = first == '\r' ? '\n' : '\r';
    file_record& r = file_at(index_);
    if (!r.stream) {
        const int c = next();
        if (c == read_failed) return false;
        if (c >= 0 && c != partner) put_back();
        return true;
    }
    // A stream's next byte is looked at only when it is there already: the
    // line is complete without it, and the other end may not send more
    // before it hears from the program.
    const uint8_t* bytes = nullptr;
    const int64_t available = buffered_input(index_, bytes, false);
    if (available < 0) {
        raise_transfer_error(static_cast<int32_t>(available));
        return false;
    }
    if (available == 0)
        skip_if_next(index_, partner);
    else if (bytes[0] == partner)
        ++r.position;
    return true;
}

void file_input_string(int32_t n, rt_string* variable) {
    if (error_pending()) return;
    const int32_t index = input_file(n);
    if (index < 0) return;
    file_characters in(index);
    refusing_memory([&] { input_string_field(in, variable); });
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
    if (r.mode == file_mode_input || is_device(r))
        return refusing_memory([&] { line_input_text(index, variable); });
    if (r.mode == file_mode_binary)
        return refusing_memory([&] { line_input_binary(index, variable); });
    raise_error(error_code::bad_file_mode);
}

rt_string* input_chars(int32_t count, int32_t n, int32_t file_given) {
    if (error_pending()) return empty_temporary();
    if (!file_given) return input_from_keyboard(count);
    rt_string* const refused = nullptr;
    rt_string* result = refusing_memory([&] { return input_from_file(count, n); }, refused);
    return result ? result : empty_temporary();
}

}  // namespace basic_runtime

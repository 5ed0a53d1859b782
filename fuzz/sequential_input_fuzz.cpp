// sequential_input_fuzz.cpp — INPUT #, LINE INPUT #, INPUT$, EOF and LOC on
// a file holding arbitrary bytes opened FOR INPUT, then LINE INPUT #, GET
// and INPUT$ on the same file opened FOR BINARY.
//
// Input layout: byte 0 gives the number of operation bytes (1-8) that follow;
// the rest is the file. The operations run in turn, round and round, until
// the end of the file or the first error.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"
#include "runtime/runtime.h"

void basic_runtime::main_routine() {}

using namespace basic_runtime;

namespace {

constexpr int32_t file_number = 1;
constexpr uint8_t ctrl_z = 26;

constexpr int32_t numeric_types[] = {
    8,
    16,
    32,
    64,
    input_type_unsigned | 8,
    input_type_unsigned | 16,
    input_type_unsigned | 32,
    input_type_unsigned | 64,
    input_type_float | 32,
    input_type_float | 64,
    input_type_float | 256,
};

std::string scratch_path;

void remove_scratch() { unlink(scratch_path.c_str()); }

// One scratch file for the process, in memory when /dev/shm is there.
void make_scratch_path() {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    scratch_path = std::string(folder) + "/sequential_input_fuzz." + std::to_string(getpid());
    std::atexit(remove_scratch);
}

void write_scratch(const uint8_t* bytes, size_t size) {
    const int fd = open(scratch_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(fd >= 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
    close(fd);
}

// Descriptors of this process open on the scratch file (libFuzzer and the
// sanitizers open and close descriptors of their own, so only these count).
int scratch_descriptors() {
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(d)) {
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            char target[4096];
            const ssize_t n = readlink(link.c_str(), target, sizeof target);
            if (n > 0 && std::string(target, static_cast<size_t>(n)) == scratch_path) ++count;
        }
        closedir(d);
    }
    return count;
}

uint32_t take_error() {
    const uint32_t number = pending_error.load();
    pending_error = 0;
    event_flag = 0;
    return number;
}

constexpr uint32_t past_end = static_cast<uint32_t>(error_code::input_past_end_of_file);
constexpr uint32_t overflow = static_cast<uint32_t>(error_code::overflow);

void open_scratch(int32_t mode) {
    file_open(string_from_text(scratch_path.c_str()), mode, 0, 0, file_number, -1);
    FUZZ_CHECK(take_error() == 0);
}

// The byte offset the next read starts at.
int64_t position() {
    const int64_t p = file_seek_position(file_number) - 1;
    FUZZ_CHECK(!error_pending());
    return p;
}

bool contains(const rt_string* s, uint8_t byte) {
    return s->length > 0 && std::memchr(s->characters, byte, static_cast<size_t>(s->length));
}

// FOR INPUT: the file ends at its first Ctrl+Z, which no read passes.
void run_input(const uint8_t* ops, size_t op_count, const uint8_t* file, size_t size) {
    size_t end = 0;
    while (end < size && file[end] != ctrl_z) ++end;
    open_scratch(open_input);
    rt_string* variable = string_new(0, 0);
    const size_t step_limit = (size + 2) * op_count + 8;
    bool at_end = false;
    for (size_t step = 0; step < step_limit && !at_end; ++step) {
        const uint8_t op = ops[step % op_count];
        const int64_t before = position();
        bool reads = true;
        switch (op & 7) {
            case 0:
            case 6:
                // A quoted field may hold line breaks, but never the end.
                file_input_string(file_number, variable);
                if (!error_pending()) FUZZ_CHECK(!contains(variable, ctrl_z));
                break;
            case 1: {
                const int32_t type = numeric_types[(op >> 3) % std::size(numeric_types)];
                alignas(16) uint8_t value[16];
                file_input_number(file_number, value, type);
                break;
            }
            case 2:
            case 7: {
                file_line_input(file_number, variable);
                if (error_pending()) break;
                // The line as the rules give it, worked out from the bytes:
                // up to CR, LF, Ctrl+Z or the end; a CR LF or LF CR pair is
                // one break.
                auto stop = static_cast<size_t>(before);
                while (stop < end && file[stop] != '\r' && file[stop] != '\n') ++stop;
                FUZZ_CHECK(variable->length ==
                           static_cast<int32_t>(stop - static_cast<size_t>(before)));
                FUZZ_CHECK(variable->length == 0 ||
                           std::memcmp(variable->characters, file + before,
                                       stop - static_cast<size_t>(before)) == 0);
                size_t next = stop;
                if (stop < end) {
                    ++next;
                    const uint8_t partner = file[stop] == '\r' ? '\n' : '\r';
                    if (next < end && file[next] == partner) ++next;
                }
                FUZZ_CHECK(position() == static_cast<int64_t>(next));
                break;
            }
            case 3: {
                const int32_t count = (op >> 3) % 20;
                const int32_t mark = temp_mark();
                rt_string* text = input_chars(count, file_number, 1);
                if (!error_pending()) {
                    FUZZ_CHECK(text->length == count);
                    FUZZ_CHECK(!contains(text, ctrl_z));
                    FUZZ_CHECK(position() == before + count);
                }
                release_temporaries(mark, 0);
                reads = count > 0;
                break;
            }
            case 4:
                reads = false;
                at_end = file_eof(file_number) != 0;
                FUZZ_CHECK(!error_pending());
                break;
            case 5: {
                reads = false;
                const int64_t loc = file_loc(file_number);
                FUZZ_CHECK(!error_pending());
                FUZZ_CHECK(loc == (before == 0 ? 1 : (before - 1) / 128 + 1));
                break;
            }
        }
        if (error_pending()) {
            const uint32_t error = take_error();
            FUZZ_CHECK(error == past_end || error == overflow);
            break;
        }
        const int64_t after = position();
        FUZZ_CHECK(after >= 0 && after <= static_cast<int64_t>(end));
        // Every read that succeeds takes at least one byte.
        if (reads)
            FUZZ_CHECK(after > before);
        else
            FUZZ_CHECK(after == before);
        if (!at_end) {
            at_end = file_eof(file_number) != 0;
            FUZZ_CHECK(!error_pending());
        }
    }
    // At the end of the file every read is past it.
    if (at_end) {
        file_line_input(file_number, variable);
        FUZZ_CHECK(take_error() == past_end);
        FUZZ_CHECK(position() == static_cast<int64_t>(end));
    }
    take_error();
    string_free(variable);
    file_close(file_number);
    FUZZ_CHECK(take_error() == 0);
}

// FOR BINARY: every byte is data, Ctrl+Z included.
void run_binary(const uint8_t* ops, size_t op_count, size_t size) {
    open_scratch(open_binary);
    rt_string* variable = string_new(0, 0);
    const size_t step_limit = (size + 2) * op_count + 8;
    for (size_t step = 0; step < step_limit; ++step) {
        const uint8_t op = ops[step % op_count];
        const int64_t before = position();
        int64_t expected = -1;  // where the read leaves the position, -1 unknown
        switch (op % 3) {
            case 0:
                file_line_input(file_number, variable);
                if (!error_pending()) FUZZ_CHECK(!contains(variable, '\n'));
                break;
            case 1: {
                // GET of 1-16 bytes, at the current position or at one given.
                const auto bytes = static_cast<size_t>((op >> 2) % 16 + 1);
                std::vector<uint8_t> value(bytes);
                const bool given = (op & 0x40) != 0;
                const int64_t at = given ? (op >> 2) % 8 + 1 : -1;
                file_get(file_number, at, given ? 1 : 0, value.data(), static_cast<int64_t>(bytes));
                break;
            }
            case 2: {
                const int32_t count = (op >> 2) % 24;
                const int32_t mark = temp_mark();
                rt_string* text = input_chars(count, file_number, 1);
                if (!error_pending()) {
                    FUZZ_CHECK(text->length >= 0 && text->length <= count);
                    expected = before + text->length;
                }
                release_temporaries(mark, 0);
                break;
            }
        }
        if (error_pending()) {
            const uint32_t error = take_error();
            FUZZ_CHECK(error == past_end);
            break;
        }
        const int64_t after = position();
        FUZZ_CHECK(after >= 0 && after <= static_cast<int64_t>(size) + 24);
        if (expected >= 0) FUZZ_CHECK(after == expected);
        const bool at_end = file_eof(file_number) != 0;
        FUZZ_CHECK(!error_pending());
        if (at_end) break;
    }
    take_error();
    string_free(variable);
    file_close(file_number);
    FUZZ_CHECK(take_error() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        init_string_storage();
        init_low_string_area();
        reset_file_handles();
        init_file_statements();
        make_scratch_path();
        return true;
    }();
    (void)ready;
    if (size < 2 || size > 65536) return 0;
    const size_t op_count = std::min<size_t>(data[0] % 8 + 1, size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* file = data + 1 + op_count;
    const size_t file_size = size - 1 - op_count;

    pending_error = 0;
    const int32_t mark = temp_mark();
    write_scratch(file, file_size);
    run_input(ops, op_count, file, file_size);
    run_binary(ops, op_count, file_size);
    release_temporaries(mark, 0);
    FUZZ_CHECK(scratch_descriptors() == 0);
    return 0;
}

// memory_image_files.cpp — BSAVE and BLOAD: bytes of the emulated memory
// (with the screen pages in their windows) saved to a file behind a 7-byte
// header (0xFD, then segment, offset and length as 16-bit little-endian
// words) and loaded back.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/memory.h"
#include "runtime/image/video_memory.h"
#include "runtime/io/file_statements.h"
#include "runtime/legacy/low_memory.h"

namespace basic_runtime {

namespace {

constexpr uint8_t header_mark = 0xFD;
constexpr int64_t header_size = 7;

// Both ends wrap through uint16_t: -1 becomes 65535 and -65536 becomes 0.
bool in_offset_range(int64_t value) { return value >= -65536 && value <= 65535; }

void save(rt_string* name, int64_t offset, int64_t length) {
    if (!in_offset_range(offset) || length < -65536 || length > 65536)
        return raise_error(error_code::overflow);
    const auto start = static_cast<uint16_t>(offset);
    // 65536 is kept whole because uint16_t would make it 0. Its header word is still 0, which load
    // turns back into the file's full remainder when that exceeds 65535.
    const int64_t count = length == 65536 ? 65536 : static_cast<uint16_t>(length);
    const int32_t index =
        open_file_handle(text_of_string(name), file_write, 0, create_and_truncate);
    // Any failure to open for writing is reported as a bad file name.
    if (index < 0) return raise_error(error_code::bad_file_name);

    const std::size_t address = current_segment_base() + start;
    std::vector<uint8_t> bytes(static_cast<size_t>(header_size + count), 0);
    bytes[0] = header_mark;
    const uint16_t words[3] = {current_segment, start, static_cast<uint16_t>(count)};
    // The header words go out low byte first at bytes 1-2, 3-4 and 5-6.
    for (int i = 0; i < 3; ++i) {
        bytes[static_cast<size_t>(1 + 2 * i)] = static_cast<uint8_t>(words[i]);
        bytes[static_cast<size_t>(2 + 2 * i)] = static_cast<uint8_t>(words[i] >> 8);
    }
    read_emulated_memory(address, bytes.data() + header_size, static_cast<size_t>(count));
    const int32_t status =
        write_file_handle(index, 0, bytes.data(), static_cast<int64_t>(bytes.size()));
    // The bytes may reach the file only as it closes: a failure there is
    // BSAVE's failure too.
    const int32_t closed = close_file_handle(index);
    transfer_succeeded(status != file_ok ? status : closed);
}

void load(rt_string* name, int64_t offset, int32_t given) {
    if (given && !in_offset_range(offset)) return raise_error(error_code::overflow);
    const int32_t index = open_file_handle(text_of_string(name), file_read, 0, create_never);
    if (index < 0) return raise_error(error_code::file_not_found);

    uint8_t header[header_size];
    const int32_t status = read_file_handle(index, 0, header, header_size);
    // A header shorter than 7 bytes or without the mark is a bad file mode; the file is closed
    // first.
    if (status != file_ok || header[0] != header_mark) {
        close_file_handle(index);
        return raise_error(error_code::bad_file_mode);
    }
    const auto word = [&](int i) {
        return static_cast<uint16_t>(header[i] | (header[i + 1] << 8));
    };
    const int64_t available = std::max<int64_t>(file_handle_size(index) - header_size, 0);
    int64_t length = word(5);
    if (length == 0) length = available > 65535 ? available : 0;
    // Without an offset the header's segment and offset choose the place, e.g. segment 0x1000,
    // offset 0x20 gives 0x10020.
    const std::size_t address = given ? current_segment_base() + static_cast<uint16_t>(offset)
                                      : std::size_t{word(1)} * 16 + word(3);
    // Nothing past the emulated memory is kept, but the file must hold it.
    const int64_t wanted =
        std::min<int64_t>({length, available, static_cast<int64_t>(low_memory_size)});
    std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
    int64_t arrived = 0;
    if (wanted > 0) {
        // The status is not checked: last_read_count gives the bytes that really came, and only
        // those are stored.
        read_file_handle(index, header_size, bytes.data(), wanted);
        arrived = last_read_count();
        write_emulated_memory(address, bytes.data(), static_cast<size_t>(arrived));
    }
    // A complete read clears the cut at low_memory_size, but a file shorter than its header length
    // still fails: length 100 with 60 bytes loads 60, then raises bad file mode.
    if (arrived == wanted) arrived = std::min(length, available);
    close_file_handle(index);
    if (arrived < length) raise_error(error_code::bad_file_mode);
}

}  // namespace

void bsave(rt_string* name, int64_t offset, int64_t length) {
    if (!error_pending()) save(name, offset, length);
    free_if_temporary(name);
}

void bload(rt_string* name, int64_t offset, int32_t offset_given) {
    if (!error_pending()) load(name, offset, offset_given);
    free_if_temporary(name);
}

}  // namespace basic_runtime

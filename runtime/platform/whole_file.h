// whole_file.h — reading a file whole into memory (font files, and every file
// the runtime takes in one piece). Only regular files are read: opening never
// blocks (a FIFO or a device is refused at once) and nothing is allocated for
// a file larger than the caller allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace basic_runtime {

enum class whole_file_status {
    read,         // data holds the whole file
    cannot_open,  // missing, or no right to read it
    not_regular,  // a directory, FIFO, device or socket
    too_large,    // larger than the limit
    read_failed,  // an error while reading, or no memory for the contents
};

whole_file_status read_whole_file(const std::string& path, size_t limit,
                                  std::vector<uint8_t>& data);

}  // namespace basic_runtime

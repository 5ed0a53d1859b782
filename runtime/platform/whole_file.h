// whole_file.h — files the runtime takes or leaves in one piece: reading a
// file whole into memory (font files, CHAIN's state file), and writing a new
// private file whole. Only regular files are read: opening never blocks (a
// FIFO or a device is refused at once) and nothing is allocated for a file
// larger than the caller allows.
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
    not_own,      // (read_own_file) a symbolic link, or another user's file
};

whole_file_status read_whole_file(const std::string& path, size_t limit,
                                  std::vector<uint8_t>& data);

// Reads a file another program left for this user, in a directory others
// may write to: a symbolic link in its place is not followed, and only a
// regular file owned by this user is read.
whole_file_status read_own_file(const std::string& path, size_t limit, std::vector<uint8_t>& data);

enum class new_file_status {
    written,
    exists,  // the name is taken (by a file, a directory or a symbolic link)
    failed,  // cannot be made or written; nothing is left behind
};

// Creates the file, which must not exist yet, readable and writable by this
// user only, and writes the bytes into it.
new_file_status write_new_private_file(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace basic_runtime

// chain_files.h — CHAIN's state file on disk: its names ("chain", three
// digits, ".tmp"), its creation under a name no other file holds, and its
// moves to the directory where the chained program looks for it. Programs
// that chain at once in one directory never share a file, and a name that
// someone else made in advance (a symbolic link, a file of another user) is
// never written through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basic_runtime {

// Whether a file name is a state file's name.
bool is_state_file_name(const std::string& name);
// The state file name with the number (100 to 999).
std::string state_file_name(int32_t number);

// Creates the state file holding the bytes in the directory ("" for the
// current one, else ending in '/') under the first free name from `number`
// on (999 is followed by 100). The file is this user's only. Answers its
// path, or "" when no name is free or the file cannot be written.
std::string create_state_file(const std::string& directory, int32_t number,
                              const std::vector<uint8_t>& bytes);

// Moves the state file into the directory (ending in '/') under its own name
// or, when that is taken, the next free one; an existing file is never
// replaced. Answers the new path, or "" when the file could not be moved: it
// then stays where it was (a copy to another file system whose original
// cannot be deleted is undone).
std::string move_state_file(const std::string& path, const std::string& directory);

}  // namespace basic_runtime

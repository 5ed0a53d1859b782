// file_system.h — directories and names as the file-system statements need
// them: listing a directory, deleting and renaming, making and removing
// directories, what a path names, and the free space of a file system.
// Every failure comes back as one of a few kinds, which the statements turn
// into error numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basic_runtime {

enum class fs_failure {
    none,
    file_not_found,  // the name (or, for a rename, the source) does not exist
    path_not_found,  // a directory on the way does not exist or is no directory
    already_exists,  // the new name of a rename or a new directory is taken
    not_empty,       // a directory to remove still holds entries
    denied,          // no permission, a read-only file system
    busy,            // in use by the system (a mount point, a running text)
    invalid_name,    // a name the system cannot take (empty, a zero byte, a rename into itself)
    other,
};

struct directory_entry {
    std::string name;
    bool directory = false;  // a directory, or a link to one
};

// The entries of a directory ("" is the current one), without "." and "..",
// in the order the system gives them; false when it cannot be read.
bool list_directory(const std::string& directory, std::vector<directory_entry>& entries);

// Deletes a file (never a directory).
fs_failure delete_file(const std::string& path);

// Renames a file or directory; never replaces an existing target. A file
// moved to another file system is copied (contents, permissions, times) and
// the original deleted.
fs_failure rename_path(const std::string& from, const std::string& to);

fs_failure make_directory(const std::string& path);
fs_failure remove_directory(const std::string& path);

enum class path_kind { none, file, directory };
// What the path names, following links; `none` when it cannot be looked at.
path_kind kind_of_path(const std::string& path);

// Bytes an unprivileged caller may still write on the file system holding
// the path ("" is the current directory); 0 when it cannot be asked.
uint64_t free_bytes(const std::string& path);

}  // namespace basic_runtime

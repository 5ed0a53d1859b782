// file_system_posix.cpp — directory listing, delete, rename, directories and
// free space on POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/platform/file_system.h"

namespace basic_runtime {

namespace {

// A name holding a zero byte would reach the system cut short at it and name
// another file than the program did.
bool holds_zero_byte(const std::string& path) { return path.find('\0') != std::string::npos; }

// Only ENOTDIR gives path_not_found: a missing directory on the way reports ENOENT and so comes
// back as file_not_found, like a missing last name.
fs_failure failure_of(int error) {
    switch (error) {
        case ENOENT: return fs_failure::file_not_found;
        case ENOTDIR: return fs_failure::path_not_found;
        case EEXIST: return fs_failure::already_exists;
        case ENOTEMPTY: return fs_failure::not_empty;
        case EACCES:
        case EPERM:
        case EROFS: return fs_failure::denied;
        case EBUSY:
        case ETXTBSY: return fs_failure::busy;
        case EINVAL:
        case ENAMETOOLONG: return fs_failure::invalid_name;
        default: return fs_failure::other;
    }
}

// Reads errno as it stands, so it must come straight after the failed call, before anything else
// can change errno.
fs_failure last_failure() { return failure_of(errno); }

// A write may move fewer bytes than asked, so it is repeated from where it stopped. False leaves
// errno as the failed write set it, and copy_then_delete reports that errno.
bool write_all(int descriptor, const char* bytes, ssize_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, static_cast<size_t>(count));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

// A regular file moved to another file system: copied to a new file (which
// must not exist yet) with its permissions and times, then the original is
// deleted. A copy that fails part way is removed again.
fs_failure copy_then_delete(const std::string& from, const std::string& to) {
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (source < 0) return last_failure();
    struct stat status {};
    if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(source);
        return fs_failure::other;  // directories and devices do not move between file systems
    }
    // O_EXCL makes the open fail when the target already exists, which keeps rename_path's promise
    // never to replace a target. Mode 07777 carries the permission, set-id and sticky bits.
    const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                            status.st_mode & 07777);
    if (target < 0) {
        const fs_failure failure = last_failure();
        close(source);
        return failure;
    }
    bool copied = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the file, and the copy is complete. A negative read is a
        // failure whose errno is kept below.
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (!write_all(target, buffer, got)) {
            copied = false;
            break;
        }
    }
    // Saved before futimens and close can overwrite errno.
    const int copy_error = errno;
    if (copied) {
        // Access time, then modification time. A failure to set them is ignored and does not undo
        // the move.
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        futimens(target, times);
    }
    close(source);
    if (close(target) != 0) copied = false;
    if (!copied) {
        unlink(to.c_str());
        return failure_of(copy_error);
    }
    // The original goes only after the copy is closed whole.
    if (unlink(from.c_str()) != 0) {
        // Both names would otherwise hold the file: undo the copy.
        const fs_failure failure = last_failure();
        unlink(to.c_str());
        return failure;
    }
    return fs_failure::none;
}

}  // namespace

// The list is emptied first, so a directory that cannot be opened leaves it empty.
bool list_directory(const std::string& directory, std::vector<directory_entry>& entries) {
    entries.clear();
    if (holds_zero_byte(directory)) return false;
    const std::string opened = directory.empty() ? "." : directory;
    DIR* stream = opendir(opened.c_str());
    if (!stream) return false;
    while (const dirent* entry = readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // When the type is unknown or the entry is a link, fstatat looks through the link. A
        // broken link then counts as no directory.
        bool is_directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status {};
            is_directory =
                fstatat(dirfd(stream), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        entries.push_back({name, is_directory});
    }
    closedir(stream);
    return true;
}

fs_failure delete_file(const std::string& path) {
    if (holds_zero_byte(path)) return fs_failure::file_not_found;
    // kind_of_path follows links, so a link to a directory is also refused as denied and is not
    // unlinked.
    if (kind_of_path(path) == path_kind::directory) return fs_failure::denied;
    return unlink(path.c_str()) == 0 ? fs_failure::none : last_failure();
}

fs_failure rename_path(const std::string& from, const std::string& to) {
    // A bad source is reported as missing and a bad target as an untakeable name.
    if (holds_zero_byte(from)) return fs_failure::file_not_found;
    if (holds_zero_byte(to)) return fs_failure::invalid_name;
    // With RENAME_NOREPLACE, an existing target fails with EEXIST and comes back as
    // already_exists.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return fs_failure::none;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // File systems without the no-replace rename: look first, then rename.
        struct stat status {};
        if (lstat(from.c_str(), &status) != 0) return last_failure();
        // lstat does not follow links, so even a broken link at the target counts as taken.
        if (lstat(to.c_str(), &status) == 0) return fs_failure::already_exists;
        if (rename(from.c_str(), to.c_str()) == 0) return fs_failure::none;
        error = errno;
    }
    // Only regular files are copied. Directories and devices come back as other.
    if (error == EXDEV) return copy_then_delete(from, to);
    return failure_of(error);
}

fs_failure make_directory(const std::string& path) {
    if (holds_zero_byte(path)) return fs_failure::path_not_found;
    // The system's umask is taken from 0777, so a umask of 022 gives 0755.
    return mkdir(path.c_str(), 0777) == 0 ? fs_failure::none : last_failure();
}

fs_failure remove_directory(const std::string& path) {
    if (holds_zero_byte(path)) return fs_failure::path_not_found;
    if (rmdir(path.c_str()) == 0) return fs_failure::none;
    // POSIX lets a non-empty directory answer either way.
    return errno == EEXIST ? fs_failure::not_empty : last_failure();
}

path_kind kind_of_path(const std::string& path) {
    struct stat status {};
    // Links are followed. Anything not a directory, a FIFO or a device too, is reported as a file.
    if (holds_zero_byte(path) || stat(path.c_str(), &status) != 0) return path_kind::none;
    return S_ISDIR(status.st_mode) ? path_kind::directory : path_kind::file;
}

uint64_t free_bytes(const std::string& path) {
    if (holds_zero_byte(path)) return 0;
    struct statvfs status {};
    if (statvfs(path.empty() ? "." : path.c_str(), &status) != 0) return 0;
    // f_bavail counts blocks left to unprivileged users, in units of f_frsize. For example, 1000
    // blocks of 4096 bytes give 4096000.
    return static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace basic_runtime

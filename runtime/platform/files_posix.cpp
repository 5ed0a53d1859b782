// files_posix.cpp — files with open, pread, pwrite, fstat and
// open-file-description locks. OFD locks belong to the open, not to the
// process, so two opens of one file in the same process exclude each other
// as two processes do.
#include "runtime/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace basic_runtime {

namespace {

// Whether the directory part of the path exists, to tell a missing file from
// a missing path (both are ENOENT).
bool directory_exists_for(const char* path) {
    const std::string text(path);
    const auto slash = text.rfind('/');
    if (slash == std::string::npos) return true;
    const std::string directory = slash == 0 ? "/" : text.substr(0, slash);
    struct stat info {};
    return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

file_failure failure_of(int error, const char* path = nullptr) {
    switch (error) {
        case ENOENT:
            return path && !directory_exists_for(path) ? file_failure::path_not_found
                                                       : file_failure::file_not_found;
        case ENOTDIR:
            return file_failure::path_not_found;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
        case EAGAIN:
            return file_failure::denied;
        case ENXIO:
        case ENODEV:
            return file_failure::device_unavailable;
        case EMFILE:
        case ENFILE:
            return file_failure::too_many_open;
        case EIO:
        case ENOSPC:
        case EFBIG:
            return file_failure::io_error;
        default:
            return file_failure::other;
    }
}

bool set_lock(int descriptor, short type, int64_t first, int64_t length, file_failure& failure) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(first);
    lock.l_len = static_cast<off_t>(length);
    if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return true;
    failure = failure_of(errno);
    return false;
}

// Moves count bytes in pieces of at most 1 GiB with `positioned` (pread or
// pwrite), or with `plain` (read or write) once the descriptor turns out to
// have no positions (pipes and terminals). Only the end of a file stops it
// early; it answers the bytes moved, or -1 with the failure.
template <typename Positioned, typename Plain>
int64_t transfer_at(int64_t count, Positioned positioned, Plain plain, file_failure& failure) {
    int64_t done = 0;
    bool sequential = false;
    while (done < count) {
        const auto piece = static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30));
        const ssize_t n = sequential ? plain(done, piece) : positioned(done, piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ESPIPE && !sequential) {
                sequential = true;
                continue;
            }
            failure = failure_of(errno);
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    failure = file_failure::none;
    return done;
}

}  // namespace

int open_file(const file_open_request& request, file_failure& failure) {
    int flags = O_CLOEXEC | O_NOCTTY;
    flags |= request.read && request.write ? O_RDWR : request.write ? O_WRONLY : O_RDONLY;
    if (request.creation != file_creation::must_exist) flags |= O_CREAT;
    int descriptor;
    do {
        descriptor = ::open(request.path, flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        failure = failure_of(errno, request.path);
        return -1;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A directory is no file to read or write.
        ::close(descriptor);
        failure = file_failure::denied;
        return -1;
    }
    // The lock clause: a lock over the whole file that other opens asking
    // for one conflict with. Its kind follows the access this open has.
    // Opens without one are refused while another open holds such a lock
    // that conflicts with their access; byte ranges that LOCK holds (which
    // never reach to "the end of any file") do not stop an open.
    if (request.deny_read || request.deny_write) {
        if (!set_lock(descriptor, request.write ? F_WRLCK : F_RDLCK, 0, 0, failure)) {
            ::close(descriptor);
            return -1;
        }
    } else {
        struct flock probe {};
        probe.l_type = request.write ? F_WRLCK : F_RDLCK;
        probe.l_whence = SEEK_SET;
        if (fcntl(descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK &&
            probe.l_start == 0 && probe.l_len == 0) {
            ::close(descriptor);
            failure = file_failure::denied;
            return -1;
        }
    }
    if (request.creation == file_creation::open_or_create_truncated && S_ISREG(info.st_mode) &&
        info.st_size > 0 && ftruncate(descriptor, 0) != 0) {
        failure = failure_of(errno);
        ::close(descriptor);
        return -1;
    }
    failure = file_failure::none;
    return descriptor;
}

void close_file(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

int64_t read_file_at(int descriptor, int64_t position, void* buffer, int64_t count,
                     file_failure& failure) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transfer_at(
        count,
        [&](int64_t at, size_t piece) {
            return ::pread(descriptor, bytes + at, piece, static_cast<off_t>(position + at));
        },
        [&](int64_t at, size_t piece) { return ::read(descriptor, bytes + at, piece); }, failure);
}

int64_t write_file_at(int descriptor, int64_t position, const void* buffer, int64_t count,
                      file_failure& failure) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return transfer_at(
        count,
        [&](int64_t at, size_t piece) {
            return ::pwrite(descriptor, bytes + at, piece, static_cast<off_t>(position + at));
        },
        [&](int64_t at, size_t piece) { return ::write(descriptor, bytes + at, piece); }, failure);
}

int64_t file_size(int descriptor, file_failure& failure) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        failure = failure_of(errno);
        return -1;
    }
    failure = file_failure::none;
    return static_cast<int64_t>(info.st_size);
}

bool lock_file_bytes(int descriptor, int64_t first, int64_t length, bool writable,
                     file_failure& failure) {
    return set_lock(descriptor, writable ? F_WRLCK : F_RDLCK, first, length, failure);
}

bool unlock_file_bytes(int descriptor, int64_t first, int64_t length, file_failure& failure) {
    return set_lock(descriptor, F_UNLCK, first, length, failure);
}

}  // namespace basic_runtime

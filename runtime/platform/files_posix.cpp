// files_posix.cpp — files with open, pread, pwrite, fstat and
// open-file-description locks. OFD locks belong to the open, not to the
// process, so two opens of one file in the same process exclude each other
// as two processes do. Streams (pipes, FIFOs, terminals) are opened and
// used without blocking; their waits are polls that a stop ends.
#include "runtime/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "runtime/platform/descriptor_transfer.h"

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
        case ENOTDIR: return file_failure::path_not_found;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
        case EAGAIN: return file_failure::denied;
        case ENXIO:
        case ENODEV: return file_failure::device_unavailable;
        case EMFILE:
        case ENFILE: return file_failure::too_many_open;
        case EIO: return file_failure::io_error;
        case ENOSPC:
        case EFBIG:
        case EDQUOT: return file_failure::disk_full;
        default: return file_failure::other;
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

// Moves count bytes at a position in pieces of at most 1 GiB with
// `positioned` (pread or pwrite). Only the end of a file or a failure stops
// it early; it answers the bytes moved.
template <typename Positioned>
int64_t transfer_at(int64_t count, Positioned positioned, file_failure& failure) {
    failure = file_failure::none;
    int64_t done = 0;
    while (done < count) {
        const auto piece = static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30));
        const ssize_t n = positioned(done, piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = failure_of(errno);
            break;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

// A FIFO opened for writing while nothing reads it refuses the open
// (ENXIO) instead of blocking: the open is tried again until a reader comes
// or the program stops.
constexpr auto fifo_retry = std::chrono::milliseconds(50);

bool is_fifo(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
}

int open_waiting_for_fifo_reader(const char* path, int flags, file_failure& failure) {
    for (;;) {
        const int descriptor = ::open(path, flags, 0666);
        if (descriptor >= 0) return descriptor;
        if (errno == EINTR) continue;
        if (errno != ENXIO || !is_fifo(path)) {
            failure = failure_of(errno, path);
            return -1;
        }
        if (wait_cancelled()) {
            failure = file_failure::interrupted;
            return -1;
        }
        std::this_thread::sleep_for(fifo_retry);
    }
}

bool is_stream(const struct stat& info) { return !S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode); }

}  // namespace

int open_file(const file_open_request& request, file_failure& failure) {
    // Non-blocking: a FIFO without a writer or a terminal waiting for its
    // carrier would otherwise hold the open for ever.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= request.read && request.write ? O_RDWR : request.write ? O_WRONLY : O_RDONLY;
    if (request.creation != file_creation::must_exist) flags |= O_CREAT;
    if (request.append) flags |= O_APPEND;
    const int descriptor = open_waiting_for_fifo_reader(request.path, flags, failure);
    if (descriptor < 0) return -1;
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

bool facts_of_descriptor(int descriptor, file_facts& facts) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return false;
    facts = {is_stream(info), static_cast<uint64_t>(info.st_dev),
             static_cast<uint64_t>(info.st_ino)};
    return true;
}

bool facts_of_path(const char* path, file_facts& facts) {
    // The name itself: a symbolic link is not the file it points to.
    struct stat info {};
    if (lstat(path, &info) != 0) return false;
    facts = {is_stream(info), static_cast<uint64_t>(info.st_dev),
             static_cast<uint64_t>(info.st_ino)};
    return true;
}

int64_t read_file_at(int descriptor, int64_t position, void* buffer, int64_t count,
                     file_failure& failure) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transfer_at(
        count,
        [&](int64_t at, size_t piece) {
            return ::pread(descriptor, bytes + at, piece, static_cast<off_t>(position + at));
        },
        failure);
}

int64_t write_file_at(int descriptor, int64_t position, const void* buffer, int64_t count,
                      file_failure& failure) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return transfer_at(
        count,
        [&](int64_t at, size_t piece) {
            return ::pwrite(descriptor, bytes + at, piece, static_cast<off_t>(position + at));
        },
        failure);
}

int64_t read_stream(int descriptor, void* buffer, int64_t count, bool wait, file_failure& failure) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::optional<steady_clock::time_point> deadline;
    if (!wait) deadline = steady_clock::now();
    return transfer_waiting(
        descriptor, count, deadline, POLLIN, transfer_goal::some,
        [&](int64_t at, size_t piece) { return ::read(descriptor, bytes + at, piece); }, failure);
}

int64_t write_stream(int descriptor, const void* buffer, int64_t count, file_failure& failure) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const int64_t done = transfer_waiting(
        descriptor, count, std::nullopt, POLLOUT, transfer_goal::all,
        [&](int64_t at, size_t piece) { return ::write(descriptor, bytes + at, piece); }, failure);
    // A write of 0 bytes (the other end gone without EPIPE) is a failure too.
    if (done < count && failure == file_failure::none) failure = file_failure::io_error;
    return done;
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

// whole_file_posix.cpp — reading a regular file whole with open, fstat and
// read; writing a new private file with open (O_EXCL) and write.
#include "runtime/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace basic_runtime {

namespace {

// Owns one descriptor and closes it when destroyed, on every return path; copying is deleted so it
// is never closed twice. A negative value owns nothing.
class file_descriptor {
  public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads the open file whole when it is a regular file within the limit and
// `allowed` (when given) accepts its status.
whole_file_status read_opened(const file_descriptor& file, size_t limit, std::vector<uint8_t>& data,
                              bool (*allowed)(const struct stat&)) {
    // The checks go through the open descriptor, so type, owner and size describe the file
    // actually opened, whatever the path names later.
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return whole_file_status::read_failed;
    if (!S_ISREG(info.st_mode)) return whole_file_status::not_regular;
    if (allowed && !allowed(info)) return whole_file_status::not_own;
    // Compared as 64-bit before anything is allocated, so a huge size is refused rather than
    // truncated to size_t.
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > limit)
        return whole_file_status::too_large;
    try {
        data.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) { return whole_file_status::read_failed; }
    size_t done = 0;
    // Reads at most the size fstat gave: bytes appended later are left out, and data is cut to
    // what was read.
    while (done < data.size()) {
        const ssize_t n = ::read(file.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return whole_file_status::read_failed;
        if (n == 0) break;  // the file shrank meanwhile
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    return whole_file_status::read;
}

// Non-blocking, so that a FIFO without a writer cannot hold the open.
constexpr int read_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

whole_file_status read_whole_file(const std::string& path, size_t limit,
                                  std::vector<uint8_t>& data) {
    // Cleared first, so a file that cannot be opened or is refused before reading leaves data
    // empty.
    data.clear();
    const file_descriptor file(::open(path.c_str(), read_flags));
    if (file.get() < 0) return whole_file_status::cannot_open;
    return read_opened(file, limit, data, nullptr);
}

whole_file_status read_own_file(const std::string& path, size_t limit, std::vector<uint8_t>& data) {
    data.clear();
    const file_descriptor file(::open(path.c_str(), read_flags | O_NOFOLLOW));
    // With O_NOFOLLOW, a symbolic link as the last path component makes open fail with ELOOP.
    if (file.get() < 0)
        return errno == ELOOP ? whole_file_status::not_own : whole_file_status::cannot_open;
    return read_opened(file, limit, data,
                       [](const struct stat& info) { return info.st_uid == ::geteuid(); });
}

new_file_status write_new_private_file(const std::string& path, const std::vector<uint8_t>& data) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    // O_CREAT with O_EXCL fails with EEXIST for any existing name, a dangling symbolic link
    // included, so no existing file is ever written into; the umask can still narrow the 0600
    // mode.
    if (fd < 0) return errno == EEXIST ? new_file_status::exists : new_file_status::failed;
    bool written = true;
    for (size_t done = 0; written && done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin forever.
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    // A write error may surface only at close, so a failed close also discards the file.
    if (::close(fd) != 0) written = false;
    if (written) return new_file_status::written;
    ::unlink(path.c_str());
    return new_file_status::failed;
}

}  // namespace basic_runtime

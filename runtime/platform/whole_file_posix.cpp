// whole_file_posix.cpp — reading a regular file whole with open, fstat and read.
#include "runtime/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace basic_runtime {

namespace {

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

}  // namespace

whole_file_status read_whole_file(const std::string& path, size_t limit,
                                  std::vector<uint8_t>& data) {
    data.clear();
    // Non-blocking, so that a FIFO without a writer cannot hold the open.
    const file_descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return whole_file_status::cannot_open;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return whole_file_status::read_failed;
    if (!S_ISREG(info.st_mode)) return whole_file_status::not_regular;
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > limit)
        return whole_file_status::too_large;
    try {
        data.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return whole_file_status::read_failed;
    }
    size_t done = 0;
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

}  // namespace basic_runtime

// memory_pages_posix.cpp — zero_memory_pages with madvise(MADV_DONTNEED),
// which gives private anonymous pages back and maps zero-filled ones on the
// next access.
#include "runtime/platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace basic_runtime {

void zero_memory_pages(void* start, std::size_t size) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t end = first + size;
    const std::uintptr_t pages_first = (first + page - 1) / page * page;
    const std::uintptr_t pages_end = end / page * page;
    if (pages_first >= pages_end || madvise(reinterpret_cast<void*>(pages_first),
                                            pages_end - pages_first, MADV_DONTNEED) != 0) {
        std::memset(start, 0, size);
        return;
    }
    std::memset(start, 0, pages_first - first);
    std::memset(reinterpret_cast<void*>(pages_end), 0, end - pages_end);
}

}  // namespace basic_runtime

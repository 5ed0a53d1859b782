// memory_pages.h — zeroing a large block without writing the pages of it that
// nobody has used: each page written costs a page fault, and a fresh process
// would fault in a megabyte of emulated memory only to write zeros over zeros.
#pragma once

#include <cstddef>

namespace basic_runtime {

// Sets size bytes from start to zero. The whole pages inside the block are
// handed back to the system, which maps zero-filled pages at their next use;
// only the partial pages at its two ends are written. The block must lie in
// private anonymous memory: a heap block, or zero-initialised static storage
// (whose whole pages all lie past the program's initialised data).
void zero_memory_pages(void* start, std::size_t size);

}  // namespace basic_runtime

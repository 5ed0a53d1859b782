// variable_arena.cpp — storage of the compiled program's variables.
//
// Blocks are never freed or moved, so storage once handed out stays valid for
// the life of the process.
#include <cstdint>
#include <cstdlib>

#include "runtime/frame/variable_arena.h"

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

namespace {
uint8_t* block_start = nullptr;
uint8_t* next_free = nullptr;
uint8_t* block_end = nullptr;

uint8_t* new_block(size_t size) {
    auto* block = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!block) raise_error(error_code::variable_arena_memory);
    block_start = next_free = block;
    block_end = block + size;
    return block;
}
}  // namespace

void init_variable_arena() { new_block(first_arena_block_size); }

size_t arena_block_size() { return static_cast<size_t>(block_end - block_start); }

void* arena_alloc(int64_t n) {
    const size_t m = (static_cast<size_t>(n) + 7) & ~size_t{7};
    uint8_t* result = next_free;
    if (static_cast<size_t>(block_end - next_free) <= m) {
        result = new_block(m + 2 * arena_block_size());
    }
    next_free = result + m;
    return result;
}

void arena_release_to(void* mark) {
    auto* p = static_cast<uint8_t*>(mark);
    next_free = (p >= block_start && p <= block_end) ? p : block_start;
}

}  // namespace basic_runtime

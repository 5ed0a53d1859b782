// low_memory.cpp — storage of the emulated real-mode memory, the segment
// selected for byte access, and PEEK and POKE.
#include "runtime/legacy/low_memory.h"
#include "runtime/api/errors.h"
#include "runtime/api/memory.h"

#include "runtime/frame/error_codes.h"
#include "runtime/platform/memory_pages.h"

namespace basic_runtime {

uint8_t low_memory[low_memory_size];
uint16_t current_segment = default_data_segment_offset / 16;

void clear_low_memory() { zero_memory_pages(low_memory, low_memory_size); }

void select_segment(int64_t segment, int32_t given) {
    if (error_pending()) return;
    if (!given) {
        current_segment = default_data_segment_offset / 16;
        return;
    }
    if (segment < -65536 || segment > 65535) return raise_error(error_code::overflow);
    current_segment = static_cast<uint16_t>(segment);
}

namespace {
// The byte at the current segment and an offset already checked.
std::atomic_ref<uint8_t> segment_byte(int64_t offset) {
    return shared_low_byte(current_segment_base() + static_cast<std::size_t>(offset & 0xFFFF));
}
bool offset_in_range(int64_t offset) {
    if (offset >= -65536 && offset <= 65535) return true;
    raise_error(error_code::overflow);
    return false;
}
}  // namespace

int32_t peek_byte(int64_t offset) {
    if (error_pending() || !offset_in_range(offset)) return 0;
    return segment_byte(offset).load(std::memory_order_relaxed);
}

void poke_byte(int64_t offset, int64_t value) {
    if (error_pending() || !offset_in_range(offset)) return;
    segment_byte(offset).store(static_cast<uint8_t>(value), std::memory_order_relaxed);
}

}  // namespace basic_runtime

// low_memory.cpp — storage of the emulated real-mode memory and the segment
// selected for byte access.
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

}  // namespace basic_runtime

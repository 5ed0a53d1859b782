// scratch_areas.h — stand-in areas that refused memory-block accesses read
// and write instead of the memory they were refused. The statement that
// received one may use it until it ends; the checkpoint after it frees them
// all. Program thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace basic_runtime {

// A zeroed area of `length` bytes (at least one) held until the next
// checkpoint; raises error 518 and gives null when none can be had (a length
// above 2^31 - 1 never gets one).
void* scratch_area(int64_t length);

// Frees every area handed out so far (the checkpoint).
void release_scratch_areas();
// How many scratch areas are held now.
size_t scratch_areas_held();

}  // namespace basic_runtime

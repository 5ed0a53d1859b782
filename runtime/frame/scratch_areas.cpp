// scratch_areas.cpp — the areas refused memory-block accesses use instead,
// freed at the checkpoint after their statement.
#include "runtime/frame/scratch_areas.h"
#include "runtime/api/errors.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/frame/error_codes.h"

namespace basic_runtime {

namespace {
// Areas handed out by refused accesses. The caller may still be using an
// earlier one within its statement, so they are taken back only by
// release_scratch_areas at the next checkpoint. Never destroyed, so the areas
// stay valid while the process ends.
std::vector<void*>& scratch_areas = *new std::vector<void*>;
}  // namespace

// No block is longer than 2^31 - 1 bytes; a longer length gets no area at all.
void* scratch_area(int64_t length) {
    void* area = nullptr;
    if (length <= INT32_MAX)
        area = std::calloc(static_cast<size_t>(std::max<int64_t>(length, 1)), 1);
    if (area == nullptr) raise_error(error_code::access_scratch_memory);
    scratch_areas.push_back(area);
    return area;
}

void release_scratch_areas() {
    for (void* area : scratch_areas) std::free(area);
    scratch_areas.clear();
}

size_t scratch_areas_held() { return scratch_areas.size(); }

}  // namespace basic_runtime

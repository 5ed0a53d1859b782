// font_backend.cpp — the absent font back-end, for builds without FreeType
// (BASIC_RUNTIME_FREETYPE off): there is no font rasteriser, so loading,
// rendering and measuring report failure and freeing has nothing to release.
#include "runtime/text/font_backend.h"

namespace basic_runtime {

int64_t font_backend_load(const uint8_t*, int64_t, int32_t, int32_t, int32_t) { return 0; }

int32_t font_backend_render(int64_t, const void*, int32_t, int32_t, font_bitmap& out) {
    out = font_bitmap{};
    return 0;
}

int32_t font_backend_render_wide(int64_t, const uint32_t*, int32_t, int32_t, font_bitmap& out) {
    out = font_bitmap{};
    return 0;
}

int32_t font_backend_monospace_width(int64_t) { return 0; }

void font_backend_free(int64_t) {}

}  // namespace basic_runtime

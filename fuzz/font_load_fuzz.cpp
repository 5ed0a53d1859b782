// font_load_fuzz.cpp — the font back-end on arbitrary font files: byte 0
// gives the pixel height (1-64), byte 1 the font option bits (low six), the
// rest is the font file. A file is refused or loads into a font whose
// renderings keep the bitmap contract; freeing it makes its handle dead.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/image/font_metrics.h"
#include "runtime/runtime.h"
#include "runtime/text/font_backend.h"

void basic_runtime::main_routine() {}

using namespace basic_runtime;

namespace {

// Renders the text both ways and checks what comes back.
void check_renderings(int64_t font, int32_t height, int32_t fixed_advance, const void* text,
                      int32_t count, bool wide) {
    for (const int32_t monochrome : {0, 1}) {
        font_bitmap bitmap{};
        const int32_t ok = wide ? font_backend_render_wide(font, static_cast<const uint32_t*>(text),
                                                           count, monochrome, bitmap)
                                : font_backend_render(font, text, count, monochrome, bitmap);
        if (ok == 0) continue;  // a text too large to render
        FUZZ_CHECK(bitmap.pixels != nullptr);
        FUZZ_CHECK(bitmap.width >= 0);
        if (fixed_advance > 0) FUZZ_CHECK(bitmap.width == fixed_advance * count);
        // The bitmap holds width x height bytes (AddressSanitizer checks the
        // last one); monochrome pixels are 0 or 255. A font with huge
        // advances makes bitmaps of many megabytes: only their start is
        // read whole.
        const size_t bytes = static_cast<size_t>(bitmap.width) * static_cast<size_t>(height);
        if (bytes > 0) {
            volatile uint8_t last = bitmap.pixels[bytes - 1];
            (void)last;
        }
        for (size_t i = 0; i < std::min<size_t>(bytes, 1 << 16); ++i) {
            if (monochrome) FUZZ_CHECK(bitmap.pixels[i] == 0 || bitmap.pixels[i] == 255);
        }
        std::free(bitmap.pixels);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t height = 1 + data[0] % 64;
    const int32_t options = data[1] & 63;
    // A copy of exactly the file's size, so that reading past it is caught.
    const std::vector<uint8_t> file(data + 2, data + size);
    const int64_t font = font_backend_load(file.empty() ? nullptr : file.data(),
                                           static_cast<int64_t>(file.size()), height, -1, options);
    if (font == 0) return 0;
    FUZZ_CHECK(font > 0);
    const int32_t fixed_advance = font_backend_monospace_width(font);
    FUZZ_CHECK(fixed_advance >= 0);

    const uint8_t bytes[] = {'H', 'e', 'l', 'l', 'o', ' ', 0x82, 0xDB, 0x00, 0xFF};
    const uint32_t codes[] = {'H', 0xE9, 0x263A, 0x1F600, 0x10FFFF, 0xFFFFFFFF, 0};
    if (options & font_flag_unicode) {
        check_renderings(font, height, fixed_advance, codes, 7, false);
    } else {
        check_renderings(font, height, fixed_advance, bytes, 10, false);
    }
    check_renderings(font, height, fixed_advance, codes, 7, true);
    check_renderings(font, height, fixed_advance, codes, 0, true);

    font_backend_free(font);
    font_bitmap bitmap{};
    FUZZ_CHECK(font_backend_render_wide(font, codes, 1, 0, bitmap) == 0);
    FUZZ_CHECK(font_backend_monospace_width(font) == 0);
    return 0;
}

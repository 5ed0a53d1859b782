// print_width.cpp — how wide a text would print on an image: characters on
// text images, a multiple of the font width for fixed-width fonts, and for
// proportional fonts the extent of the ink when the text is drawn on a
// scratch image.
#include <algorithm>

#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

constexpr int32_t scratch_width = 65535;

// 1 + the rightmost pixel column holding a non-zero pixel; 0 when none.
int32_t ink_extent(const image_record& image) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.pixels);
    for (int32_t x = image.width - 1; x >= 0; --x)
        for (int32_t y = 0; y < image.height; ++y)
            if (pixels[static_cast<size_t>(y) * image.width + x] != 0) return x + 1;
    return 0;
}

int32_t proportional_width(rt_string& text, int32_t font) {
    const int32_t saved_destination = image_table.destination_slot,
                  saved_source = image_table.source_slot;
    const int32_t slot = create_image(scratch_width, std::max(font_height(font), 1), 32);
    if (slot == 0) return 0;
    set_destination_slot(slot);
    set_source_slot(slot);
    image_table.destination_image->font = font;
    print_string(&text, 0);
    const int32_t width = ink_extent(*image_table.destination_image);
    set_destination_slot(saved_destination);
    set_source_slot(saved_source);
    release_image(slot);
    return width;
}

}  // namespace

int32_t print_width(rt_string* text, int32_t handle, int32_t given) {
    // The text is borrowed so that printing it on the scratch image cannot free it.
    rt_string view = borrowed_string(text->characters, text->length);
    const auto free_text = [text] {
        if (text->temporary) string_free(text);
    };
    const int32_t slot = target_slot(handle, given);
    if (slot == 0) {
        free_text();
        return 0;
    }
    const image_record& image = *image_at(slot);
    int32_t width;
    if (image.is_text)
        width = text->length;
    else if (text->length == 0)
        width = 0;
    else if (const int32_t w = font_width(image.font); w != 0)
        width = static_cast<int32_t>(
            std::min<int64_t>(static_cast<int64_t>(text->length) * w, INT32_MAX));
    else
        width = proportional_width(view, image.font);
    free_text();
    return width;
}

}  // namespace basic_runtime

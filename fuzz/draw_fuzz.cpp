// draw_fuzz.cpp — DRAW on arbitrary command strings, on a small image in any
// graphics mode, with a substring in the low string area for X and "=" to
// reach. Checks: only errors 5 and 6; after an error the cursor is where it
// was; nothing is drawn outside the view; indexed pixels keep to the colour
// mask. Hangs show as libFuzzer timeouts.
//
// Input: byte 0 picks the mode (low 4 bits), a view (bit 4) and a window
// (bit 5); bytes 1-4 the view corners; byte 5 the substring's length; then
// the substring, then the DRAW string. In both, "@" stands for the 3-byte
// reference to the substring's descriptor, so X@ runs it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/runtime.h"

void basic_runtime::main_routine() {}

using namespace basic_runtime;

namespace {

constexpr int32_t page_width = 48, page_height = 36;
constexpr int32_t substring_room = 256;
constexpr int32_t modes[] = {1, 2, 7, 8, 9, 10, 11, 12, 13, 256, 32};

struct low_substring {
    rt_string* string;
    uint16_t descriptor;
};

low_substring& substring() {
    static low_substring s = [] {
        init_string_storage();
        init_low_string_area();
        init_images();
        rt_string* string = string_new_low(substring_room, 0);
        return low_substring{string, string->low_descriptor_offset};
    }();
    return s;
}

// The bytes with every "@" replaced by the substring's reference.
std::vector<uint8_t> expanded(const uint8_t* data, size_t size, uint16_t descriptor) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '@') {
            out.push_back(3);
            out.push_back(static_cast<uint8_t>(descriptor));
            out.push_back(static_cast<uint8_t>(descriptor >> 8));
        } else {
            out.push_back(data[i]);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    low_substring& sub = substring();
    if (size < 6) return 0;
    const int32_t mode = modes[(data[0] & 15) % std::size(modes)];
    const bool view = data[0] & 16, window = data[0] & 32;

    // The substring: its characters in the low area, its length in its descriptor.
    size_t length = std::min<size_t>(data[5], size - 6);
    std::vector<uint8_t> inner = expanded(data + 6, length, sub.descriptor);
    if (inner.size() > substring_room) inner.resize(substring_room);
    if (!inner.empty()) std::memcpy(sub.string->characters, inner.data(), inner.size());
    low_memory_put_word(default_data_segment_offset + sub.descriptor,
                        static_cast<uint16_t>(inner.size()));
    const std::vector<uint8_t> commands =
        expanded(data + 6 + length, size - 6 - length, sub.descriptor);

    pending_error = 0;
    const int32_t screen_slot = image_table.destination_slot;
    const int32_t slot = create_image(page_width, page_height, mode);
    FUZZ_CHECK(slot != 0);
    set_destination_slot(slot);
    if (view)
        graphics_view(data[1] % page_width, data[2] % page_height, data[3] % page_width,
                      data[4] % page_height, 0, 0, 1);
    if (window) graphics_window(-1, -1, 1, 1, 1);
    FUZZ_CHECK(pending_error == 0);

    image_record& image = *image_table.destination_image;
    const graphics_state before = image.gfx;
    rt_string* text = string_from_bytes(commands.data(), static_cast<int32_t>(commands.size()));
    graphics_draw(text);
    const int32_t error = pending_error;
    FUZZ_CHECK(error == 0 || error == 5 || error == 6);
    if (error != 0) {
        FUZZ_CHECK(std::memcmp(&image.gfx.gfx_x, &before.gfx_x, sizeof before.gfx_x) == 0);
        FUZZ_CHECK(std::memcmp(&image.gfx.gfx_y, &before.gfx_y, sizeof before.gfx_y) == 0);
    }
    const graphics_state& g = image.gfx;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const size_t at = static_cast<size_t>(y) * image.width + static_cast<size_t>(x);
            const bool inside =
                x >= g.view_x1 && x <= g.view_x2 && y >= g.view_y1 && y <= g.view_y2;
            if (image.bytes_per_pixel == 1) {
                FUZZ_CHECK(inside || image.pixels[at] == 0);
                FUZZ_CHECK((image.pixels[at] & ~image.colour_mask) == 0);
            } else {
                uint32_t pixel;
                std::memcpy(&pixel, image.pixels + at * 4, 4);
                FUZZ_CHECK(inside || pixel == 0);
            }
        }

    pending_error = 0;
    set_destination_slot(screen_slot);
    release_image(slot);
    return 0;
}

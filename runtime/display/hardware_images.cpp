// hardware_images.cpp — the hardware_img records: the list, creation on
// either thread, handle lookup, and the power-of-two padding of uploads.
#include "runtime/display/hardware_images.h"

#include <cstdlib>
#include <cstring>

namespace basic_runtime {

// Holds the global state of the hardware images and their command list, and provides index lookup,
// record creation and the power-of-two padding. init_hardware_lists must run first: until it does,
// both list pointers are null, the lookups return null and create_hardware_img returns 0.
// create_hardware_img either makes the texture at once through make_texture or leaves the pixels
// in the record for upload_hardware_img to take later. pad_pixels fills the buffer that
// make_texture uploads when the card refuses the exact size.
hardware_images_state hardware_images;

void init_hardware_lists() {
    hardware_images.hardware_img_list = new_locked_list(sizeof(hardware_img));
    hardware_images.hgc_list = new_list(sizeof(hgc_record));
    hardware_images.hgc_queue = hgc_queue_state{};
    // Both layers start with depth mode 1 (on), the same value a new image gets.
    hardware_images.layer_depth_mode[0] = 1;
    hardware_images.layer_depth_mode[1] = 1;
}

hardware_img* hardware_img_at(int32_t index) {
    if (!hardware_images.hardware_img_list) return nullptr;
    return static_cast<hardware_img*>(list_get(hardware_images.hardware_img_list, index));
}

hgc_record* hgc_at(int32_t index) {
    if (!hardware_images.hgc_list) return nullptr;
    return static_cast<hgc_record*>(list_get(hardware_images.hgc_list, index));
}

int32_t hardware_index_of(int32_t handle) {
    if (!is_hardware_handle(handle)) return 0;
    // An index is returned only while its record exists and valid is still 1, so a freed handle
    // whose record is not yet deleted reads as 0 like a dead one.
    const int32_t index = handle - hardware_handle_base;
    const hardware_img* image = hardware_img_at(index);
    return image && image->valid ? index : 0;
}

int32_t create_hardware_img(int32_t width, int32_t height, uint32_t* pixels, int32_t flags) {
    if (!hardware_images.hardware_img_list || width <= 0 || height <= 0) return 0;
    uint32_t* kept = pixels;
    // Only a deferred creation with the copy flag duplicates the pixels into a malloc'd block the
    // record owns. A deferred creation without the flag keeps the caller's pointer as
    // pending_pixels, which upload_hardware_img or free_hardware_img later frees.
    if ((flags & create_deferred) && (flags & create_copy_pixels)) {
        // The size is computed in size_t: for example, 1000 by 1000 gives 4,000,000 bytes.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        kept = static_cast<uint32_t*>(std::malloc(bytes));
        if (!kept) return 0;
        std::memcpy(kept, pixels, bytes);
    }
    const int32_t index = list_add(hardware_images.hardware_img_list);
    // list_add gives 0 when no record can be had, and the copy made above is released.
    if (index == 0) {
        if (kept != pixels) std::free(kept);
        return 0;
    }
    hardware_img* image = hardware_img_at(index);
    *image = hardware_img{};
    image->width = width;
    image->height = height;
    image->depth_mode = 1;
    image->valid = 1;
    image->mag_filter = image->min_filter = image->wrap = -1;
    if (flags & create_deferred)
        image->pending_pixels = kept;
    else
        make_texture(*image, pixels);  // the caller's pixels stay theirs
    return index;
}

int32_t next_power_of_two(int32_t n) {
    // This is the smallest power of two not below n: 100 gives 128, 128 stays 128, and any n of 1
    // or less gives 1.
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

void pad_pixels(const uint32_t* pixels, int32_t width, int32_t height, uint32_t* padded,
                int32_t padded_width, int32_t padded_height) {
    // The extra column is written only when the padded width leaves room for it. A width of 100
    // padded to 128 gets 101 pixels per row; a width of 128 padded to 128 gets 128.
    const int32_t row_length = padded_width > width ? width + 1 : width;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = padded + static_cast<size_t>(y) * padded_width;
        std::memcpy(row, pixels + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
        if (row_length > width) row[width] = row[width - 1];
    }
    // Only one extra row is written, a copy of the last row including its extra texel; the rest of
    // the padding keeps whatever the buffer held.
    if (padded_height > height)
        std::memcpy(padded + static_cast<size_t>(height) * padded_width,
                    padded + static_cast<size_t>(height - 1) * padded_width,
                    static_cast<size_t>(row_length) * 4);
}

}  // namespace basic_runtime

// image_transfer_statement.cpp — put_image: a hardware source is queued as a
// drawing command for the window thread, anything else is copied between
// software images on the program thread.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/display/hardware_images.h"
#include "runtime/display/software_frame.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/image_transfer.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// Corners of hardware puts farther off than this many pixels are taken as
// this far, so that mapping them onto the window stays within 32 bits.
constexpr double hardware_coordinate_limit = 1 << 20;

// The size of a command destination: a hardware image's own, or for the
// layers the frame's (the display image's before the first frame).
void target_size(int32_t target, int32_t& width, int32_t& height) {
    if (target > 0) {
        const hardware_img* image = hardware_img_at(target);
        width = image->width;
        height = image->height;
        return;
    }
    width = frame_producer.frame_width.load();
    height = frame_producer.frame_height.load();
    if (width > 0 && height > 0) return;
    const image_record* display = image_table.display_image.load();
    width = display->width;
    height = display->height;
}

// A put from a live hardware image; caller holds hardware_images.hardware_lock.
// Neither side has a graphics cursor: the cursor-relative forms add nothing.
void put_hardware_source(int32_t source_index, double dx1, double dy1, double dx2, double dy2,
                         int32_t destination, double sx1, double sy1, double sx2, double sy2,
                         int32_t flags) {
    int32_t target = 0;
    if (!hardware_target_of(flags & put_destination_handle_given ? destination : 0, target)) return;
    const bool destination1 = flags & put_destination1_given;
    const bool destination2 = flags & put_destination2_given;
    const bool source1 = flags & put_source1_given, source2 = flags & put_source2_given;
    if (source1 && !source2 && !destination2) return raise_error(error_code::illegal_function_call);
    transfer_rectangles r{};
    if (destination1) r.dx1 = dx1, r.dy1 = dy1;
    if (destination2) {
        r.dx2 = dx2 + (flags & put_destination2_step ? r.dx1 : 0);
        r.dy2 = dy2 + (flags & put_destination2_step ? r.dy1 : 0);
    }
    if (source1) r.sx1 = sx1, r.sy1 = sy1;
    if (source2) {
        r.sx2 = sx2 + (flags & put_source2_step ? r.sx1 : 0);
        r.sy2 = sy2 + (flags & put_source2_step ? r.sy1 : 0);
    }
    for (double* v : {&r.dx1, &r.dy1, &r.dx2, &r.dy2, &r.sx1, &r.sy1, &r.sx2, &r.sy2}) {
        if (std::isnan(*v)) return;  // a corner that is no number: nothing to draw
        *v = std::clamp(*v, -hardware_coordinate_limit, hardware_coordinate_limit);
    }
    const hardware_img* source = hardware_img_at(source_index);
    int32_t width = 0, height = 0;
    target_size(target, width, height);
    complete_rectangles(r, flags, source->width, source->height, width, height);
    const float destination_rect[4] = {static_cast<float>(r.dx1), static_cast<float>(r.dy1),
                                       static_cast<float>(r.dx2), static_cast<float>(r.dy2)};
    const float source_rect[4] = {static_cast<float>(r.sx1), static_cast<float>(r.sy1),
                                  static_cast<float>(r.sx2), static_cast<float>(r.sy2)};
    queue_hardware_put(source_index, target, destination_rect, source_rect,
                       flags & put_smooth ? 1 : 0);
}

}  // namespace

void put_image(double dx1, double dy1, double dx2, double dy2, int32_t source, int32_t destination,
               double sx1, double sy1, double sx2, double sy2, int32_t flags) {
    if (error_pending()) return;
    if ((flags & put_source_handle_given) && is_hardware_handle(source)) {
        std::lock_guard lock(hardware_images.hardware_lock);
        if (const int32_t index = hardware_index_of(source); index != 0)
            return put_hardware_source(index, dx1, dy1, dx2, dy2, destination, sx1, sy1, sx2, sy2,
                                       flags);
    }
    // A dead hardware handle is refused there like any dead handle.
    put_software_image(dx1, dy1, dx2, dy2, source, destination, sx1, sy1, sx2, sy2, flags);
}

}  // namespace basic_runtime

// image_transfer.h — put_image between software images, and the completion
// of its two rectangles that hardware sources share.
#pragma once

#include <cstdint>

namespace basic_runtime {

// The corners of a put_image: destination (dx1, dy1)-(dx2, dy2) and source
// (sx1, sy1)-(sx2, sy2), in pixels of each image.
struct transfer_rectangles {
    double dx1, dy1, dx2, dy2;
    double sx1, sy1, sx2, sy2;
};

// Fills in the corners put_image's flags say were not given: a missing
// corner 2 takes the other rectangle's extent from its corner 1 (or the whole
// image without a corner 1), and with neither corner 2 the source is the
// whole source and the destination corner 1 plus its size, or the whole
// destination. Corners not given must be 0. False when only source corner 1
// was given, which names no size.
bool complete_rectangles(transfer_rectangles& r, int32_t flags, int32_t source_width,
                         int32_t source_height, int32_t destination_width,
                         int32_t destination_height);

// put_image with a software source (arguments as put_image's).
void put_software_image(double dx1, double dy1, double dx2, double dy2, int32_t source,
                        int32_t destination, double sx1, double sy1, double sx2, double sy2,
                        int32_t flags);

}  // namespace basic_runtime

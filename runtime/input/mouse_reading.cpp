// mouse_reading.cpp — the program steps through a mouse queue and reads the
// current message: position in page coordinates, buttons, wheel, movement.
#include "runtime/input/mouse_reading.h"

#include <algorithm>
#include <cmath>

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/display/presenter.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_record.h"
#include "runtime/input/mouse_queues.h"

namespace basic_runtime {

namespace {

// The current message of the queue given, else of the default queue; false
// (with error 258 raised) for an invalid handle.
bool current_message(int32_t handle, int32_t given, mouse_message& message) {
    // With `given` zero the handle is ignored and the default queue is read.
    mouse_queue* queue = mouse_queue_of(given ? handle : mouse_queues.default_mouse_queue);
    if (!queue) {
        raise_error(error_code::invalid_handle);
        return false;
    }
    std::lock_guard lock(mouse_queues.mouse_queue_lock);
    // Under the lock, because an append to a full queue can move the read index and overwrite this
    // slot.
    message = queue->messages[queue->read_index.load(std::memory_order_relaxed)];
    return true;
}

// One axis: the window position back through the mapping to a frame pixel,
// limited to the frame shown and the page; on text pages a column (or row)
// that never sits exactly between two.
float page_position(int32_t window, int32_t origin, float scale, int32_t frame_extent,
                    int32_t page_extent, int32_t cell, bool text) {
    // Pixel centres map to pixel centres: window 105, origin 5, scale 2 gives (100 + 0.5) / 2 -
    // 0.5 = 49.75, which rounds to pixel 50.
    const float unscaled = (static_cast<float>(window - origin) + 0.5f) / scale - 0.5f;
    long p = std::lrint(unscaled);
    // The inner max keeps the bound at 0 when the frame has no width.
    p = std::clamp<long>(p, 0, std::max(frame_extent - 1, 0));
    // A page smaller than the frame shown limits the position further; a page extent of 0 leaves
    // the position at 0.
    p = std::max<long>(std::min<long>(p, page_extent - 1), 0);
    const auto pixel = static_cast<float>(p);
    // Graphics pages, and text pages without a cell size, answer a pixel.
    if (!text || cell <= 0) return pixel;
    // Cell 8, pixel 12: c = 12 / 8 + 0.5 = 2.0.
    float c = pixel / static_cast<float>(cell) + 0.5f;
    const float r = std::nearbyint(c);
    // Continuing that trace: r is 2 and 2 < 12, so c becomes 2.001.
    if (pixel < r) c -= 0.001f;
    if (r < pixel) c += 0.001f;
    return c;
}

struct page_shape {
    // In pixels even on text pages, where the page's own size counts characters.
    int32_t width = 0, height = 0;  // pixels
    int32_t cell_width = 0, cell_height = 0;
    bool text = false;
};

// Without a display page every field stays 0 and text stays false, so positions come out as pixel
// 0.
page_shape display_page_shape() {
    page_shape shape;
    const image_record* page = image_table.display_image.load(std::memory_order_acquire);
    if (!page) return shape;
    shape.width = page->width;
    shape.height = page->height;
    // Mode 0 is a text page: its character width and height are scaled by the font's cell size to
    // give pixels.
    if (page->mode == 0) {
        shape.text = true;
        shape.cell_width = font_width(page->font);
        shape.cell_height = font_height(page->font);
        shape.width *= shape.cell_width;
        shape.height *= shape.cell_height;
    }
    return shape;
}

}  // namespace

float mouse_page_x(int32_t window_x) {
    // The mapping and page are read on each call, so a stored message is converted with the view
    // as it is now, not as it was when the message arrived.
    const view_mapping v = current_view_mapping();
    const page_shape page = display_page_shape();
    return page_position(window_x, v.x1, v.scale_x, v.frame_width, page.width, page.cell_width,
                         page.text);
}

float mouse_page_y(int32_t window_y) {
    const view_mapping v = current_view_mapping();
    const page_shape page = display_page_shape();
    return page_position(window_y, v.y1, v.scale_y, v.frame_height, page.height, page.cell_height,
                         page.text);
}

// Steps to the next message: -1 when the read index moved, 0 when it had already reached the
// newest message.
int32_t mouse_input(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    mouse_queue* queue = mouse_queue_of(given ? handle : mouse_queues.default_mouse_queue);
    if (!queue) {
        raise_error(error_code::invalid_handle);
        return 0;
    }
    std::lock_guard lock(mouse_queues.mouse_queue_lock);
    const int32_t read = queue->read_index.load(std::memory_order_relaxed);
    // The acquire pairs with the release in mouse_push, so the message just published is visible
    // once the read index reaches it.
    if (read == queue->write_index.load(std::memory_order_acquire)) return 0;
    queue->read_index.store(read == queue->last_index ? 0 : read + 1, std::memory_order_release);
    return -1;
}

float mouse_x(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    mouse_message message{};
    if (!current_message(handle, given, message)) return 0;
    return mouse_page_x(message.x);
}

float mouse_y(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    mouse_message message{};
    if (!current_message(handle, given, message)) return 0;
    return mouse_page_y(message.y);
}

int32_t mouse_button(int32_t n, int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    mouse_message message{};
    if (!current_message(handle, given, message)) return 0;
    // Only n below 1 raises an error, and only after the message was read; n above 3 answers 0
    // without one.
    if (n < 1) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    // Button 2 is the right button and 3 the middle one, as the program counts them.
    uint32_t bit = 0;
    switch (n) {
        case 1: bit = mouse_left_bit; break;
        case 2: bit = mouse_right_bit; break;
        case 3: bit = mouse_middle_bit; break;
        default: return 0;
    }
    return (message.buttons & bit) ? -1 : 0;
}

int32_t mouse_wheel(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    mouse_message message{};
    if (!current_message(handle, given, message)) return 0;
    const bool up = message.buttons & mouse_wheel_up_bit;
    const bool down = message.buttons & mouse_wheel_down_bit;
    // Neither wheel bit, or both, answers 0; up alone answers -1 and down alone 1.
    if (up == down) return 0;
    return up ? -1 : 1;
}

float mouse_movement_x(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    mouse_message message{};
    if (!current_message(handle, given, message)) return 0;
    // Raw movement as mouse_raw_motion stored it, not converted to page coordinates; 0 in every
    // other message.
    return message.movement_x;
}

float mouse_movement_y(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    mouse_message message{};
    if (!current_message(handle, given, message)) return 0;
    return message.movement_y;
}

}  // namespace basic_runtime

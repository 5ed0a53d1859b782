// mouse_events.cpp — button, wheel, position and raw movement events turned
// into mouse messages and mouse-device states.
#include "runtime/input/mouse_events.h"

#include <algorithm>

#include "runtime/display/software_frame.h"
#include "runtime/input/device_feeds.h"
#include "runtime/input/mouse_queues.h"

namespace basic_runtime {

namespace {

uint32_t button_bit(int32_t button) { return 1u << (button - 1); }

// Appends to the current queue a message at (x, y) without movement whose
// buttons are the newest message's with `set` set and `clear` cleared;
// `copies` times.
void append_at(int32_t x, int32_t y, uint32_t set, uint32_t clear, int copies) {
    std::lock_guard lock(mouse_queues.mouse_queue_lock);
    mouse_queue* queue =
        mouse_queue_of(mouse_queues.current_mouse_queue.load(std::memory_order_acquire));
    if (!queue) return;
    const uint32_t buttons = (newest_mouse_message(*queue).buttons | set) & ~clear;
    const mouse_message message{static_cast<int16_t>(x), static_cast<int16_t>(y), buttons, 0, 0};
    for (int i = 0; i < copies; ++i) mouse_push(*queue, message);
}

// A window position as a device axis: -1 at the first pixel of the frame,
// +1 at its last; positions outside count as the nearest edge. Without a
// frame of two pixels or more the axis rests at 0.
float axis_value(int32_t position, int32_t frame_extent) {
    if (frame_extent < 2) return 0.0f;
    const int32_t clamped = std::clamp(position, 0, frame_extent - 1);
    return 2.0f * static_cast<float>(clamped) / static_cast<float>(frame_extent - 1) - 1.0f;
}

}  // namespace

void mouse_press(int32_t button, int32_t x, int32_t y) {
    if (button < 1 || button > 5) return;
    append_at(x, y, button_bit(button), 0, 1);
    if (button <= 3)
        mouse_device_button(button - 1, true);
    else
        mouse_device_wheel_step(button == 4 ? -1.0f : 1.0f);
}

void mouse_release(int32_t button, int32_t x, int32_t y) {
    if (button < 1 || button > 5) return;
    append_at(x, y, 0, button_bit(button), 1);
    if (button <= 3) mouse_device_button(button - 1, false);
}

void mouse_motion(int32_t x, int32_t y) {
    append_at(x, y, 0, 0, 2);
    mouse_device_axes(axis_value(x, frame_producer.frame_width.load(std::memory_order_relaxed)),
                      axis_value(y, frame_producer.frame_height.load(std::memory_order_relaxed)));
}

void mouse_raw_motion(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    std::lock_guard lock(mouse_queues.mouse_queue_lock);
    mouse_queue* queue =
        mouse_queue_of(mouse_queues.current_mouse_queue.load(std::memory_order_acquire));
    if (!queue) return;
    mouse_message message = newest_mouse_message(*queue);
    message.movement_x = static_cast<int16_t>(std::clamp(dx, -32768, 32767));
    message.movement_y = static_cast<int16_t>(std::clamp(dy, -32768, 32767));
    mouse_push(*queue, message);
    message.movement_x = 0;
    message.movement_y = 0;
    mouse_push(*queue, message);
}

}  // namespace basic_runtime

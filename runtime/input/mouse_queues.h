// mouse_queues.h — mouse-message queues: rings of 65,536 messages, each
// appended to by the window's mouse events and stepped through by the
// program.
//
// Queues are records of mouse_queues.mouse_queue_list, named by their handles. The
// default queue is made at start-up and is both the queue the reading
// functions use when none is given and, until the program opens another,
// the queue events go to (mouse_queues.current_mouse_queue). An opened queue becomes the
// current one and the child of the one before; passing a message hands it
// from a queue to its parent.
//
// Threads: the window thread (callbacks, raw motion) and the housekeeping
// thread (scripted input) append, and so does the program thread when it
// passes a message on; the program thread reads. A full queue drops its
// oldest unread message, so an append may move the read index and overwrite
// the message under it. Appends and every reading of a message or move of
// the read index therefore happen under mouse_queues.mouse_queue_lock, held for a few
// copies; the indices are atomics as well, so a look at them needs no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace basic_runtime {

struct object_list;

// Bits of mouse_message::buttons.
enum mouse_button_bits : uint32_t {
    mouse_left_bit = 1,
    mouse_middle_bit = 2,
    mouse_right_bit = 4,
    mouse_wheel_up_bit = 8,
    mouse_wheel_down_bit = 16,
};

struct mouse_message {
    int16_t x, y;  // window pixels
    uint32_t buttons;
    int16_t movement_x, movement_y;
};
static_assert(sizeof(mouse_message) == 12);

constexpr int32_t mouse_queue_last_index = 65535;

struct mouse_queue {
    mouse_message* messages;  // last_index + 1 messages, zero-filled when made
    int32_t last_index;
    std::atomic<int32_t> read_index;   // the current message
    std::atomic<int32_t> write_index;  // the newest message
    int32_t parent, child;             // handles, 0 = none
};

// The queues, the default and current ones, and the lock over appends and reads.
struct mouse_queues_state {
    object_list* mouse_queue_list = nullptr;
    int32_t default_mouse_queue = 0;
    std::atomic<int32_t> current_mouse_queue{0};
    std::mutex mouse_queue_lock;
};
extern mouse_queues_state mouse_queues;

// Start-up: the queue list and the default queue, which becomes current.
void init_mouse_queues();

// The queue of a handle, or null.
mouse_queue* mouse_queue_of(int32_t handle);

// With mouse_queues.mouse_queue_lock held: the newest message, and appending one (when the
// ring is full the oldest unread message is lost).
mouse_message newest_mouse_message(const mouse_queue& queue);
void mouse_push(mouse_queue& queue, const mouse_message& message);

}  // namespace basic_runtime

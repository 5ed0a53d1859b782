// mouse_queues.cpp — the mouse-message queues, the append rule, and the
// statements that open queues and pass messages between them.
#include "runtime/input/mouse_queues.h"

#include <cstdlib>
#include <new>

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/core/object_list.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

// The one shared state behind every queue handle; init_mouse_queues must run before any queue is
// opened or read.
mouse_queues_state mouse_queues;

namespace {

int32_t next_index(const mouse_queue& queue, int32_t index) {
    // Wraps past last_index to 0; with last_index 65535, index 65535 is followed by 0.
    return index == queue.last_index ? 0 : index + 1;
}

// A new queue whose parent is `parent`; 0 when its buffer cannot be had.
int32_t add_queue(int32_t parent) {
    // calloc zero-fills the ring, so a fresh queue's newest message is at (0, 0) with no buttons
    // and no movement.
    auto* messages = static_cast<mouse_message*>(
        std::calloc(static_cast<size_t>(mouse_queue_last_index) + 1, sizeof(mouse_message)));
    if (!messages) return 0;
    const int32_t handle = list_add(mouse_queues.mouse_queue_list);
    // Handle 0 means the list could not grow; the buffer is freed so nothing leaks.
    if (handle == 0) {
        std::free(messages);
        return 0;
    }
    // The record is built in the list's own storage; value-initialisation starts both indices at
    // 0, so a new queue reads as empty.
    auto* queue = new (list_get(mouse_queues.mouse_queue_list, handle)) mouse_queue{};
    queue->messages = messages;
    queue->last_index = mouse_queue_last_index;
    queue->parent = parent;
    return handle;
}

// The queue named for pass and close: error 258 for an invalid handle, 5 for
// the default queue.
mouse_queue* passable_queue(int32_t handle) {
    mouse_queue* queue = mouse_queue_of(handle);
    if (!queue) {
        raise_error(error_code::invalid_handle);
        return nullptr;
    }
    // The default queue has no parent and can be neither passed nor closed.
    if (handle == mouse_queues.default_mouse_queue) {
        raise_error(error_code::illegal_function_call);
        return nullptr;
    }
    return queue;
}

}  // namespace

void init_mouse_queues() {
    if (!mouse_queues.mouse_queue_list)
        mouse_queues.mouse_queue_list = new_list(sizeof(mouse_queue));
    mouse_queues.default_mouse_queue = add_queue(0);
    mouse_queues.current_mouse_queue.store(mouse_queues.default_mouse_queue,
                                           std::memory_order_release);
}

mouse_queue* mouse_queue_of(int32_t handle) {
    if (!mouse_queues.mouse_queue_list) return nullptr;
    return static_cast<mouse_queue*>(list_get(mouse_queues.mouse_queue_list, handle));
}

mouse_message newest_mouse_message(const mouse_queue& queue) {
    // write_index names the newest message written, not the next free slot.
    return queue.messages[queue.write_index.load(std::memory_order_relaxed)];
}

void mouse_push(mouse_queue& queue, const mouse_message& message) {
    const int32_t next = next_index(queue, queue.write_index.load(std::memory_order_relaxed));
    // A full ring: with read 5 and write 4, the next slot 5 is the read index, so reading moves to
    // 6 and slot 5 is overwritten.
    if (next == queue.read_index.load(std::memory_order_relaxed))
        queue.read_index.store(next_index(queue, next), std::memory_order_release);
    queue.messages[next] = message;
    // The message is stored before write_index is published with release, so a reader that
    // acquires write_index sees it.
    queue.write_index.store(next, std::memory_order_release);
}

int32_t mouse_queue_open() {
    if (error_pending()) return 0;
    // The new queue's parent is whichever queue was current before the open.
    const int32_t parent = mouse_queues.current_mouse_queue.load(std::memory_order_relaxed);
    const int32_t handle = add_queue(parent);
    if (handle == 0) {
        raise_error(error_code::out_of_memory);
        return 0;
    }
    // The previous queue records the new one as its child.
    if (mouse_queue* old = mouse_queue_of(parent)) old->child = handle;
    mouse_queues.current_mouse_queue.store(handle, std::memory_order_release);
    return handle;
}

void mouse_queue_pass(int32_t handle) {
    if (error_pending()) return;
    mouse_queue* queue = passable_queue(handle);
    if (!queue) return;
    std::lock_guard lock(mouse_queues.mouse_queue_lock);
    mouse_queue* parent = mouse_queue_of(queue->parent);
    // A queue whose parent handle no longer names a queue passes nothing.
    if (!parent) return;
    // The queue's current message is copied to the end of its parent; the queue's own read index
    // does not move.
    mouse_push(*parent, queue->messages[queue->read_index.load(std::memory_order_relaxed)]);
}

void mouse_queue_close(int32_t handle) {
    if (error_pending()) return;
    // The queue stays open: events keep going to the current queue.
    passable_queue(handle);
}

}  // namespace basic_runtime

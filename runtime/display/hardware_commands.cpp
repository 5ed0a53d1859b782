// hardware_commands.cpp — the HGC queue: appending on the program thread,
// collecting what the presenter has passed, and the command passes the
// presenter runs for each hardware layer of a render.
#include "runtime/api/errors.h"
#include "runtime/display/hardware_images.h"
#include "runtime/display/software_frame.h"

namespace basic_runtime {

namespace {

// Where the first pass of the current render stopped catching up: the first
// command of the frame being rendered (0 = none).
int32_t frame_start = 0;
bool first_pass_done = false;

// Appends without collecting (collection itself queues free-texture commands).
int32_t append_hgc(const hgc_record& command) {
    const int32_t index = list_add(hardware_images.hgc_list);
    if (index == 0) return 0;
    hgc_record* record = hgc_at(index);
    *record = command;
    record->order = frame_producer.frame_order.load(std::memory_order_relaxed);
    record->next = 0;
    record->executed = 0;
    if (hardware_images.hgc_queue.tail != 0) {
        if (hgc_record* tail = hgc_at(hardware_images.hgc_queue.tail)) tail->next = index;
    }
    hardware_images.hgc_queue.tail = index;
    if (hardware_images.hgc_queue.head == 0) hardware_images.hgc_queue.head = index;
    hardware_images.hgc_queued_count.fetch_add(1, std::memory_order_release);
    return index;
}

void record_executed(int32_t index, hgc_record& command) {
    hardware_images.hgc_queue.last_executed = index;
    if (hardware_images.hgc_queue.first_retained == 0)
        hardware_images.hgc_queue.first_retained = index;
    command.executed = 1;
}

bool aimed_at_image(const hgc_record& command) { return command.destination > 0; }

bool draws(const hgc_record& command) {
    return command.kind == hgc_put_image || command.kind == hgc_triangle_2d ||
           command.kind == hgc_triangle_3d;
}

}  // namespace

int32_t enqueue_hgc(const hgc_record& command) {
    collect_hgc();
    return append_hgc(command);
}

void collect_hgc() {
    if (hardware_images.hgc_queue.first_retained == 0 ||
        hardware_images.hgc_queue.last_executed == 0)
        return;
    const hgc_record* last = hgc_at(hardware_images.hgc_queue.last_executed);
    if (!last) return;
    const int64_t last_order = last->order;
    int32_t current = hardware_images.hgc_queue.first_retained;
    for (;;) {
        hgc_record* record = hgc_at(current);
        if (!record || record->next == 0) break;
        const hgc_record* successor = hgc_at(record->next);
        if (!successor || successor->order >= last_order) break;
        // The presenter has passed the free request and a later frame since:
        // now the texture may go, in a frame of its own.
        if (record->kind == hgc_free_request) {
            hgc_record free_texture{};
            free_texture.kind = hgc_free_texture;
            free_texture.source = record->source;
            append_hgc(free_texture);
            record = hgc_at(current);
        }
        const int32_t next = record->next;
        hardware_images.hgc_queue.first_retained = next;
        if (hardware_images.hgc_queue.head == current) hardware_images.hgc_queue.head = next;
        list_remove(hardware_images.hgc_list, current);
        current = next;
    }
}

void begin_command_passes() { first_pass_done = false; }
bool command_pass_done_this_render() { return first_pass_done; }

void command_pass(int64_t frame, int32_t target, bool first_pass, const hgc_executor& executor) {
    if (first_pass) {
        int32_t current = 0;
        if (hardware_images.hgc_queue.last_executed != 0) {
            if (const hgc_record* last = hgc_at(hardware_images.hgc_queue.last_executed))
                current = last->next;
            else
                alert_box("Rendering: Last HGC is NULL!");
        } else {
            current = hardware_images.hgc_queue.head;
        }
        // Catch up on older frames: image-targeted drawing and texture frees
        // still happen, in order; layer drawing of skipped frames does not.
        while (current != 0) {
            hgc_record* command = hgc_at(current);
            if (!command || command->order >= frame) break;
            if (command->kind == hgc_free_texture) {
                executor.free_texture(command->source);
            } else if (draws(*command) && aimed_at_image(*command)) {
                executor.draw(*command);
            } else if (command->kind == hgc_clear_depth && aimed_at_image(*command)) {
                executor.clear_depth(command->destination);
            }
            record_executed(current, *command);
            current = command->next;
        }
        frame_start = current;
    }

    int32_t current = frame_start;
    while (current != 0) {
        hgc_record* command = hgc_at(current);
        if (!command) {
            const hgc_record* retained = hgc_at(hardware_images.hgc_queue.first_retained);
            alert_box_number(static_cast<int32_t>(frame));
            alert_box_number(retained ? static_cast<int32_t>(retained->order) : 0);
            alert_box_number(current);
            alert_box("Renderer: Command does not exist.");
            break;
        }
        if (command->order != frame) break;
        const bool runs_here =
            (aimed_at_image(*command) && first_pass) || command->destination == target;
        if (command->kind == hgc_free_texture) {
            if (first_pass) executor.free_texture(command->source);
        } else if (draws(*command)) {
            if (runs_here) executor.draw(*command);
        } else if (command->kind == hgc_clear_depth) {
            if (runs_here) executor.clear_depth(command->destination);
        }
        record_executed(current, *command);
        current = command->next;
    }
    first_pass_done = true;
    executor.flush();
}

}  // namespace basic_runtime

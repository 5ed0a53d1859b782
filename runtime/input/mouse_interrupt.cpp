// mouse_interrupt.cpp — the PC mouse driver's interrupt 0x33 for machine-code
// calls: functions 0 (reset), 1 (show), 2 (hide) and 3 (position and
// buttons), working on the emulated registers.
#include <cmath>

#include "runtime/api/input.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"
#include "runtime/input/mouse_queues.h"
#include "runtime/input/mouse_reading.h"
#include "runtime/legacy/x86_registers.h"

namespace basic_runtime {

namespace {

constexpr int32_t mouse_driver_interrupt = 0x33;

// Function 3: buttons in BX, position in CX and DX, in the driver's
// coordinates (640 across on the 320-pixel modes, 8 per character cell on
// text pages), from the default queue's newest message.
void position_and_buttons() {
    mouse_queue* queue = mouse_queue_of(mouse_queues.default_mouse_queue);
    if (!queue) return;
    mouse_message newest{};
    {
        std::lock_guard lock(mouse_queues.mouse_queue_lock);
        newest = newest_mouse_message(*queue);
    }
    uint16_t buttons = 0;
    if (newest.buttons & mouse_left_bit) buttons |= 1;
    if (newest.buttons & mouse_right_bit) buttons |= 2;
    const float x = mouse_page_x(newest.x);
    const float y = mouse_page_y(newest.y);
    long cx = std::lrint(x);
    long dx = std::lrint(y);
    const image_record* page = image_table.display_image.load(std::memory_order_acquire);
    if (page && page->mode == 0) {
        cx = std::lrint((x - 0.5f) * 8.0f);
        dx = std::lrint((y - 0.5f) * 8.0f);
        if (cx > page->width * 8L - 1) cx = page->width * 8L - 1;
        if (dx > page->height * 8L - 1) dx = page->height * 8L - 1;
    } else if (page && (page->mode == 1 || page->mode == 7 || page->mode == 13)) {
        cx *= 2;
    }
    set_low_word(x86_registers.ebx, buttons);
    set_low_word(x86_registers.ecx, static_cast<uint16_t>(cx));
    set_low_word(x86_registers.edx, static_cast<uint16_t>(dx));
}

}  // namespace

void mouse_interrupt(int32_t number) {
    if (number != mouse_driver_interrupt) return;
    switch (low_word(x86_registers.eax)) {
        case 0:  // reset: a driver with two buttons is present
            set_low_word(x86_registers.eax, 0xFFFF);
            set_low_word(x86_registers.ebx, 2);
            break;
        case 1: mouse_show(nullptr, 0); break;
        case 2: mouse_hide(); break;
        case 3: position_and_buttons(); break;
        default: break;
    }
}

}  // namespace basic_runtime

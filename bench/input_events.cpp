// input_events.cpp — input events from their entry to the program's read,
// single thread, without a window:
//
//   key_to_inkey: a key press and release through key_press and key_release
//     (the key-trap stage passes it on: traps are armed on F1-F10 and user
//     keys 15-29 are defined, so every slot is compared), then INKEY$ takes
//     the character from the BIOS buffer.
//   trapped_key_to_handler: F1 pressed and released with its trap on (the
//     press fires, the release is swallowed), then the checkpoint runs the
//     handler.
//   soft_key_to_inkey: F2 as a soft key typing one character, read by INKEY$.
//   mouse_to_input: a pointer movement through mouse_motion (two messages in
//     the current queue and a state of the mouse device), then the program
//     steps through both messages with mouse_input and reads MOUSEX.
//
// Prints "name: value unit" lines, events per second of the thread's CPU time
// and the nanoseconds per event. Run by hand:
//   build/bin/bench/input_events [seconds per case, default 1]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_rate.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/event_slots.h"
#include "runtime/input/device_table.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/mouse_events.h"
#include "runtime/input/mouse_queues.h"
#include "runtime/input/soft_key_texts.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

// The runtime library expects a compiled program; this one has none.
void basic_runtime::main_routine() {}

namespace {

constexpr int32_t f1 = 0x3B00;
long handled = 0;

void count_handler(int32_t, int64_t) { ++handled; }

void report(const char* name, double events_per_second) {
    std::printf("%s: %.0f events/s\n", name, events_per_second);
    std::printf("%s_time: %.0f ns/event\n", name, 1e9 / events_per_second);
}

// Every slot with something to compare: traps on F1-F10 (not pressed here)
// and user keys 15-29 on scan codes that are never pressed.
void arm_slots() {
    set_event_handler_runner(count_handler);
    for (int32_t slot = 1; slot <= 10; ++slot) {
        arm_key_event(slot, slot, 0);
        switch_key_event(slot, 1);
    }
    for (int32_t slot = 15; slot <= 29; ++slot) {
        const char definition[2] = {4, static_cast<char>(100 + slot)};
        key_assign(slot, string_from_bytes(definition, 2));
        arm_key_event(slot, slot, 0);
        switch_key_event(slot, 1);
    }
}

void read_one_key() {
    rt_string* key = inkey_string();
    if (key->temporary) string_free(key);
}

void key_to_inkey(long i) {
    const int32_t code = 'a' + static_cast<int32_t>(i % 26);
    key_press(code);
    key_release(code);
    read_one_key();
}

void trapped_key_to_handler(long) {
    key_press(f1);
    key_release(f1);
    checkpoint(1, 0, nullptr);
}

void soft_key_to_inkey(long) {
    key_press(0x3C00);  // F2, typing "x"
    key_release(0x3C00);
    read_one_key();
}

float mouse_sum = 0;

void mouse_to_input(long i) {
    mouse_motion(static_cast<int32_t>(i % 640), static_cast<int32_t>(i % 480));
    mouse_input(0, 0);
    mouse_input(0, 0);
    mouse_sum += mouse_x(0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    init_string_storage();
    std::memset(low_memory, 0, low_memory_size);
    init_low_string_area();
    reset_keyboard();
    init_key_event_codes();
    arm_slots();

    report("key_to_inkey", cpu_rate(key_to_inkey, seconds));
    report("trapped_key_to_handler", cpu_rate(trapped_key_to_handler, seconds));
    if (handled == 0) std::printf("trapped_key_to_handler: the handler never ran\n");

    switch_key_event(2, 2);  // F2's trap off: its soft key types
    key_assign(2, string_from_text("x"));
    report("soft_key_to_inkey", cpu_rate(soft_key_to_inkey, seconds));

    init_mouse_queues();
    init_input_devices();
    report("mouse_to_input", cpu_rate(mouse_to_input, seconds));
    return 0;
}

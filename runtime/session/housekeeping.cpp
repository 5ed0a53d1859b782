// housekeeping.cpp — the runtime's metronome on its own thread: BIOS tick
// counter, retrace flags, the watch for stop and close requests, and the
// orderly shutdown in which the process ends.
#include "runtime/session/housekeeping.h"
#include "runtime/api/program.h"
#include "runtime/api/timing.h"

#include <atomic>

#include "runtime/display/software_frame.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/input/keyboard.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/platform/key_state.h"
#include "runtime/platform/process.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

uint32_t bios_ticks_at(int64_t now_ms) {
    const auto since_midnight = static_cast<uint32_t>(now_ms - process_clock.start_ms +
                                                      process_clock.midnight_ms_at_start) %
                                86400000u;
    return static_cast<uint32_t>(static_cast<double>(since_midnight) * 0.0182);
}

void update_bios_tick_counter() {
    const uint32_t ticks = bios_ticks_at(clock_ms());
    // The BIOS counter is read by the program as bytes; they are stored whole.
    std::atomic_ref<uint8_t>(low_memory[bios_tick_counter])
        .store(static_cast<uint8_t>(ticks), std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(low_memory[bios_tick_counter + 1])
        .store(static_cast<uint8_t>(ticks >> 8), std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(low_memory[bios_tick_counter + 2])
        .store(static_cast<uint8_t>(ticks >> 16), std::memory_order_relaxed);
}

void housekeeping_frame_slot() {
    // Acquire: when the program thread switched auto display back on, its own
    // productions happened before this one.
    if (housekeeping_flags.auto_display.load(std::memory_order_acquire) != auto_display_state::off)
        produce_frame();
    housekeeping_flags.frame_tick_count.fetch_add(1, std::memory_order_relaxed);
}

namespace {
bool close_ends_program() {
    return lifecycle.close_request.load(std::memory_order_relaxed) != 0 &&
           lifecycle.exit_polled.load(std::memory_order_relaxed) == 0;
}
}  // namespace

namespace {
// File output a program printed reaches the file within this time, even
// while the program waits for something else.
constexpr int64_t output_flush_delay_ms = 100;

void ask_for_output_flush() {
    const int64_t since = file_output_waiting_since.load(std::memory_order_relaxed);
    if (since == 0 || clock_ms() - since < output_flush_delay_ms) return;
    checkpoint_control.output_flush_due.store(1, std::memory_order_relaxed);
    event_flag.store(1, std::memory_order_relaxed);
}
}  // namespace

namespace {

bool stop_asked() { return lifecycle.stop_requested.load(std::memory_order_relaxed) != 0; }

// While a waiting command runs: the screen is shown once as it starts, then
// the loop idles. A stop still ends the program as it does between commands:
// the orderly stop ends the command (see start_command).
cycle_end command_cycle(shell_wait shell_seen) {
    if (stop_asked()) return cycle_end::stop;
    if (shell_seen == shell_wait::screen_shown) {
        sleep_ms(64);
        return cycle_end::next;
    }
    // The command may have ended since the read; its none then stays, and
    // the next cycle is a normal one.
    shell_wait starting = shell_wait::starting;
    if (housekeeping_flags.shell_running.compare_exchange_strong(starting, shell_wait::screen_shown,
                                                                 std::memory_order_relaxed)) {
        housekeeping_frame_slot();
        housekeeping_flags.in_retrace.store(0, std::memory_order_relaxed);
    }
    return cycle_end::next;
}

}  // namespace

cycle_end housekeeping_cycle(housekeeping_state& state, shell_wait shell_seen) {
    take_signal_requests();
    if (close_ends_program()) return cycle_end::stop;
    update_bios_tick_counter();
    if (shell_seen != shell_wait::none) return command_cycle(shell_seen);

    // One sleep a cycle; the retrace is on from its end until the cycle's
    // work is done, and latched for readers that come later.
    sleep_ms(16);
    ask_for_output_flush();
    housekeeping_flags.retrace_latched.store(1, std::memory_order_relaxed);
    housekeeping_flags.in_retrace.store(1, std::memory_order_relaxed);

    if (stop_asked()) return cycle_end::stop;
    state.phase = !state.phase;
    if (printer.printer_active.load() == 0) printer_flush_check();
    if (state.phase) housekeeping_frame_slot();
    housekeeping_flags.in_retrace.store(0, std::memory_order_relaxed);
    if (!state.phase) watch_lock_keys(read_lock_toggles());
    return cycle_end::next;
}

cycle_end housekeeping_cycle(housekeeping_state& state) {
    return housekeeping_cycle(state,
                              housekeeping_flags.shell_running.load(std::memory_order_relaxed));
}

void housekeeping_loop() {
    housekeeping_state state;
    while (housekeeping_cycle(state) == cycle_end::next) {}
    shutdown_runtime();
}

void shutdown_runtime() {
    lifecycle.stopping.store(1, std::memory_order_release);
    event_flag.store(1, std::memory_order_relaxed);
    while (lifecycle.thread_end_bits.load(std::memory_order_acquire) != all_threads_ended)
        sleep_ms(16);
    printer_shutdown_flush();
    close_all_files_at_exit();
    end_process(lifecycle.shutdown_status.load(std::memory_order_relaxed));
}

}  // namespace basic_runtime

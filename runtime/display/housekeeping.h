// housekeeping.h — the housekeeping loop and the stop and close state it watches.
#pragma once

#include <atomic>
#include <cstdint>

// Requests to end the program and the orderly stop.
extern std::atomic<uint8_t> stop_requested;   // any stop: END, fatal answers, break key
extern std::atomic<uint8_t> stopping;         // set by the loop: threads must finish
extern std::atomic<int32_t> thread_end_bits;  // bit 0 program thread parked, bit 1 timer thread ended
extern std::atomic<int32_t> close_request;    // bit 0 close button, bit 1 break key while polled
extern std::atomic<int32_t> exit_polled;      // the program polls close requests itself

// The break key (Ctrl+Break, or Ctrl+C at the terminal): a close request
// (bit 1) while the program polls for exit, else a stop.
void request_break();

// Stop signals from outside, as the window would bring them: SIGINT is the
// break key; SIGTERM and SIGHUP are the close button, which ends the program
// unless it polls for exit. The loop takes them every cycle.
void take_signal_requests();

// Display and retrace state the loop keeps.
// 1 frames are produced by the loop; -1 one more frame, then 0 (off: the
// program thread produces frames itself through the display statement).
extern std::atomic<int32_t> auto_display;
// Frame-production slots passed, produced or not; bit 3 gives the text blink
// and cursor phases.
extern std::atomic<int32_t> frame_tick_count;
extern std::atomic<int32_t> shell_running;    // 0 idle, 1 command starting, -1 frame shown
extern std::atomic<int32_t> retrace_latched;
extern std::atomic<int32_t> in_retrace;

// The emulated BIOS tick count for a clock reading (ms since process start).
uint32_t bios_ticks_at(int64_t now_ms);
void update_bios_tick_counter();

// The loop's frame slot: a frame while auto display is on, and one tick in
// any case.
void housekeeping_frame_slot();

// Thread entry; never returns: the process ends inside it.
[[noreturn]] void housekeeping_loop();

// The orderly stop: stops the threads, flushes and closes, and exits with
// shutdown_status.
[[noreturn]] void shutdown_runtime();

// Exit status of the orderly stop: 0 unless something outside the program
// ended it (the first such reason is kept).
extern std::atomic<int32_t> shutdown_status;

// Ends the program through the orderly stop with the status, from whichever
// thread finds it must; never returns. The housekeeping thread stops the
// runtime itself, the program thread parks, and any other thread waits for
// the process to end around it. Before the worker threads run there is
// nothing to stop, and the process ends at once.
[[noreturn]] void stop_in_order(int32_t status);

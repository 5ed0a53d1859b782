// startup.cpp — runtime_start: brings every piece of runtime state into its
// initial form in a fixed order, starts the program, timer and housekeeping
// threads, and turns the first thread into the window thread.
#include "runtime/session/startup.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/core/strings/string_store.h"
#include "runtime/display/hardware_images.h"
#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/errors.h"
#include "runtime/frame/event_slots.h"
#include "runtime/frame/exit_status.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/process_context.h"
#include "runtime/frame/threads.h"
#include "runtime/frame/timer_events.h"
#include "runtime/frame/variable_arena.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/input/device_table.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/mouse_queues.h"
#include "runtime/io/file_statements.h"
#include "runtime/io/file_system_statements.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/legacy/machine_code_call.h"
#include "runtime/legacy/x86_registers.h"
#include "runtime/platform/display_connection.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/key_state.h"
#include "runtime/platform/path_names.h"
#include "runtime/platform/process.h"
#include "runtime/platform/window_events.h"
#include "runtime/session/housekeeping.h"

namespace basic_runtime {

namespace {

rt_string* permanent_string(const std::string& text) {
    return string_assign(string_new(0, 0),
                         string_from_bytes(text.data(), static_cast<int32_t>(text.size())));
}

void program_thread() {
    main_routine();
    // A routine that returns has ended the program.
    lifecycle.stop_requested.store(1, std::memory_order_relaxed);
    park_program_thread();
}

// The path the process was started by, for messages.
std::string started_as = "program";

// The X server went away: said once, then the program stops in order on
// whichever threads notice.
[[noreturn]] void display_lost() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        const std::string message = lost_display_message(started_as, display_name());
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }
    stop_in_order(exit_status::display_lost);
}

void start_thread(void (*entry)(), const char* name, runtime_thread which) {
    // Default stack size, no argument; Linux threads already run at normal priority.
    std::thread([entry, name, which] {
        name_current_thread(name);
        set_current_thread(which);
        entry();
    }).detach();
}

}  // namespace

rt_string* join_arguments(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    return permanent_string(joined);
}

std::string missing_display_message(const std::string& program_path, const std::string& display) {
    const std::string name(base_name(program_path));
    const std::string what = display.empty() ? "no X display to open (DISPLAY is not set)"
                                             : "cannot open the X display \"" + display + "\"";
    return name + ": " + what +
           "; the program shows a window and needs one. To run it without a screen, start it "
           "under Xvfb: xvfb-run -a " +
           program_path;
}

std::string lost_display_message(const std::string& program_path, const std::string& display) {
    return std::string(base_name(program_path)) + ": lost the connection to the X display \"" +
           display + "\"; the program was stopped.";
}

std::string directory_of_executable(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// The display pipeline's own state and the translation's window options: the
// presenter with its cache of OpenGL state (nothing set yet), three free frame
// slots, the hardware image and command lists, the mouse-message queues with
// the default queue, and a hidden start. Nothing
// here depends on anything else, and everything after it may draw.
void init_display_state() {
    reset_presenter();
    init_software_frames();
    if (process_context.resizable_option) presenter.window_follows_frame.store(0);
    if (process_context.resize_mode_option)
        presenter.resize_mode.store(process_context.resize_mode_option);
    init_hardware_lists();
    init_mouse_queues();
    // Not built yet: network connections, and so their lists.
    if (process_context.start_hidden_option) main_window.screen_hidden.store(1);
    // Not built yet: the text console's ownership (whether this process
    // alone is attached to it).
}

// The tables the program's statements index: the ON KEY key codes, timer
// slot 0, the program's environment (ENVIRON and ENVIRON$, copied from the
// process environment while no other thread reads it), the built-in fonts'
// metrics and the image table with its two reserved slots. Images and text
// below need the last two.
void init_tables() {
    init_key_event_codes();
    init_timer_slots();
    take_process_environment();
    init_font_metrics();
    init_image_table();
}

// The program's memory: the machine-code emulation's registers (all 0), the
// keyboard data port's first answer, variable storage, the emulated low
// memory, and the low string area inside its default data segment with the
// two permanent strings (the shared empty string and a space) that every
// later string operation may hand out. The file statements then hook PRINT's
// TAB and the string engine's FIELD calls.
void init_memory() {
    clear_x86_registers();
    // INT n of machine-code calls reaches the mouse driver (input sits above
    // the interpreter, so the interpreter calls it through this).
    set_software_interrupt_service(mouse_interrupt);
    init_keyboard_port();
    init_variable_arena();
    clear_low_memory();
    init_low_string_area();
    init_file_statements();
}

// What the process was started with: the directory it was started in, then
// the executable's own directory made current, and the command string and
// arguments. These are strings, so the string areas must exist.
void init_process_context(int argc, char** argv) {
    process_context.startup_directory = permanent_string(current_directory());
    change_directory(directory_of_executable(executable_path()));
    process_context.program_directory = permanent_string(current_directory());
    // Not built yet: the machine-code call interpreter, and so its message
    // template.
    process_context.command_line = join_arguments(argc, argv);
    process_context.argument_count = argc;
    process_context.argument_vector = argv;
}

// The clock and the keyboard as they are at start: the time base of TIMER
// and the BIOS ticks, then the lock and modifier keys already on or held
// (their states and presses, the status bytes, and no key hits for them),
// and an empty emulated BIOS keyboard buffer, which the presses must not
// fill.
void init_time_and_keys() {
    init_time_base();
    keyboard_startup(read_lock_key_state());
    low_memory_put_word(bios_keyboard_head, 0x001E);
    low_memory_put_word(bios_keyboard_tail, 0x001E);
}

// Palettes, then the screen: the default VGA and EGA palettes and the mode
// 10 colour table, SCREEN 0 (which takes its colours from them) as the
// start-up screen, and the two built-in 32-bit images. The built-in glyphs
// never change, so text is drawn straight from their constant tables.
void init_images_and_text() {
    init_palettes();
    init_mode10_colour_pairs();
    init_screen();
    // Not built yet: the text console's own image.
    create_builtin_images();
}

}  // namespace

void init_runtime_state(int argc, char** argv) {
    init_display_state();
    init_tables();
    init_memory();
    init_process_context(argc, argv);
    init_time_and_keys();
    init_images_and_text();
    init_input_devices();
}

int runtime_start(int argc, char** argv) {
    prepare_x11_threads();
    if (argc > 0) started_as = argv[0];
    set_display_lost_handler(display_lost);
    // The stop and the last frame before a fatal box belong to the display
    // pipeline; the program frame calls them through these.
    set_orderly_stop(shutdown_runtime);
    set_fatal_box_preparation(show_last_frame_before_fatal_box);
    // Without a display the window cannot be made: say so before any other
    // thread runs, so the process can end at once.
    if (!connect_to_display()) {
        const std::string message = missing_display_message(started_as, display_name());
        std::fprintf(stderr, "%s\n", message.c_str());
        end_process(exit_status::no_display);
    }
    init_runtime_state(argc, argv);

    // Ctrl+C, kill and a closed terminal end the program as the window would.
    catch_stop_signals();
    // A pipe whose reader left, or a file-size limit, is an error at the
    // statement that wrote, not the end of the process.
    ignore_write_signals();
    // A window that opens at once has its library loaded before the program
    // starts drawing, which would otherwise take the processor it needs.
    if (!main_window.screen_hidden.load(std::memory_order_relaxed)) init_window_library(argc, argv);

    // The worker threads. The display handshake is on before the program
    // thread starts: a screen change that found it off could otherwise still
    // be under way when the housekeeping thread makes its first frame.
    display_handshake.pipeline_started.store(1, std::memory_order_release);
    worker_threads_started.store(1, std::memory_order_release);
    start_thread(program_thread, "program", runtime_thread::program);
    start_thread(timer_thread, "timer", runtime_thread::timer);
    start_thread(housekeeping_loop, "housekeeping", runtime_thread::housekeeping);

    // This thread becomes the window thread: the window and its event loop.
    run_window_thread(argc, argv);
}

}  // namespace basic_runtime

// startup.cpp — runtime_start: brings every piece of runtime state into its
// initial form in a fixed order, starts the program, timer and housekeeping
// threads, and turns the first thread into the window thread.
#include "runtime/session/startup.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/core/clock.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/core/timer_events.h"
#include "runtime/display/display_lock.h"
#include "runtime/display/hardware_images.h"
#include "runtime/display/housekeeping.h"
#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/frame/errors.h"
#include "runtime/frame/event_slots.h"
#include "runtime/frame/exit_status.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/frame/variable_arena.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/input/device_table.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/window.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/platform/process.h"
#include "runtime/platform/x11_display.h"
#include "runtime/platform/x11_key_state.h"
#include "runtime/platform/x11_window_events.h"
#include "runtime/text/font_metrics.h"

int32_t console_option = 0;
int32_t start_hidden_option = 0;
int32_t resizable_option = 0;
int32_t resize_mode_option = 0;

rt_string* command_line = nullptr;
int argument_count = 0;
char** argument_vector = nullptr;
rt_string* startup_directory = nullptr;
rt_string* program_directory = nullptr;

namespace {

rt_string* permanent_string(const std::string& text) {
    return string_assign(string_new(0, 0),
                         string_from_bytes(text.data(), static_cast<int32_t>(text.size())));
}

void program_thread() {
    main_routine();
    // A routine that returns has ended the program.
    stop_requested.store(1, std::memory_order_relaxed);
    park_program_thread();
}

// The program's name in messages: its path without the directories.
std::string program_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

std::string missing_display_message(const std::string& program_path,
                                    const std::string& display) {
    const std::string name = program_name(program_path);
    const std::string what = display.empty()
                                 ? "no X display to open (DISPLAY is not set)"
                                 : "cannot open the X display \"" + display + "\"";
    return name + ": " + what +
           "; the program shows a window and needs one. To run it without a screen, start it "
           "under Xvfb: xvfb-run -a " +
           program_path;
}

std::string lost_display_message(const std::string& program_path, const std::string& display) {
    return program_name(program_path) + ": lost the connection to the X display \"" + display +
           "\"; the program was stopped.";
}

std::string directory_of_executable(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    return slash == 0 ? "/" : path.substr(0, slash);
}

void init_runtime_state(int argc, char** argv) {
    // 1. The presenter's state and its OpenGL state cache.
    reset_presenter();
    // 2. The three display-frame slots are free.
    init_software_frames();
    // 3. The resize options of the translation.
    if (resizable_option) window_follows_frame.store(0);
    if (resize_mode_option) resize_mode.store(resize_mode_option);
    // 4. The hardware image and command lists.
    init_hardware_lists();
    // 4-5. Still to come: the mouse-queue and network lists, and the default
    //      mouse queue of their owners.
    // 6. Hidden start.
    if (start_hidden_option) screen_hidden.store(1);
    // 7. Still to come: console ownership (text console).
    // 8. The ON KEY table's key codes.
    init_key_event_codes();
    // 9. Timer slot 0.
    init_timer_slots();
    // 10. Still to come: environment count.
    // 11. Metrics of the built-in fonts.
    init_font_metrics();
    // 12. An empty image table with slots 0 and 1 reserved.
    init_image_table();
    // 13-14. Still to come: machine-code registers and file-output spaces.
    // 14. The keyboard data port answers 0x81 until a key arrives.
    init_keyboard_port();
    // 15. Variable storage.
    init_variable_arena();
    // 16. Emulated low memory.
    std::memset(low_memory, 0, low_memory_size);
    // 17-18. The low string area inside the default data segment, and its two
    //        permanent strings (the shared empty string and a space).
    init_low_string_area();
    // 19-21. Directories: the one we were started in, then the executable's.
    startup_directory = permanent_string(current_directory());
    const std::string own_directory = directory_of_executable(executable_path());
    change_directory(own_directory);
    program_directory = permanent_string(current_directory());
    // 22. Still to come: the machine-code emulation's message template.
    // 23-24. The command string and the arguments.
    command_line = join_arguments(argc, argv);
    argument_count = argc;
    argument_vector = argv;
    // 25. Time base.
    init_time_base();
    // 26-27. Lock and modifier keys already on or held: their states and
    //        presses, the refreshed status bytes, and no key hits for them.
    keyboard_startup(read_lock_key_state());
    // 28. The emulated BIOS keyboard buffer is empty.
    low_memory_put_word(bios_keyboard_head, 0x001E);
    low_memory_put_word(bios_keyboard_tail, 0x001E);
    // 29. The default VGA and EGA palettes.
    init_palettes();
    // 30. The mode 10 / monochrome colour table of the frame producer.
    init_mode10_colour_pairs();
    // 31. The built-in fonts' glyphs: nothing ever changes them, so text is
    // drawn straight from their constant tables (glyph_tables) without a copy.
    // 32. SCREEN 0; the text screen counts as the start-up screen.
    init_screen();
    // 33. Still to come: the console image (text console).
    // 34. The two built-in 32-bit images.
    create_builtin_images();
    // 35. Input devices: the keyboard and the mouse.
    device_table[1] = input_device{};
    device_table[1].in_use = 1;
    device_table[1].type = device_type_keyboard;
    device_table[1].description = "[KEYBOARD][BUTTON]";
    device_table[1].buttons = 512;
    device_table[1].name = "Keyboard";
    device_table[2] = input_device{};
    device_table[2].in_use = 1;
    device_table[2].type = device_type_mouse;
    device_table[2].description = "[MOUSE][BUTTON][AXIS][WHEEL]";
    device_table[2].buttons = 3;
    device_table[2].axes = 2;
    device_table[2].wheels = 3;
    device_table[2].name = "Mouse";
    // Still to come: each device completed by the device set-up (mouse and devices).
    device_count = 2;
    controller_device_count = count_controller_devices();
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

    // 36-39. Worker threads.
    // 38. The display-handshake flag, set before the program thread starts:
    //     a screen change that found it clear could otherwise still be under
    //     way when the housekeeping thread makes its first frame.
    display_pipeline_started.store(1, std::memory_order_release);
    worker_threads_started.store(1, std::memory_order_release);
    start_thread(program_thread, "program", runtime_thread::program);
    start_thread(timer_thread, "timer", runtime_thread::timer);
    start_thread(housekeeping_loop, "housekeeping", runtime_thread::housekeeping);

    // 40-49. The window and its event loop.
    run_window_thread(argc, argv);
}

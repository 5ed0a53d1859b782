// shell_statements.cpp — the SHELL statement and function in their visible,
// hidden and don't-wait forms, and running another program in place of
// this one.
//
// A command starts directly when it names a program (the whole text, or its
// first word with the rest as arguments), opens with the desktop's opener
// when it names a document, and otherwise goes whole to /bin/sh -c. While a
// waiting form waits, shell_running is set and the housekeeping loop idles
// on the screen as it was.
#include <string>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/api/system.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/frame/edition.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/process_context.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/shell_commands.h"
#include "runtime/platform/launch.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

namespace {

using strings_internal::free_if_temporary;

// The exit code of a command that could not be started in any way.
constexpr int32_t not_started = 1;

struct shell_mode {
    bool hidden;
    bool wait;
};

// The argument's text; a temporary is freed. No argument reads as empty.
std::string take_text(rt_string* s) {
    if (s == nullptr) return {};
    std::string text = text_of_string(s);
    free_if_temporary(s);
    return text;
}

// Whether the operation may go on; in the hosted edition nothing is started
// and the program ends with a critical error.
bool may_start_programs() {
    if constexpr (hosted_edition) {
        raise_error(error_code::unavailable_in_hosted_edition);
        return false;
    }
    return true;
}

bool stop_under_way() { return lifecycle.stopping.load(std::memory_order_acquire) != 0; }

// Starts argv; a waiting start holds shell_running while it waits. A stop of
// the runtime during the wait ends the command (SIGTERM) and parks the
// program thread, as every wait of the program does.
launch_result start_command(const std::vector<std::string>& argv, const shell_mode& mode) {
    if (!mode.wait) return {start_detached(argv, mode.hidden), 0};
    housekeeping_flags.shell_running.store(shell_wait::starting, std::memory_order_relaxed);
    const launch_result result = run_waiting({argv, mode.hidden, stop_under_way});
    housekeeping_flags.shell_running.store(shell_wait::none, std::memory_order_relaxed);
    if (stop_under_way()) park_program_thread();
    return result;
}

// The launch strategy for a non-empty command; answers the exit code (0 for
// a command that was not waited for, or a document that was opened).
int32_t run_command(const std::string& command, const shell_mode& mode) {
    if (!interpreter_only(command)) {
        if (names_executable(command)) {
            const launch_result result = start_command({command}, mode);
            if (result.started) return result.exit_code;
        } else if (names_document(command) && open_document(command, mode.hidden)) {
            return 0;
        }
    }

    const command_split split = split_first_word(command);
    if (split.first.empty()) return mode.hidden ? 1 : 0;

    const std::vector<std::string> first_words = split_command_words(split.first);
    const std::string program = first_words.empty() ? std::string() : first_words.front();
    if (!split.rest.empty() && !interpreter_only(program) && !has_shell_syntax(command) &&
        names_executable(program)) {
        std::vector<std::string> argv{program};
        for (std::string& word : split_command_words(split.rest)) argv.push_back(std::move(word));
        const launch_result result = start_command(argv, mode);
        if (result.started) return result.exit_code;
    }

    const launch_result result = start_command(interpreter_argv(command), mode);
    return result.started ? result.exit_code : not_started;
}

// The interactive session of an empty visible command: the user's shell in
// our terminal, else in a terminal emulator of its own.
int32_t run_interactive(const shell_mode& mode) {
    const std::vector<std::string> shell{interactive_shell()};
    const std::vector<std::string> argv =
        mode.wait && terminal_attached() ? shell : terminal_argv(shell);
    if (argv.empty()) return not_started;
    const launch_result result = start_command(argv, mode);
    return result.started ? result.exit_code : not_started;
}

void wait_for_fullscreen_mode(int32_t mode) {
    while (presenter.fullscreen_mode.load(std::memory_order_relaxed) != mode) {
        if (stop_under_way()) park_program_thread();
        sleep_ms(16);
    }
}

void request_fullscreen_mode(int32_t mode) {
    presenter.fullscreen_request.store(mode, std::memory_order_relaxed);
    frame_producer.force_refresh.store(1, std::memory_order_relaxed);
    wait_for_fullscreen_mode(mode);
}

// The visible waiting forms: out of full screen while the command runs; in
// the text console when the program has one showing.
int32_t run_visible_waiting(const std::string& command) {
    const int32_t previous_fullscreen = presenter.fullscreen_mode.load(std::memory_order_relaxed);
    if (previous_fullscreen != 0) request_fullscreen_mode(0);

    const shell_mode mode{false, true};
    int32_t code = 0;
    if (process_context.console_option != 0 &&
        main_window.console_visible.load(std::memory_order_relaxed) != 0) {
        const launch_result result =
            start_command(command.empty() ? std::vector<std::string>{interactive_shell()}
                                          : interpreter_argv(command),
                          mode);
        code = result.started ? result.exit_code : not_started;
    } else {
        code = command.empty() ? run_interactive(mode) : run_command(command, mode);
    }

    if (previous_fullscreen != 0) request_fullscreen_mode(previous_fullscreen);
    return code;
}

// The hidden forms and the hidden don't-wait form refuse an empty command.
int32_t run_hidden(const std::string& command, bool wait) {
    if (command.empty()) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    return run_command(command, {true, wait});
}

// Every form starts the same way: nothing while an error is pending, the
// argument taken (and freed), the hosted edition's refusal, and the file
// output written out so the command sees it.
bool begin(rt_string* command, std::string& text) {
    if (error_pending()) {
        if (command) free_if_temporary(command);
        return false;
    }
    text = take_text(command);
    if (!may_start_programs()) return false;
    flush_all_file_output();
    return true;
}

std::string given_text(const std::string& text, bool given) { return given ? text : std::string(); }

}  // namespace

void shell_statement(rt_string* command, int32_t given) {
    std::string text;
    if (!begin(command, text)) return;
    run_visible_waiting(given_text(text, given != 0));
}

int32_t shell_function(rt_string* command, int32_t given) {
    std::string text;
    if (!begin(command, text)) return 0;
    return run_visible_waiting(given_text(text, given != 0));
}

void shell_hidden(rt_string* command, int32_t flags) {
    std::string text;
    if (!begin(command, text)) return;
    run_hidden(given_text(text, (flags & shell_command_given) != 0),
               (flags & shell_other_option) == 0);
}

int32_t shell_hidden_function(rt_string* command) {
    std::string text;
    if (!begin(command, text)) return 0;
    return run_hidden(text, true);
}

void shell_no_wait(rt_string* command, int32_t flags) {
    std::string text;
    if (!begin(command, text)) return;
    text = given_text(text, (flags & shell_command_given) != 0);
    if ((flags & shell_other_option) != 0) {
        run_hidden(text, false);
    } else if (text.empty()) {
        run_interactive({false, false});
    } else {
        run_command(text, {false, false});
    }
}

void shell_hidden_no_wait(rt_string* command, int32_t flags) {
    std::string text;
    if (!begin(command, text)) return;
    run_hidden(given_text(text, (flags & shell_command_given) != 0), false);
}

void run_program(rt_string* program_command) {
    std::string text;
    if (!begin(program_command, text)) return;
    // A program by its whole text, else its first word with the rest as
    // arguments; never through the shell.
    std::vector<std::string> argv;
    if (names_executable(text)) {
        argv = {text};
    } else {
        argv = split_command_words(text);
        if (!argv.empty() && !names_executable(argv.front())) argv.clear();
    }
    if (argv.empty() || !start_detached(argv, false)) {
        raise_error(error_code::file_not_found);
        return;
    }
    lifecycle.stop_requested.store(1, std::memory_order_relaxed);
    park_program_thread();
}

}  // namespace basic_runtime

// chain_start.cpp — CHAIN: the running program writes its screen into a
// state file, starts the other program with the marker and the file's name
// after its arguments, and ends in order while that program runs.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/api/timing.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/edition.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/io/file_statements.h"
#include "runtime/platform/file_system.h"
#include "runtime/platform/launch.h"
#include "runtime/platform/path_names.h"
#include "runtime/platform/process.h"
#include "runtime/session/chain.h"
#include "runtime/session/chain_files.h"
#include "runtime/session/chain_state.h"

namespace basic_runtime {

namespace {

// The program a CHAIN target names: its executable (Linux programs carry no
// ".exe"), the arguments after it, and the directory both lie in.
struct chain_target {
    std::string directory;  // with its trailing '/'
    bool directory_named = false;
    std::string executable;
    std::string arguments;
};

bool has_extension_at(const std::string& text, size_t at, const char* letters) {
    for (size_t i = 0; i < 3; ++i) {
        const char c = text[at + 1 + i];
        if ((c & ~0x20) != letters[i]) return false;
    }
    return true;
}

// The current directory, ending in '/'.
std::string here() {
    std::string directory = current_directory();
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

chain_target parse_target(const std::string& text) {
    chain_target target;
    std::string name;
    size_t extension = std::string::npos;
    for (size_t i = 0; i + 3 < text.size(); ++i)
        if (text[i] == '.' &&
            (has_extension_at(text, i, "BAS") || has_extension_at(text, i, "EXE"))) {
            extension = i;
            break;
        }
    if (extension != std::string::npos) {
        // "prog.bas" and "prog.exe" both name the program "prog"; what
        // follows the extension is not passed on.
        name = text.substr(0, extension);
    } else {
        const size_t space = text.find(' ', 1);
        name = text.substr(0, space);
        if (space != std::string::npos) target.arguments = text.substr(space + 1);
    }
    // The directory is made absolute: the chained program changes to its own
    // directory as it starts, where a relative one would no longer lead.
    target.directory = directory_part(name);
    target.executable = base_name(name);
    if (!target.directory.empty()) {
        if (target.directory.front() != '/') target.directory.insert(0, here());
        target.directory_named = true;
    } else {
        target.directory = here();
    }
    return target;
}

// The first state file number to try: the thousandths of TIMER, 100 at least.
int32_t first_state_file_number() {
    const double t = timer_function(0.001, 1);
    const auto k = static_cast<int32_t>(std::nearbyint((t - std::floor(t)) * 999));
    return std::clamp(k, 100, 999);
}

bool start_chained(const std::string& program, const chain_target& target,
                   const std::string& file) {
    if (!names_executable(program)) return false;
    std::vector<std::string> argv{program};
    for (std::string& word : split_command_words(target.arguments)) argv.push_back(std::move(word));
    argv.push_back(std::string(chain_marker) + file);
    // What the program wrote is on disk before the other one looks.
    flush_all_file_output();
    return start_detached(argv, false);
}

void chain_to(const std::string& text) {
    if (text.empty()) return raise_error(error_code::file_not_found);
    const chain_target target = parse_target(text);
    std::string own = executable_path();
    own = std::string(directory_part(own));

    std::string directory = target.directory;
    if (directory.size() > 1) directory.pop_back();  // without its trailing '/'
    std::string state_at =
        create_state_file("", first_state_file_number(), save_chain_state(directory));
    if (state_at.empty()) return raise_error(error_code::file_not_found);
    // Moves the file into a directory (ending in '/') unless it lies there.
    const auto moved_to = [&](const std::string& to) {
        const std::string_view state_directory = directory_part(state_at);
        const std::string lies_in = state_directory.empty() ? here() : std::string(state_directory);
        if (lies_in == to) return;
        const std::string moved = move_state_file(state_at, to);
        if (!moved.empty()) state_at = moved;
    };
    const auto file_name = [&] { return std::string(base_name(state_at)); };
    if (target.directory_named) moved_to(target.directory);

    // The program in the target's directory first, then beside this program,
    // with the state file moved there too.
    if (start_chained(target.directory + target.executable, target, file_name())) {
        lifecycle.stop_requested.store(1, std::memory_order_relaxed);
        park_program_thread();
    }
    moved_to(own);
    if (start_chained(own + target.executable, target, file_name())) {
        lifecycle.stop_requested.store(1, std::memory_order_relaxed);
        park_program_thread();
    }
    delete_file(state_at);
    raise_error(error_code::file_not_found);
}

}  // namespace

void chain_statement(rt_string* target) {
    if (!error_pending()) {
        if constexpr (hosted_edition) {
            raise_error(error_code::unavailable_in_hosted_edition);
        } else {
            chain_to(text_of_string(target));
        }
    }
    free_if_temporary(target);
}

}  // namespace basic_runtime

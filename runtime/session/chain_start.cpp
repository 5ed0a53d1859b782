// chain_start.cpp — CHAIN: the running program writes its screen into a
// state file, starts the other program with the marker and the file's name
// after its arguments, and ends in order while that program runs.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/core/strings/string_store.h"
#include "runtime/frame/edition.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"
#include "runtime/platform/launch.h"
#include "runtime/platform/process.h"
#include "runtime/session/chain.h"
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

chain_target parse_target(const std::string& text) {
    chain_target target;
    std::string name;
    size_t extension = std::string::npos;
    for (size_t i = 0; i + 3 < text.size(); ++i)
        if (text[i] == '.' && (has_extension_at(text, i, "BAS") || has_extension_at(text, i, "EXE"))) {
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
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        target.directory = name.substr(0, slash + 1);
        target.directory_named = true;
        target.executable = name.substr(slash + 1);
    } else {
        target.directory = current_directory();
        if (target.directory.empty() || target.directory.back() != '/') target.directory += '/';
        target.executable = name;
    }
    return target;
}

// "chain" and three digits from the thousandths of TIMER, 100 at least.
std::string state_file_name() {
    const double t = timer_function(0.001, 1);
    auto k = static_cast<int32_t>(std::nearbyint((t - std::floor(t)) * 999));
    if (k < 100) k = 100;
    if (k > 999) k = 999;
    char name[16];
    std::snprintf(name, sizeof name, "chain%03d.tmp", static_cast<int>(k));
    return name;
}

bool write_state_file(const std::string& path, const std::string& directory) {
    const std::vector<uint8_t> bytes = save_chain_state(directory);
    const int32_t index = open_file_handle(path, file_write, 0, create_and_truncate);
    if (index < 0) return false;
    const int32_t written =
        write_file_handle(index, 0, bytes.data(), static_cast<int64_t>(bytes.size()));
    const int32_t closed = close_file_handle(index);
    return written == file_ok && closed == file_ok;
}

// Moves a file to another directory: a rename, or a copy and a delete
// across file systems (never a shell command).
bool move_file(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (!error) return true;
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                    error))
        return false;
    std::filesystem::remove(from, error);
    return true;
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
    own = own.substr(0, own.rfind('/') + 1);
    const std::string file = state_file_name();

    std::string directory = target.directory;
    if (directory.size() > 1) directory.pop_back();  // without its trailing '/'
    if (!write_state_file(file, directory)) return raise_error(error_code::file_not_found);
    std::string state_at = file;
    if (target.directory_named && move_file(file, target.directory + file))
        state_at = target.directory + file;

    // The program next to the target's directory first, then beside this
    // program, with the state file moved there too.
    if (start_chained(target.directory + target.executable, target, file)) {
        stop_requested.store(1, std::memory_order_relaxed);
        park_program_thread();
    }
    if (move_file(state_at, own + file)) state_at = own + file;
    if (start_chained(own + target.executable, target, file)) {
        stop_requested.store(1, std::memory_order_relaxed);
        park_program_thread();
    }
    std::error_code error;
    std::filesystem::remove(state_at, error);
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

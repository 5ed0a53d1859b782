// chain.cpp — the receiving end of CHAIN: at entry, a program started by
// CHAIN finds the marker and the state file's name at the end of its command
// string and drops them from it, reads the file (only a regular file of this
// user's own, never through a symbolic link) and deletes it, changes to the
// directory it names, and takes the screen over from it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/process_context.h"
#include "runtime/platform/path_names.h"
#include "runtime/platform/process.h"
#include "runtime/platform/whole_file.h"
#include "runtime/session/chain.h"
#include "runtime/session/chain_files.h"
#include "runtime/session/chain_state.h"

namespace basic_runtime {

namespace {

// Larger than any screen's pages together: a file beyond it is not ours.
constexpr size_t largest_state_file = size_t{1} << 30;

void say_state_refused(const std::string& file, const std::string& why) {
    std::fprintf(
        stderr,
        "%s: the screen handed over in %s cannot be used (%s); starting with a fresh screen\n",
        executable_name().c_str(), file.c_str(), why.c_str());
}

void say_directory_refused(const std::string& file, const std::string& directory) {
    std::fprintf(
        stderr,
        "%s: the directory %s handed over in %s cannot be made current; the program runs in %s\n",
        executable_name().c_str(), directory.c_str(), file.c_str(), current_directory().c_str());
}

// The command string and the argument list without the marker.
void drop_marker(const std::string& text) {
    size_t keep = text.size() - chain_marker_length;
    if (keep > 0 && text[keep - 1] == ' ') --keep;
    string_assign(process_context.command_line,
                  temporary_text(std::string_view(text).substr(0, keep)));
    if (process_context.argument_count > 1 &&
        std::strcmp(process_context.argument_vector[process_context.argument_count - 1],
                    text.c_str() + text.size() - chain_marker_length) == 0)
        --process_context.argument_count;
}

}  // namespace

std::string executable_name() { return std::string(base_name(executable_path())); }

void chain_restore() {
    if (!process_context.command_line) return;
    const std::string text = text_of_string(process_context.command_line);
    if (text.size() < chain_marker_length) return;
    const std::string marked = text.substr(text.size() - chain_marker_length);
    if (marked.compare(0, std::strlen(chain_marker), chain_marker) != 0) return;
    const std::string file = marked.substr(std::strlen(chain_marker));
    if (!is_state_file_name(file)) return;
    drop_marker(text);

    // The file lies where others may write: a symbolic link in its place, or
    // a file of another user, is neither read nor deleted.
    std::vector<uint8_t> data;
    const whole_file_status status = read_own_file(file, largest_state_file, data);
    if (status != whole_file_status::read) {
        say_state_refused(file, status == whole_file_status::too_large ? "the file is too large"
                                : status == whole_file_status::not_own
                                    ? "the file is not this user's own"
                                    : "the file cannot be read");
        return;
    }
    ::unlink(file.c_str());
    chain_state state;
    std::string why;
    if (!parse_chain_state(data.data(), data.size(), state, why))
        return say_state_refused(file, why);
    // The directory first, as the program that chained named it; its screen
    // then, which is all that a refusal below gives up.
    if (!state.directory.empty() && !change_directory(state.directory))
        say_directory_refused(file, state.directory);
    if (!apply_chain_state(state, why)) {
        say_state_refused(file, why);
        pending_error = no_error;
        reset_screen();
    }
}

}  // namespace basic_runtime

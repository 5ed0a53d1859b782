// file_system_statements.cpp — KILL, NAME, MKDIR, RMDIR, CHDIR, FILES, the
// existence tests and the current and start directories, over the platform
// layer's file-system calls.
#include "runtime/io/file_system_statements.h"
#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/api/numbers.h"
#include "runtime/api/strings.h"
#include "runtime/api/system.h"
#include "runtime/api/text.h"

#include <utility>
#include <vector>

#include "runtime/frame/error_codes.h"
#include "runtime/frame/process_context.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"
#include "runtime/platform/file_system.h"
#include "runtime/platform/path_names.h"
#include "runtime/platform/process.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

// The entries of a file pattern's directory that its name part matches, in
// the order the directory gives them.
std::vector<directory_entry> matching_entries(std::string_view file_pattern) {
    // The directory part is a prefix of the pattern, so the name part is simply the rest:
    // everything after the directory goes to wildcard_match.
    const std::string_view directory = directory_part(file_pattern);
    const std::string_view pattern = file_pattern.substr(directory.size());
    std::vector<directory_entry> entries, matches;
    // A directory that cannot be listed gives no matches, which callers report as file not found.
    if (!list_directory(std::string(directory), entries)) return matches;
    for (directory_entry& entry : entries)
        if (wildcard_match(pattern, entry.name)) matches.push_back(std::move(entry));
    return matches;
}

// A failed or busy deletion stops the loop at once, so files matched earlier stay deleted while
// later ones are not tried.
void kill_matches(const std::string& file_pattern) {
    // Files about to go must hold everything the program wrote to them.
    flush_all_file_output();
    const std::string directory(directory_part(file_pattern));
    bool deleted = false;
    for (const directory_entry& entry : matching_entries(file_pattern)) {
        // KILL removes only files: matched directories are passed over, so a pattern that matches
        // only directories ends as file not found.
        if (entry.directory) continue;
        // A file the program has open stays: its later output would go
        // nowhere.
        if (path_is_open((directory + entry.name).c_str())) {
            raise_error(error_code::file_already_open);
            return;
        }
        // Denied and busy deletions read as a file already open; any other failure reads as file
        // not found.
        switch (delete_file(directory + entry.name)) {
            case fs_failure::none: deleted = true; continue;
            case fs_failure::denied:
            case fs_failure::busy: raise_error(error_code::file_already_open); return;
            default: raise_error(error_code::file_not_found); return;
        }
    }
    // deleted stays false when nothing matched or every match was a directory.
    if (!deleted) raise_error(error_code::file_not_found);
}

void rename_file(const std::string& from, const std::string& to) {
    flush_all_file_output();
    // An open file keeps its name (moved elsewhere, a copy could leave its
    // later output behind).
    if (path_is_open(from.c_str())) return raise_error(error_code::file_already_open);
    // Refusals, an existing target and a non-empty directory are all a path/file access error;
    // failures not listed here fall to illegal function call.
    switch (rename_path(from, to)) {
        case fs_failure::none: return;
        case fs_failure::file_not_found: raise_error(error_code::file_not_found); return;
        case fs_failure::invalid_name: raise_error(error_code::bad_file_name); return;
        case fs_failure::denied:
        case fs_failure::already_exists:
        case fs_failure::not_empty: raise_error(error_code::path_file_access_error); return;
        default: raise_error(error_code::illegal_function_call);
    }
}

// A FILES entry as the classic listing shows it: a name of at most 11
// characters padded to 12, an 8.3 name with its dot and extension at
// columns 9 to 12; a longer name (or one whose parts exceed 8.3, which the
// layout would cut) as it is; then "<DIR> " or six spaces.
std::string listing_entry(const directory_entry& entry) {
    // For example, "AB.TXT" becomes "AB" plus six spaces plus ".TXT" (12 characters), "README" is
    // padded to 12, and "A.B.C" (a second dot) is left as it is, unpadded, since neither branch
    // applies.
    std::string shown = entry.name;
    if (shown.size() <= 11) {
        const size_t dot = shown.find('.');
        if (dot == std::string::npos) {
            shown.resize(12, ' ');
        } else if (dot <= 8 && shown.size() - dot - 1 <= 3 &&
                   shown.find('.', dot + 1) == std::string::npos) {
            shown = shown.substr(0, dot) + std::string(8 - dot, ' ') + shown.substr(dot);
            shown.resize(12, ' ');
        }
    }
    return shown + (entry.directory ? "<DIR> " : "      ");
}

// Wraps the text in a temporary string so print_string can take it, passing with_new_line on
// unchanged.
void print_text(std::string_view text, int32_t with_new_line) {
    print_string(temporary_text(text), with_new_line);
}

void list_files(std::string file_pattern) {
    // An empty pattern, or one naming a directory with a trailing '/', lists every entry there.
    if (file_pattern.empty() || file_pattern.back() == '/') file_pattern += '*';
    const std::string here = current_directory();
    // An empty answer means the current directory could not be found, which FILES reports as an
    // illegal function call.
    if (here.empty()) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    print_text(here, 1);
    const std::vector<directory_entry> matches = matching_entries(file_pattern);
    // The current directory has already been printed when no match raises file not found.
    if (matches.empty()) {
        raise_error(error_code::file_not_found);
        return;
    }
    for (const directory_entry& entry : matches) {
        rt_string* shown = temporary_text(listing_entry(entry));
        fit_or_new_line(shown);
        print_string(shown, 0);
        // A pending error stops the listing at the entry that raised it.
        if (error_pending()) return;
    }
    // The free space is that of the pattern's directory, not necessarily the current one.
    const uint64_t free = free_bytes(std::string(directory_part(file_pattern)));
    // A row of entries left unfinished is ended first, so the free-space count starts its own
    // line.
    if (image_table.destination_image->cursor_col != 1) print_text("", 1);
    rt_string* count = format_u64(free);
    print_string(string_concat(count, temporary_text(" Bytes free")), 1);
}

}  // namespace

// Each entry point skips its action while an error is pending, but still frees temporary arguments
// so they are not leaked.
void kill_files(rt_string* file_pattern) {
    if (!error_pending()) kill_matches(text_of_string(file_pattern));
    free_if_temporary(file_pattern);
}

void name_file(rt_string* old_name, rt_string* new_name) {
    if (!error_pending()) rename_file(text_of_string(old_name), text_of_string(new_name));
    free_if_temporary(old_name);
    free_if_temporary(new_name);
}

void make_dir(rt_string* path) {
    if (!error_pending()) {
        const fs_failure failure = make_directory(text_of_string(path));
        if (failure == fs_failure::already_exists)
            raise_error(error_code::path_file_access_error);
        else if (failure != fs_failure::none)
            raise_error(error_code::path_not_found);
    }
    free_if_temporary(path);
}

void remove_dir(rt_string* path) {
    if (!error_pending()) {
        const fs_failure failure = remove_directory(text_of_string(path));
        if (failure == fs_failure::not_empty)
            raise_error(error_code::path_file_access_error);
        else if (failure != fs_failure::none)
            raise_error(error_code::path_not_found);
    }
    free_if_temporary(path);
}

void change_dir(rt_string* path) {
    if (!error_pending()) {
        const std::string text = text_of_string(path);
        // A NUL inside the text would cut the path short when passed on as a C string, so such a
        // path is rejected as not found.
        if (text.find('\0') != std::string::npos || !change_directory(text))
            raise_error(error_code::path_not_found);
    }
    free_if_temporary(path);
}

void files_statement(rt_string* file_pattern, int32_t given) {
    if (!error_pending()) list_files(given ? text_of_string(file_pattern) : std::string());
    // With no pattern given, file_pattern is not freed.
    if (given) free_if_temporary(file_pattern);
}

int32_t file_exists(rt_string* path) {
    // Only a regular file counts: a directory of that name answers 0. -1 and 0 are BASIC's true
    // and false.
    const bool found = !error_pending() && kind_of_path(text_of_string(path)) == path_kind::file;
    free_if_temporary(path);
    return found ? -1 : 0;
}

int32_t dir_exists(rt_string* path) {
    const bool found =
        !error_pending() && kind_of_path(text_of_string(path)) == path_kind::directory;
    free_if_temporary(path);
    return found ? -1 : 0;
}

rt_string* current_dir() {
    if (error_pending()) return empty_temporary();
    const std::string here = current_directory();
    // Here an unknown current directory is an internal error, unlike FILES, which reports it as an
    // illegal function call.
    if (here.empty()) {
        raise_error(error_code::internal_error);
        return empty_temporary();
    }
    return temporary_text(here);
}

rt_string* start_dir() {
    // No start directory recorded gives "" with no error; otherwise the answer is a fresh
    // temporary copy, so the stored string is never freed by a caller.
    if (error_pending() || !process_context.startup_directory) return empty_temporary();
    return temporary_text(text_of_string(process_context.startup_directory));
}

}  // namespace basic_runtime

// environment.cpp — ENVIRON and ENVIRON$, the operating-system description,
// the user's special folders and the clipboard text.
#include <array>
#include <string>
#include <string_view>

#include "runtime/api/errors.h"
#include "runtime/api/system.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/io/file_statements.h"
#include "runtime/io/file_system_statements.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/utf8.h"
#include "runtime/text/glyph_tables.h"

namespace basic_runtime {

// When an error is already pending, the name is not looked up and empty text comes back. A name
// holding a zero byte is never passed to the environment either and also reads as empty. The
// argument is freed if temporary on every path, so callers never free it themselves.
rt_string* environ_value(rt_string* name) {
    std::string value;
    if (!error_pending()) {
        const std::string text = text_of_string(name);
        if (text.find('\0') == std::string::npos) environment_value(text, value);
    }
    free_if_temporary(name);
    return temporary_text(value);
}

// n counts from 1, so ENVIRON$(1) asks environment_entry for entry 0. A zero or negative n raises
// illegal function call and answers empty text instead of reaching the environment.
rt_string* environ_entry(int64_t n) {
    if (error_pending()) return empty_temporary();
    if (n < 1) {
        raise_error(error_code::illegal_function_call);
        return empty_temporary();
    }
    std::string entry;
    environment_entry(static_cast<size_t>(n - 1), entry);
    return temporary_text(entry);
}

// The split is at the first '=', so "A=B=C" sets A to "B=C". Text without any '=', or a pair that
// set_environment_value turns down, raises illegal function call. The argument is freed whether or
// not an error was pending.
void environ_set(rt_string* text) {
    if (!error_pending()) {
        const std::string entry = text_of_string(text);
        const size_t equals = entry.find('=');
        // "name=value" with a name; "name=" removes the variable.
        if (equals == std::string::npos ||
            !set_environment_value(entry.substr(0, equals), entry.substr(equals + 1)))
            raise_error(error_code::illegal_function_call);
    }
    free_if_temporary(text);
}

// The description is a fixed text and is not read from the running system.
rt_string* os_string() {
    if (error_pending()) return empty_temporary();
    return temporary_text("[LINUX][64BIT]");
}

namespace {

// Each group holds up to five words for one folder kind. A shorter group leaves its last slots as
// empty views, which folder_for_word never matches.
struct folder_words {
    std::array<std::string_view, 5> words;
    special_folder_kind folder;
};

// Groups are tried from the top. Two groups lead to the pictures folder, so "CAMERA" and "IMAGE"
// give the same path.
constexpr folder_words folder_table[] = {
    {{"TEXT", "DOCUMENT", "DOCUMENTS", "MY DOCUMENTS"}, special_folder_kind::documents},
    {{"MUSIC", "AUDIO", "SOUND", "SOUNDS", "MY MUSIC"}, special_folder_kind::music},
    {{"PICTURE", "PICTURES", "IMAGE", "IMAGES", "MY PICTURES"}, special_folder_kind::pictures},
    {{"DCIM", "CAMERA", "CAMERA ROLL", "PHOTO", "PHOTOS"}, special_folder_kind::pictures},
    {{"MOVIE", "MOVIES", "VIDEO", "VIDEOS", "MY VIDEOS"}, special_folder_kind::videos},
    {{"DOWNLOAD", "DOWNLOADS"}, special_folder_kind::downloads},
    {{"DESKTOP"}, special_folder_kind::desktop},
    {{"APPDATA", "APPLICATION DATA", "PROGRAM DATA", "DATA"},
     special_folder_kind::application_data},
    {{"LOCALAPPDATA", "LOCAL APPLICATION DATA", "LOCAL PROGRAM DATA", "LOCAL DATA"},
     special_folder_kind::local_application_data},
};

// Only ASCII a-z are upper-cased before the exact whole-word compare, so "my music" matches "MY
// MUSIC". A matched group whose folder has no path does not end the search: later groups are still
// tried. An unmatched word, or one whose folders are all empty, falls back to the desktop, then to
// "./". A slash is appended except to the root, so "/data/Music" becomes "/data/Music/".
std::string folder_for_word(std::string word) {
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const folder_words& group : folder_table) {
        bool listed = false;
        for (std::string_view listed_word : group.words)
            listed = listed || (!listed_word.empty() && listed_word == word);
        if (!listed) continue;
        const std::string path = special_folder_path(group.folder);
        if (!path.empty()) return path == "/" ? path : path + "/";
    }
    const std::string desktop = special_folder_path(special_folder_kind::desktop);
    if (desktop.empty()) return "./";
    return desktop == "/" ? desktop : desktop + "/";
}

// Clipboard text is UTF-8; the runtime's characters are code page 437.
// Codes below 128 are ASCII either way (line ends and tabs included); codes
// 128 to 254 are their code-page-437 characters, 255 the no-break space.
// Characters the code page lacks read as "?".
uint32_t code_point_of(uint8_t c) {
    if (c < 0x80) return c;
    return c == 0xFF ? 0xA0 : cp437_code_points[c];
}

std::string to_utf8(std::string_view text) {
    std::string out;
    for (const char byte : text) append_utf8(out, code_point_of(static_cast<uint8_t>(byte)));
    return out;
}

// This is a linear search over bytes 128 to 255, and the first byte whose code point matches wins.
// A code point that no byte maps to becomes '?'.
char from_code_point(uint32_t u) {
    if (u < 0x80) return static_cast<char>(u);
    for (uint32_t c = 0x80; c <= 0xFF; ++c)
        if (code_point_of(static_cast<uint8_t>(c)) == u) return static_cast<char>(c);
    return '?';
}

// A byte that decodes to length 0 still advances i by one, so the loop always moves forward, even
// over malformed input.
std::string from_utf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const utf8_character c = decode_utf8_at(text, i);
        if (c.length == 0) {
            out += '?';  // a byte that starts no character
            ++i;
            continue;
        }
        out += from_code_point(c.code);
        i += c.length;
    }
    return out;
}

}  // namespace

rt_string* special_folder(rt_string* word) {
    std::string path;
    if (!error_pending()) path = folder_for_word(text_of_string(word));
    free_if_temporary(word);
    return temporary_text(path);
}

// Text is converted to code page 437 first and cut at its first zero byte afterwards.
rt_string* clipboard_get() {
    std::string text = from_utf8(read_clipboard_text());
    // The classic clipboard text ends at its first zero byte.
    if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return temporary_text(text);
}

void clipboard_set(rt_string* text) {
    std::string bytes = text_of_string(text);
    // Only the bytes before the first zero reach the clipboard, and they are converted to UTF-8
    // after the cut.
    if (const size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    write_clipboard_text(to_utf8(bytes));
    free_if_temporary(text);
}

}  // namespace basic_runtime

// font_statements.cpp — choosing an image's font, font metrics, and loading
// and releasing fonts from files through the font back-end.
//
// Loaded fonts take handles from 32 up; a handle whose back-end entry is 0 is
// free. On text screen pages the font change hands over with the frame
// producer (display_lock), which must never draw a text page mid-change.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/font_lookup.h"
#include "runtime/platform/whole_file.h"
#include "runtime/text/font_backend.h"
#include "runtime/text/font_drawing.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

constexpr int32_t largest_size = 2048;

bool is_built_in_font(int32_t f) {
    return f == 8 || f == 9 || f == 14 || f == 15 || f == 16 || f == 17;
}

void free_if_temporary(rt_string* s) {
    if (s != nullptr && s->temporary) string_free(s);
}

// The option bits of an option string; -1 for an unknown or repeated word.
int32_t option_bits_of(std::string options) {
    static const struct {
        std::string_view word;
        int32_t bit;
    } words[] = {{"BOLD", font_flag_bold},           {"ITALIC", font_flag_italic},
                 {"UNDERLINE", font_flag_underline}, {"DONTBLEND", font_flag_dont_blend},
                 {"MONOSPACE", font_flag_monospace}, {"UNICODE", font_flag_unicode}};
    for (char& c : options) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    int32_t bits = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(options.find(',', start), options.size());
        std::string_view part(options.data() + start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        const auto found = std::find_if(std::begin(words), std::end(words),
                                        [&](const auto& w) { return w.word == part; });
        if (found == std::end(words) || (bits & found->bit)) return -1;
        bits |= found->bit;
        if (end == options.size()) return bits;
        start = end + 1;
    }
}

// Font files larger than this are not read: the largest collections of
// outline fonts stay well below it.
constexpr size_t largest_font_file = size_t{256} << 20;

// The whole font file, tried as named, then in the font directories, then,
// for a name without a folder, as an installed font's family name ("DejaVu
// Sans"). Paths are used as given. A name that is missing there, or names no
// regular file, is looked for in the next place; a file that cannot be read
// whole leaves `data` empty.
bool read_font_file(const std::string& name, std::vector<uint8_t>& data) {
    std::vector<std::string> tries{name};
    if (std::string home; environment_value("HOME", home) && !home.empty())
        tries.push_back(home + "/.local/share/fonts/" + name);
    tries.push_back("/usr/share/fonts/" + name);
    tries.push_back("/usr/share/fonts/truetype/" + name);
    const bool may_be_family = name.find('/') == std::string::npos;
    for (size_t i = 0; i < tries.size(); ++i) {
        const whole_file_status status = read_whole_file(tries[i], largest_font_file, data);
        if (status == whole_file_status::read) return true;
        if (status != whole_file_status::cannot_open && status != whole_file_status::not_regular)
            return false;
        // The family name is looked up only when no file has the name.
        if (std::string path;
            i + 1 == tries.size() && may_be_family && font_file_of_family(name, path)) {
            tries.push_back(path);
        }
    }
    return false;
}

// The first free handle from 32, growing all four tables by one when none is.
int32_t free_font_handle() {
    for (size_t f = first_loaded_font; f < font_metrics.font_backend_table.size(); ++f) {
        if (font_metrics.font_backend_table[f] == 0) return static_cast<int32_t>(f);
    }
    // Growing may move the tables, which the frame producer reads while it
    // draws text pages: it waits for the handshake meanwhile.
    const bool locked = begin_layout_change();
    const size_t size = font_metrics.font_backend_table.size() + 1;
    font_metrics.font_width_table.resize(size, 0);
    font_metrics.font_height_table.resize(size, 0);
    font_metrics.font_flags_table.resize(size, 0);
    font_metrics.font_backend_table.resize(size, 0);
    end_layout_change(locked);
    return static_cast<int32_t>(size - 1);
}

bool font_in_use(int32_t f) {
    for (int32_t slot = 0; slot < next_unused_slot(); ++slot) {
        const image_record* r = image_at(slot);
        if (r != nullptr && r->in_use && r->font == f) return true;
    }
    return false;
}

}  // namespace

void set_font(int32_t font, int32_t handle, int32_t flags) {
    if (error_pending()) return;
    const int32_t slot = target_slot(handle, flags & font_handle_given);
    if (slot == 0) return;
    if (!is_built_in_font(font) && !is_loaded_font(font)) {
        raise_error(error_code::invalid_handle);
        return;
    }
    image_record& r = *image_at(slot);
    if (r.is_text && !(font_flags(font) & font_flag_monospace)) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    if (!r.is_text || !(r.ownership_flags & is_screen_page)) {
        apply_font(font, &r);
        return;
    }
    // All text pages share one font; cursors and views stay.
    const bool locked = begin_layout_change();
    for (const int32_t page : image_table.page_table) {
        if (page != 0) image_at(page)->font = font;
    }
    end_layout_change(locked);
}

int32_t font_width_of(int32_t font, int32_t given) {
    if (error_pending()) return 0;
    if (!given) return font_width(image_table.destination_image->font);
    if (font != 8 && font != 14 && font != 16 && !is_loaded_font(font)) {
        raise_error(error_code::invalid_handle);
        return 0;
    }
    return font_width(font);
}

int32_t font_height_of(int32_t font, int32_t given) {
    if (error_pending()) return 0;
    if (!given) return font_height(image_table.destination_image->font);
    if (font != 8 && font != 14 && font != 16 && !is_loaded_font(font)) {
        raise_error(error_code::invalid_handle);
        return 0;
    }
    return font_height(font);
}

int32_t load_font(rt_string* file_name, int32_t size, rt_string* options, int32_t options_given) {
    const std::string name = text_of_string(file_name);
    const std::string option_text = options_given ? text_of_string(options) : std::string();
    free_if_temporary(file_name);
    if (options_given) free_if_temporary(options);
    if (error_pending()) return 0;

    if (size < 1) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    if (size > largest_size) return -1;
    int32_t bits = 0;
    if (!option_text.empty()) {
        bits = option_bits_of(option_text);
        if (bits < 0) {
            raise_error(error_code::illegal_function_call);
            return 0;
        }
    }
    if (name.empty()) return -1;

    std::vector<uint8_t> file_image;
    if (!read_font_file(name, file_image)) return -1;

    const int32_t f = free_font_handle();
    const int64_t backend = font_backend_load(
        file_image.data(), static_cast<int64_t>(file_image.size()), size, -1, bits);
    file_image = {};
    if (backend == 0) return -1;
    const auto index = static_cast<size_t>(f);
    font_metrics.font_backend_table[index] = backend;
    font_metrics.font_height_table[index] = size;
    font_metrics.font_width_table[index] = font_backend_monospace_width(backend);
    font_metrics.font_flags_table[index] = bits;
    // Text output draws loaded fonts through this module from the first one on.
    text_output.loaded_glyph_drawer = put_loaded_glyph;
    return f;
}

void free_font(int32_t font) {
    if (error_pending()) return;
    if (!is_loaded_font(font)) {
        raise_error(error_code::invalid_handle);
        return;
    }
    if (font_in_use(font)) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    font_backend_free(font_metrics.font_backend_table[static_cast<size_t>(font)]);
    font_metrics.font_backend_table[static_cast<size_t>(font)] = 0;
}

}  // namespace basic_runtime

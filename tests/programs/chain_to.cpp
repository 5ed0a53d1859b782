// chain_to — a compiled test program started by CHAIN from chain_from: it
// checks the screen it took over (and, started in a sub-directory "sub",
// that this directory is the current one) and writes "ok" (or what differs)
// into the result file named first on its command line, then ends.
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/frame/process_context.h"
#include "runtime/image/image_record.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// Copies the runtime string by its stored length, not up to a terminating zero.
std::string current_directory_text() {
    rt_string* text = current_dir();
    return std::string(reinterpret_cast<const char*>(text->characters),
                       static_cast<size_t>(text->length));
}

// Text pages hold two bytes per cell, character first, with 1-based rows and columns; row 10,
// column 20 starts at ((9 * width) + 19) * 2.
std::string cells(const image_record& page, int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>(page.pixels[((row - 1) * page.width + column - 1 + i) * 2]);
    return text;
}

}  // namespace

void basic_runtime::main_routine() {
    // Runs before the page is read, so the checks see the screen that chain_from handed over.
    chain_restore();
    const std::string arguments(
        reinterpret_cast<const char*>(process_context.command_line->characters),
        static_cast<size_t>(process_context.command_line->length));
    std::istringstream words(arguments);
    std::string result_path, which;
    // The first word is the result file and the second the case; a missing case leaves `which`
    // empty, which falls to the text checks.
    words >> result_path >> which;
    std::ostringstream result;
    const image_record& page = *image_table.destination_image;
    if (which == "subdirectory") {
        const std::string here = current_directory_text();
        // The size check keeps compare from starting before the string's beginning.
        if (here.size() < 4 || here.compare(here.size() - 4, 4, "/sub") != 0)
            result << "directory '" << here << "' ";
    }
    if (which == "graphics" || which == "subdirectory") {
        const auto pixel = [&](int x, int y) { return int{page.pixels[y * page.width + x]}; };
        // Pixel (1, 1) was never drawn, so it must still be colour 0.
        if (page.mode != 12)
            result << "mode " << page.mode << ' ';
        else if (pixel(0, 0) != 4 || pixel(639, 479) != 9 || pixel(320, 240) != 15 ||
                 pixel(1, 1) != 0)
            result << "pixels " << pixel(0, 0) << ' ' << pixel(639, 479) << ' ' << pixel(320, 240)
                   << ' ';
        // Only the low 24 bits are compared, so any bits above them don't matter.
        if ((palette_colour(5, 0, 0) & 0xFFFFFF) != 0x123456) result << "palette ";
    } else {
        if (!page.is_text)
            result << "not text ";
        else if (cells(page, 1, 1, 11) != "Handed over" || cells(page, 10, 20, 7) != "row ten")
            result << "cells '" << cells(page, 1, 1, 11) << "' '" << cells(page, 10, 20, 7) << "' ";
        // "row ten" is printed at column 20 without a new line, so the cursor ends at 20 + 7 = 27
        // on row 10.
        if (page.cursor_row != 10 || page.cursor_col != 27)
            result << "cursor " << page.cursor_row << ',' << page.cursor_col << ' ';
    }
    // The command line must be exactly the two words with one space between them.
    if (arguments != result_path + " " + which) result << "command '" << arguments << "' ";
    // An empty report means every check passed.
    std::ofstream(result_path) << (result.str().empty() ? "ok" : result.str());
    runtime_exit(0);
}

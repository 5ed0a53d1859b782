// pointer_statements.cpp — the mouse pointer over the window: its shape,
// hiding it, and moving it to a page position. Runs on the program thread;
// the window-library calls are posted to the window thread once the window
// exists.
#include <GL/freeglut.h>

#include <cctype>
#include <cmath>
#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/display/pointer_statements.h"
#include "runtime/display/window.h"
#include "runtime/display/window_statements.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

int32_t mouse_cursor_shape = GLUT_CURSOR_LEFT_ARROW;

namespace {

struct cursor_name {
    const char* name;
    int32_t cursor;
};

constexpr cursor_name cursor_names[] = {
    {"DEFAULT", GLUT_CURSOR_LEFT_ARROW},
    {"LINK", GLUT_CURSOR_INFO},  // the pointing hand
    {"TEXT", GLUT_CURSOR_TEXT},
    {"CROSSHAIR", GLUT_CURSOR_CROSSHAIR},
    {"VERTICAL", GLUT_CURSOR_UP_DOWN},
    {"HORIZONTAL", GLUT_CURSOR_LEFT_RIGHT},
    {"TOPLEFT_BOTTOMRIGHT", GLUT_CURSOR_TOP_LEFT_CORNER},
    {"TOPRIGHT_BOTTOMLEFT", GLUT_CURSOR_TOP_RIGHT_CORNER},
};

// The cursor of a shape name in any case; -1 for other names.
int32_t cursor_of(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const cursor_name& entry : cursor_names)
        if (name == entry.name) return entry.cursor;
    return -1;
}

void set_cursor_when_window_exists(int32_t cursor) {
    if (main_window.screen_hidden.load(std::memory_order_relaxed)) return;
    wait_for_window();
    post_to_window_thread([cursor] { glutSetCursor(cursor); });
}

// A page coordinate rounded to a pixel in 0..extent - 1; false outside.
bool graphics_pixel(float value, int32_t extent, int32_t& pixel) {
    if (!(value > -1.0f && value < static_cast<float>(extent))) return false;
    const long rounded = std::lrint(value);
    if (rounded < 0 || rounded >= extent) return false;
    pixel = static_cast<int32_t>(rounded);
    return true;
}

// A 1-based column or row with a fraction (0.5 to cells + 0.5) as a pixel.
bool text_pixel(float value, int32_t cells, int32_t cell_size, int32_t& pixel) {
    if (!(value >= 0.5f && value <= static_cast<float>(cells) + 0.5f)) return false;
    const long rounded = std::lrint((value - 0.5f) * static_cast<float>(cell_size));
    const long last = static_cast<long>(cells) * cell_size - 1;
    pixel = static_cast<int32_t>(rounded < 0 ? 0 : rounded > last ? last : rounded);
    return true;
}

}  // namespace

void mouse_show(rt_string* shape, int32_t given) {
    if (error_pending()) {
        if (given && shape && shape->temporary) string_free(shape);
        return;
    }
    if (given && shape) {
        const int32_t cursor = cursor_of(text_of_string(shape));
        if (shape->temporary) string_free(shape);
        if (cursor < 0) {
            raise_error(error_code::illegal_function_call);
            return;
        }
        mouse_cursor_shape = cursor;
    }
    set_cursor_when_window_exists(mouse_cursor_shape);
}

void mouse_hide() { set_cursor_when_window_exists(GLUT_CURSOR_NONE); }

void mouse_move(float x, float y) {
    if (error_pending()) return;
    const image_record* page = image_table.display_image.load(std::memory_order_acquire);
    if (!page) return;
    int32_t px = 0, py = 0;
    bool inside = false;
    if (page->mode == 0) {
        inside = text_pixel(x, page->width, font_width(page->font), px) &&
                 text_pixel(y, page->height, font_height(page->font), py);
    } else {
        inside = graphics_pixel(x, page->width, px) && graphics_pixel(y, page->height, py);
    }
    if (!inside) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    // The page pixel is the window position, without the presenter's scaling.
    wait_for_window();
    post_to_window_thread([px, py] { glutWarpPointer(px, py); });
}

}  // namespace basic_runtime

// key_table.cpp — the key translation table: PC scan code and buffer value of
// each key for each shift state, and the codes of freeglut's callbacks.
#include <GL/freeglut.h>

#include <array>

#include "runtime/input/keyboard.h"

namespace basic_runtime {

namespace {

using table = std::array<key_translation_row, key_translation_rows>;

constexpr void set_row(table& t, int32_t row, int32_t scan, int32_t none, int32_t shift,
                       int32_t ctrl, int32_t alt) {
    t[row].scan = scan;
    t[row].values[0] = none;
    t[row].values[1] = shift;
    t[row].values[2] = ctrl;
    t[row].values[3] = alt;
}

struct character_pair {
    char plain, shifted;
    int32_t scan, ctrl, alt;
};

constexpr character_pair character_pairs[] = {
    {'1', '!', 2, 0, 0x7800},   {'2', '@', 3, 0x0300, 0x7900}, {'3', '#', 4, 0, 0x7A00},
    {'4', '$', 5, 0, 0x7B00},   {'5', '%', 6, 0, 0x7C00},      {'6', '^', 7, 30, 0x7D00},
    {'7', '&', 8, 0, 0x7E00},   {'8', '*', 9, 0, 0x7F00},      {'9', '(', 10, 0, 0x8000},
    {'0', ')', 11, 0, 0x8100},  {'-', '_', 12, 31, 0x8200},    {'=', '+', 13, 0, 0x8300},
    {'[', '{', 26, 27, 0x1A00}, {']', '}', 27, 29, 0x1B00},    {';', ':', 39, 0, 0x2700},
    {'\'', '"', 40, 0, 0x2800}, {'`', '~', 41, 0, 0x2900},     {'\\', '|', 43, 28, 0x2B00},
    {',', '<', 51, 0, 0x3300},  {'.', '>', 52, 0, 0x3400},     {'/', '?', 53, 0, 0x3500},
};

// Scan codes of the letters A to Z.
constexpr int32_t letter_scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct editing_key {
    int32_t high, shift_none, ctrl, alt;
};

constexpr editing_key editing_keys[] = {
    {0x47, 0x4700, 0x7700, 0x9700}, {0x48, 0x4800, 0x8D00, 0x9800}, {0x49, 0x4900, 0x8400, 0x9900},
    {0x4B, 0x4B00, 0x7300, 0x9B00}, {0x4D, 0x4D00, 0x7400, 0x9D00}, {0x4F, 0x4F00, 0x7500, 0x9F00},
    {0x50, 0x5000, 0x9100, 0xA000}, {0x51, 0x5100, 0x7600, 0xA100}, {0x52, 0x5200, 0x9200, 0xA200},
    {0x53, 0x5300, 0x9300, 0xA300},
};

struct keypad_key {
    int32_t scan, none, shift, ctrl, alt, num_lock, num_lock_shift;
};

// Rows 512 to 527: keypad 0–9 and ".", then "/", "*", "-", "+" and Enter.
constexpr keypad_key keypad_keys[16] = {
    {82, 0x5200, '0', 0x9200, 0, '0', 0x5200}, {79, 0x4F00, '1', 0x7500, 0, '1', 0x4F00},
    {80, 0x5000, '2', 0x9100, 0, '2', 0x5000}, {81, 0x5100, '3', 0x7600, 0, '3', 0x5100},
    {75, 0x4B00, '4', 0x7300, 0, '4', 0x4B00}, {76, 0x4C00, '5', 0x8F00, 0, '5', 0x4C00},
    {77, 0x4D00, '6', 0x7400, 0, '6', 0x4D00}, {71, 0x4700, '7', 0x7700, 0, '7', 0x4700},
    {72, 0x4800, '8', 0x8D00, 0, '8', 0x4800}, {73, 0x4900, '9', 0x8400, 0, '9', 0x4900},
    {83, 0x5300, '.', 0x9300, 0, '.', 0x5300}, {53, '/', '/', 0x9500, 0xA400, '/', '/'},
    {55, '*', '*', 0x9600, 0x3700, '*', '*'},  {74, '-', '-', 0x8E00, 0x4A00, '-', '-'},
    {78, '+', '+', 0x9000, 0x4E00, '+', '+'},  {28, 13, 13, 10, 0xA600, 13, 13},
};

constexpr table build_table() {
    table t{};
    set_row(t, 8, 14, 8, 8, 127, 0x0E00);
    set_row(t, 9, 15, 9, 0x0F00, 0x9400, 0);
    set_row(t, 13, 28, 13, 13, 10, 0);
    set_row(t, 27, 1, 27, 27, 27, 0);
    set_row(t, ' ', 57, ' ', ' ', ' ', 0);
    for (int32_t i = 0; i < 26; ++i) {
        // The window delivers the character with Shift and Caps Lock already
        // applied (Caps Lock with Shift gives lower case), so the Shift
        // column keeps the character as delivered.
        const int32_t scan = letter_scans[i];
        set_row(t, 'A' + i, scan, 'A' + i, 'A' + i, i + 1, scan * 256);
        set_row(t, 'a' + i, scan, 'a' + i, 'a' + i, i + 1, scan * 256);
    }
    for (const auto& p : character_pairs) {
        set_row(t, static_cast<unsigned char>(p.plain), p.scan, p.plain, p.plain, p.ctrl, p.alt);
        set_row(t, static_cast<unsigned char>(p.shifted), p.scan, p.shifted, p.shifted, p.ctrl,
                p.alt);
    }
    for (int32_t high = 0x3B; high <= 0x44; ++high) {  // F1 to F10
        const int32_t code = high * 256;
        set_row(t, 256 + high, high, code, code + 0x1900, code + 0x2300, code + 0x2D00);
    }
    set_row(t, 256 + 0x85, 87, 0x8500, 0x8500, 0x8900, 0x8B00);  // F11
    set_row(t, 256 + 0x86, 88, 0x8600, 0x8600, 0x8A00, 0x8C00);  // F12
    for (const auto& k : editing_keys)
        set_row(t, 256 + k.high, k.high, k.shift_none, k.shift_none, k.ctrl, k.alt);
    for (int32_t i = 0; i < 16; ++i) {
        const auto& k = keypad_keys[i];
        set_row(t, 512 + i, k.scan, k.none, k.shift, k.ctrl, k.alt);
        t[512 + i].values[4] = k.num_lock;
        t[512 + i].values[7] = k.num_lock_shift;
    }
    return t;
}

}  // namespace

const std::array<key_translation_row, key_translation_rows> key_translation_table = build_table();

int32_t key_translation_row_of(int32_t code) {
    if (code == key_code::character_zero) return 0;
    if (code >= 0 && code <= 65535) return code <= 255 ? code : 256 + (code >> 8);
    if (code >= key_code::keypad_digit_0 && code <= key_code::keypad_enter)
        return 512 + (code - key_code::keypad_digit_0);
    if (code >= key_code::keypad_insert && code <= key_code::keypad_delete)
        return 512 + (code - key_code::keypad_insert);
    return -1;
}

int32_t modifier_scan_code(int32_t code) {
    switch (code) {
        case key_code::right_shift: return 54;
        case key_code::left_shift: return 42;
        case key_code::right_ctrl:
        case key_code::left_ctrl: return 29;
        case key_code::right_alt:
        case key_code::left_alt: return 56;
        case key_code::num_lock: return 69;
        case key_code::caps_lock: return 58;
        case key_code::scroll_lock_key: return 70;
        default: return 0;
    }
}

int32_t glut_character_key_code(unsigned char key, int modifiers) {
    int32_t code = key;
    if (modifiers & GLUT_ACTIVE_CTRL) {
        // Ctrl+letter arrives as a control character: give the letter back.
        // Backspace, Tab and Enter keep their characters under Ctrl (X
        // reports them exactly as Ctrl+H, Ctrl+I and Ctrl+M, and the keys
        // matter more); Ctrl+J stands for Enter.
        if (code == 10)
            code = 13;
        else if (code >= 1 && code <= 26 && code != 8 && code != 9 && code != 13)
            code += (modifiers & GLUT_ACTIVE_SHIFT) ? 64 : 96;
    }
    if (code == 127) code = key_code::delete_key;
    return code;
}

int32_t glut_special_key_code(int key) {
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F10) return 0x3B00 + (key - GLUT_KEY_F1) * 256;
    switch (key) {
        case GLUT_KEY_F11: return 0x8500;
        case GLUT_KEY_F12: return 0x8600;
        case GLUT_KEY_LEFT: return 0x4B00;
        case GLUT_KEY_UP: return 0x4800;
        case GLUT_KEY_RIGHT: return 0x4D00;
        case GLUT_KEY_DOWN: return 0x5000;
        case GLUT_KEY_PAGE_UP: return 0x4900;
        case GLUT_KEY_PAGE_DOWN: return 0x5100;
        case GLUT_KEY_HOME: return 0x4700;
        case GLUT_KEY_END: return 0x4F00;
        case GLUT_KEY_INSERT: return key_code::insert;
        case GLUT_KEY_BEGIN: return key_code::keypad_centre;  // keypad 5 without Num Lock
        case GLUT_KEY_DELETE: return key_code::delete_key;
        case GLUT_KEY_SHIFT_L: return key_code::left_shift;
        case GLUT_KEY_SHIFT_R: return key_code::right_shift;
        case GLUT_KEY_CTRL_L: return key_code::left_ctrl;
        case GLUT_KEY_CTRL_R: return key_code::right_ctrl;
        case GLUT_KEY_ALT_L: return key_code::left_alt;
        case GLUT_KEY_ALT_R: return key_code::right_alt;
        default: return 0;  // Num Lock and anything unknown: lock states come from the server
    }
}

}  // namespace basic_runtime

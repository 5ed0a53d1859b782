// inkey.cpp — INKEY$: one key from the emulated BIOS type-ahead buffer.
#include "runtime/api/input.h"
#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"
#include "runtime/input/keyboard.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

rt_string* inkey_string() {
    if (error_pending()) return string_new(0, 1);
    // Programs poll INKEY$ in tight loops: give the other threads their turn.
    sleep_ms(0);
    rt_string* key = string_new(2, 1);
    uint8_t character = 0, scan = 0;
    if (!bios_keyboard_take(character, scan)) {
        key->length = 0;
    } else if (character != 0 || scan == 0) {
        key->characters[0] = character;
        key->length = 1;
    } else {
        // Extended keys: CHR$(0) followed by the scan code.
        key->characters[0] = 0;
        key->characters[1] = scan;
    }
    return key;
}

}  // namespace basic_runtime

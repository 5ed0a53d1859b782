// keyboard_drain.h — reads everything the keyboard has queued so far: the
// key-code queue and the BIOS buffer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/input/keyboard.h"
#include "runtime/runtime.h"

namespace keyboard_test {

using entry = std::pair<int, int>;  // character byte, scan byte

inline std::vector<int32_t> drain_queue() {
    std::vector<int32_t> values;
    for (int32_t v = basic_runtime::read_key_code(); v != 0; v = basic_runtime::read_key_code())
        values.push_back(v);
    return values;
}

inline std::vector<entry> drain_bios() {
    std::vector<entry> entries;
    uint8_t character = 0, scan = 0;
    while (basic_runtime::bios_keyboard_take(character, scan))
        entries.emplace_back(character, scan);
    return entries;
}

}  // namespace keyboard_test

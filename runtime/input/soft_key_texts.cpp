// soft_key_texts.cpp — storage of the soft keys' texts, all empty at start-up.
#include "runtime/input/soft_key_texts.h"

#include <array>

namespace basic_runtime {

namespace {
// Index 0 stands for every slot outside 1-32 and stays empty.
std::array<std::string, soft_key_slot_count + 1> texts;
}  // namespace

const std::string& soft_key_text(int32_t slot) {
    if (slot < 1 || slot > soft_key_slot_count) return texts[0];
    return texts[static_cast<size_t>(slot)];
}

void set_soft_key_text(int32_t slot, const std::string& text) {
    if (slot < 1 || slot > soft_key_slot_count) return;
    texts[static_cast<size_t>(slot)] = text;
}

void clear_soft_key_texts() {
    for (auto& text : texts) text.clear();
}

}  // namespace basic_runtime

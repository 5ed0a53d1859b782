// soft_key_texts.h — the texts of the 32 soft keys (the KEY n, text$
// statement's slots): slots 1-10 are F1-F10, 30 and 31 are F11 and F12.
// The soft-key line and KEY LIST show them; the key-trap module sets them.
#pragma once

#include <cstdint>
#include <string>

namespace basic_runtime {

constexpr int32_t soft_key_slot_count = 32;

// The text of a slot (1-32); empty for a slot without text or outside 1-32.
const std::string& soft_key_text(int32_t slot);
// Sets the text of a slot (1-32); other slots are ignored.
void set_soft_key_text(int32_t slot, const std::string& text);
// Empties every slot.
void clear_soft_key_texts();

}  // namespace basic_runtime

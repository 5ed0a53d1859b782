// soft_key_texts.h — the texts of the soft keys (the KEY n, text$ statement's
// slots): slots 1-10 are F1-F10, 30 and 31 are F11 and F12. This module is
// the texts' only owner: the soft-key line and KEY LIST show them, KEY n,
// text$ sets them, and the key-trap stage types them.
//
// The program thread writes; the program thread and the window thread (the
// key-trap stage inside key_press) read. Each text lives in fixed storage of
// its slot, never in the string heap, whose compaction moves characters
// while the window thread might be reading them; a small lock makes every
// read see one whole text.
#pragma once

#include <cstdint>
#include <string>

namespace basic_runtime {

constexpr int32_t soft_key_slot_count = 32;
// The longest text a soft key holds (KEY n, text$ refuses longer ones).
constexpr int32_t soft_key_text_limit = 15;

// A copy of the text of a slot (1-32); empty for a slot without text or
// outside 1-32.
std::string soft_key_text(int32_t slot);
// Sets the text of a slot (1-32), cut to soft_key_text_limit characters;
// other slots are ignored.
void set_soft_key_text(int32_t slot, const std::string& text);
// Empties every slot.
void clear_soft_key_texts();

}  // namespace basic_runtime

// soft_key_texts.cpp — storage of the soft keys' texts, all empty at start-up.
#include "runtime/input/soft_key_texts.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace basic_runtime {

namespace {

struct stored_text {
    uint8_t length = 0;
    std::array<char, soft_key_text_limit> characters{};
};

std::mutex texts_lock;
// Index 0 stands for every slot outside 1-32 and stays empty.
std::array<stored_text, soft_key_slot_count + 1> texts;

}  // namespace

std::string soft_key_text(int32_t slot) {
    if (slot < 1 || slot > soft_key_slot_count) return {};
    std::lock_guard guard(texts_lock);
    const stored_text& t = texts[static_cast<size_t>(slot)];
    return std::string(t.characters.data(), t.length);
}

void set_soft_key_text(int32_t slot, const std::string& text) {
    if (slot < 1 || slot > soft_key_slot_count) return;
    const size_t length = std::min(text.size(), static_cast<size_t>(soft_key_text_limit));
    std::lock_guard guard(texts_lock);
    stored_text& t = texts[static_cast<size_t>(slot)];
    std::copy_n(text.begin(), length, t.characters.begin());
    t.length = static_cast<uint8_t>(length);
}

void clear_soft_key_texts() {
    std::lock_guard guard(texts_lock);
    for (auto& t : texts) t.length = 0;
}

}  // namespace basic_runtime

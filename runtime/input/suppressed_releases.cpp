// suppressed_releases.cpp — the list of releases to swallow: 256 entries and
// a top index that only grows.
#include "runtime/input/suppressed_releases.h"

namespace basic_runtime {

namespace {

int32_t entries[suppressed_release_capacity] = {};
int32_t top = -1;

}  // namespace

void record_suppressed_release(int32_t code) {
    if (code == 0) return;  // 0 marks a free entry
    int32_t free_entry = -1;
    for (int32_t i = 0; i <= top; ++i) {
        // A held key repeats its press without releases: one entry serves
        // them all, as only one release will come.
        if (entries[i] == code) return;
        if (entries[i] == 0 && free_entry < 0) free_entry = i;
    }
    if (free_entry >= 0)
        entries[free_entry] = code;
    else if (top < suppressed_release_capacity - 1)
        entries[++top] = code;
}

bool release_filter(int32_t code) {
    if (code == 0) return false;
    for (int32_t i = 0; i <= top; ++i) {
        if (entries[i] == code) {
            entries[i] = 0;
            return true;
        }
    }
    return false;
}

int32_t suppressed_releases_top() { return top; }

int32_t suppressed_release_at(int32_t index) {
    return index >= 0 && index <= top ? entries[index] : 0;
}

void clear_suppressed_releases() {
    for (int32_t& e : entries) e = 0;
    top = -1;
}

}  // namespace basic_runtime

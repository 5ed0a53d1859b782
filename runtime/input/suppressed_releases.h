// suppressed_releases.h — key codes whose press a key trap or a soft key
// consumed, so that their releases stay out of the key-hit queue.
//
// Only key_press and key_release touch the list (through the key-trap stage
// and release_filter); the keyboard's writer lock serialises them, so the
// list needs no lock of its own.
#pragma once

#include <cstdint>

namespace basic_runtime {

constexpr int32_t suppressed_release_capacity = 256;

// Records a consumed press: nothing when the code is recorded already (a
// held key's repeated presses have one release); else the first free (0)
// entry up to the top takes the code, or the entry after the top. A full
// list records nothing, and the release will be queued as usual.
void record_suppressed_release(int32_t code);

// Called by key_release: true (swallowed) when the code is recorded; its
// entry becomes free. The top never decreases.
bool release_filter(int32_t code);

// Index of the highest entry ever used, -1 while none was.
int32_t suppressed_releases_top();
// The entry at an index (0 = free); 0 outside 0 to the top.
int32_t suppressed_release_at(int32_t index);

// Empties the list (tests: the list lives for the whole process otherwise).
void clear_suppressed_releases();

}  // namespace basic_runtime

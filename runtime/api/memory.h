// memory.h — raw memory as the program sees it: memory blocks guarded by
// lock records, the lock pool, and the emulated memory: DEF SEG, PEEK and
// POKE, BSAVE and BLOAD, CALL ABSOLUTE.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- The lock pool -----------------------------------------------------------

// A free record of the lock pool with a fresh id, and its release (which
// changes the id, so every block it guarded dies).
lock_record* new_lock();
void free_lock(lock_record* record);

// --- Memory blocks -----------------------------------------------------------

// A stretch of raw memory together with the lock record that guards it. The
// block is alive while lock->id still equals lock_id: releasing the memory
// changes the record's id, so a stale block is refused instead of touching
// freed memory. Blocks are plain values; copies share the lock.
struct mem_block {
    uint8_t* offset;    // first byte
    int32_t size;       // bytes
    uint64_t lock_id;   // the lock's id when the block was made
    lock_record* lock;  // null: the block was never initialised
    int32_t type;       // 16384 areas, 3200 + bytes per pixel images, the compiler's for variables
    int32_t element_size;
    int32_t image;  // the image handle of an image block, else -1
};

// A fresh area of `size` bytes (not cleared); size 0 gives an empty block
// that is alive, and an area that cannot be had gives size 0 without an error.
mem_block mem_new(int32_t size);
// An existing address range; the block owns nothing.
mem_block mem_over(void* address, int32_t size);
// The pixels of an image: the destination image unless a handle is given.
// Every block over one image shares the image's lock, which dies with it.
mem_block mem_of_image(int32_t handle, int32_t given);
// A variable's storage under the lock of the routine that owns it.
mem_block mem_of_variable(void* address, int32_t size, int32_t type, int32_t element_size,
                          lock_record* lock);
// Releases the block's area (if it owns one) and kills this copy of it.
void mem_free(mem_block& block);
// -1 while the block is alive, else 0.
int32_t mem_alive(mem_block block);
// The address itself when length bytes from it lie inside the alive block;
// otherwise the error is raised and a zero-filled scratch area of length bytes
// comes back, so the read or write that follows touches nothing of the program's.
void* mem_access(mem_block block, void* address, int64_t length);
// Fills length bytes at address with the pattern repeated from its first byte.
void mem_fill(mem_block block, void* address, int64_t length, const void* pattern,
              int64_t pattern_length);
void mem_fill_raw(void* address, int64_t length, const void* pattern, int64_t pattern_length);
// Copies length bytes between two blocks; the ranges may overlap.
void mem_copy(mem_block source, void* source_address, int64_t length, mem_block destination,
              void* destination_address);
// Fills with one value as the pattern: validated over a block, and raw.
// Extended values repeat as 32-byte patterns (the 10-byte value, then zeros).
void mem_fill_byte(mem_block block, void* address, int64_t length, int8_t value);
void mem_fill_integer(mem_block block, void* address, int64_t length, int16_t value);
void mem_fill_long(mem_block block, void* address, int64_t length, int32_t value);
void mem_fill_integer64(mem_block block, void* address, int64_t length, int64_t value);
void mem_fill_single(mem_block block, void* address, int64_t length, float value);
void mem_fill_double(mem_block block, void* address, int64_t length, double value);
void mem_fill_extended(mem_block block, void* address, int64_t length, long double value);
void mem_fill_offset(mem_block block, void* address, int64_t length, intptr_t value);
void mem_fill_raw_byte(void* address, int64_t length, int8_t value);
void mem_fill_raw_integer(void* address, int64_t length, int16_t value);
void mem_fill_raw_long(void* address, int64_t length, int32_t value);
void mem_fill_raw_integer64(void* address, int64_t length, int64_t value);
void mem_fill_raw_single(void* address, int64_t length, float value);
void mem_fill_raw_double(void* address, int64_t length, double value);
void mem_fill_raw_extended(void* address, int64_t length, long double value);
void mem_fill_raw_offset(void* address, int64_t length, intptr_t value);

// --- The emulated memory -----------------------------------------------------

// DEF SEG [= segment]: the segment of PEEK, POKE, BSAVE, BLOAD and CALL
// ABSOLUTE; without one, the default data segment 0x0050. The segment must
// lie in -65,536 to 65,535 (its low 16 bits count), else error 6.
void select_segment(int64_t segment, int32_t given);
// PEEK (offset): the byte at the current segment + offset modulo 65,536;
// the offset must lie in -65,536 to 65,535, else error 6.
int32_t peek_byte(int64_t offset);
// POKE offset, value: the low 8 bits of value into the byte at the current
// segment + offset modulo 65,536; the offset must lie in -65,536 to 65,535,
// else error 6.
void poke_byte(int64_t offset, int64_t value);
// CALL ABSOLUTE ([argument, ...] offset): runs the machine code at the
// current segment:offset (offset in -65,536 to 65,535, else error 6) with
// the argument words pushed in source order; returns at the routine's far
// return. A zero byte reached after an instruction ends the process with
// the byte at address 0 as its status; an unknown opcode shows the "X86
// Error" box and ends the process with status 86. A negative count: error 5.
void machine_code_call(const uint16_t* argument_words, int32_t argument_count,
                       int64_t entry_offset);
// BSAVE name, offset, length and BLOAD name [, offset] in the current segment.
void bsave(rt_string* name, int64_t offset, int64_t length);
void bload(rt_string* name, int64_t offset, int32_t offset_given);

}  // namespace basic_runtime

// file_handles_internal.h — what the two halves of the handle layer share:
// the entry table with opening, closing, positions and locks
// (file_handles.cpp), and the transfers with the read-ahead and the gathered
// output (file_transfers.cpp).
#pragma once

#include <cstdint>

#include "runtime/io/file_handles.h"

namespace basic_runtime {

namespace file_handles_internal {

inline bool valid_index(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < file_table.entries.size();
}

inline bool open_entry(int32_t index) { return valid_index(index) && file_at(index).open; }

// What this process writes to a file, or its truncation, must show in the
// bytes every entry of the file reads next: their read-ahead is dropped.
void forget_read_ahead_of(const file_record& written);
// Hands the entry's gathered output to the system. What could not be
// written stays gathered, and its status stays with the entry.
int32_t write_out(file_record& r);
// Before reading or measuring a file: what this process gathered for it
// through any entry is written out. The status is the given entry's own.
int32_t write_out_for(int32_t index);
// Start-up and tests: no output waiting, no read counted.
void reset_file_transfers();

}  // namespace file_handles_internal

}  // namespace basic_runtime

// chain_files.cpp — the state file's names, its exclusive creation and its
// moves without replacing anything.
#include "runtime/session/chain_files.h"

#include <cstdio>

#include "runtime/platform/file_system.h"
#include "runtime/platform/path_names.h"
#include "runtime/platform/whole_file.h"
#include "runtime/session/chain.h"

namespace basic_runtime {

namespace {

// Names run from 100 to 999, which is 900 names, matching the three digits of "chainNNN.tmp".
constexpr int32_t first_number = 100;
constexpr int32_t name_count = 900;  // 100 to 999

// The number `step` places after `number`, within 100 to 999.
int32_t number_after(int32_t number, int32_t step) {
    // Adding name_count after the first % keeps the result non-negative for negative inputs; for
    // example number 998 with step 5 gives (898 + 5) % 900 = 3, so 103.
    return first_number + ((number - first_number + step) % name_count + name_count) % name_count;
}

int32_t number_of(const std::string& name) {
    // Reads the digits at positions 5 to 7; the caller checks is_state_file_name first, so they
    // are digits.
    return (name[5] - '0') * 100 + (name[6] - '0') * 10 + (name[7] - '0');
}

}  // namespace

bool is_state_file_name(const std::string& name) {
    if (name.size() != chain_file_name_length || name.compare(0, 5, "chain") != 0 ||
        name.compare(8, 4, ".tmp") != 0)
        return false;
    for (size_t i = 5; i < 8; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

std::string state_file_name(int32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "chain%03d.tmp", static_cast<int>(number));
    return name;
}

std::string create_state_file(const std::string& directory, int32_t number,
                              const std::vector<uint8_t>& bytes) {
    // A starting number outside 100 to 999 starts at 100 instead.
    if (number < first_number || number >= first_number + name_count) number = first_number;
    for (int32_t step = 0; step < name_count; ++step) {
        const std::string path = directory + state_file_name(number_after(number, step));
        // Only a taken name moves on to the next number; any other failure ends the search at
        // once, and at most 900 names are tried.
        switch (write_new_private_file(path, bytes)) {
            case new_file_status::written: return path;
            case new_file_status::exists: break;
            case new_file_status::failed: return {};
        }
    }
    return {};
}

std::string move_state_file(const std::string& path, const std::string& directory) {
    const std::string name(base_name(path));
    if (!is_state_file_name(name)) return {};
    // Starts from the file's own number, so the file keeps its name when that name is free.
    const int32_t number = number_of(name);
    for (int32_t step = 0; step < name_count; ++step) {
        const std::string to = directory + state_file_name(number_after(number, step));
        // A taken target makes the loop try the next name instead of replacing the target; any
        // other failure answers "".
        switch (rename_path(path, to)) {
            case fs_failure::none: return to;
            case fs_failure::already_exists: break;
            default: return {};
        }
    }
    return {};
}

}  // namespace basic_runtime

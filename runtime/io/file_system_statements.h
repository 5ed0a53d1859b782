// file_system_statements.h — what the file-system and environment
// statements share: the wildcard rules of KILL and FILES, and the environment count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/strings/string_store.h"
#include "runtime/runtime.h"

namespace basic_runtime {

// The directory part of a file pattern: the text up to and including its
// last "/" ("" when there is none).
std::string_view directory_part(std::string_view file_pattern);

// Whether a name matches a pattern: "*" stands for any run of characters,
// "?" for exactly one, everything else for itself (case counts, as in
// Linux names). A pattern ending in ".*" also takes the name without the
// extension ("*.*" takes every name). A name starting with "." matches only
// a pattern starting with ".": hidden files are never taken by accident.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace basic_runtime

// file_system_statements.h — the wildcard rules of KILL and FILES.
#pragma once

#include <string_view>

namespace basic_runtime {

// Whether a name matches a pattern: "*" stands for any run of characters,
// "?" for exactly one, everything else for itself (case counts, as in
// Linux names). A pattern ending in ".*" also takes the name without the
// extension ("*.*" takes every name). A name starting with "." matches only
// a pattern starting with ".": hidden files are never taken by accident.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace basic_runtime

// wildcards.cpp — the "*"/"?" name patterns of KILL and FILES, matched here
// against directory entries (never by a shell).
#include "runtime/io/file_system_statements.h"

namespace basic_runtime {

namespace {

// "*" and "?" over the whole name, by backtracking to the last "*". A "*" in
// the pattern is always the wildcard, also where the name holds a "*".
bool plain_match(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    if (plain_match(pattern, name)) return true;
    // The classic rule: "NAME.*" also names "NAME" without an extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return plain_match(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

}  // namespace basic_runtime

// path_names.h — the two parts of a path name, split at its last "/" (the
// only separator: "\" is a name character on Linux).
#pragma once

#include <string_view>

namespace basic_runtime {

// The directory part: the text up to and including the last "/" ("" when
// there is none).
inline std::string_view directory_part(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The base name: the text after the last "/" (the whole path when there is
// none).
inline std::string_view base_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace basic_runtime

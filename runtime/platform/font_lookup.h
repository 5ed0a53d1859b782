// font_lookup.h — finding an installed font file by its family name through
// the system's font configuration.
#pragma once

#include <string>

namespace basic_runtime {

// The file of the installed font that a family name (fontconfig's pattern
// form, e.g. "DejaVu Sans" or "DejaVu Sans:bold") names; the generic
// families "sans-serif", "serif" and "monospace" name the system's choice.
// False when no installed font has that family (the nearest other font does
// not count), or in a build without font lookup.
bool font_file_of_family(const std::string& family, std::string& path);

}  // namespace basic_runtime

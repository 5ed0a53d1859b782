// font_lookup_fontconfig.cpp — family names resolved by fontconfig, which
// knows every font installed for the system and the user; a build without
// font lookup finds none.
#include "runtime/platform/font_lookup.h"

#ifdef BASIC_RUNTIME_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <mutex>
#endif

namespace basic_runtime {

#ifndef BASIC_RUNTIME_FONTCONFIG

bool font_file_of_family(const std::string&, std::string&) { return false; }

#else

namespace {

// The generic families, which name whatever font the system prefers.
bool is_generic_family(const FcChar8* family) {
    for (const char* generic : {"sans-serif", "serif", "monospace"}) {
        if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(generic)) == 0) return true;
    }
    return false;
}

// Whether one of the font's family names is the one asked for.
bool has_family(FcPattern* font, const FcChar8* family) {
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        if (FcStrCmpIgnoreCase(name, family) == 0) return true;
    }
    return false;
}

}  // namespace

bool font_file_of_family(const std::string& family, std::string& path) {
    if (family.empty() || family.find('\0') != std::string::npos) return false;
    static std::once_flag initialised;
    static bool ready = false;
    std::call_once(initialised, [] { ready = FcInit() == FcTrue; });
    if (!ready) return false;

    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) return false;
    bool found = false;
    FcChar8* wanted = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &wanted) == FcResultMatch) {
        FcChar8* wanted_copy = FcStrCopy(wanted);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        if (match != nullptr && wanted_copy != nullptr &&
            (is_generic_family(wanted_copy) || has_family(match, wanted_copy)) &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            path = reinterpret_cast<const char*>(file);
            found = true;
        }
        if (match != nullptr) FcPatternDestroy(match);
        FcStrFree(wanted_copy);
    }
    FcPatternDestroy(pattern);
    return found;
}

#endif

}  // namespace basic_runtime

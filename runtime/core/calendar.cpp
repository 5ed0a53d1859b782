// calendar.cpp — DATE$ and TIME$ from the local calendar.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/frame/error_codes.h"
#include "runtime/runtime.h"

namespace basic_runtime {

namespace {

// The local time now; false when the calendar clock or the conversion fails.
bool local_now(std::tm& local) {
    const std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr;
}

rt_string* temporary_text(const char* text) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    rt_string* s = string_new(length, 1);
    std::memcpy(s->characters, text, static_cast<size_t>(length));
    return s;
}

}  // namespace

rt_string* date_text() {
    if (error_pending()) return string_new(0, 1);
    std::tm t{};
    if (!local_now(t)) {
        raise_error(error_code::illegal_function_call);
        return string_new(0, 1);
    }
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900);
    return temporary_text(text);
}

rt_string* time_text() {
    if (error_pending()) return string_new(0, 1);
    std::tm t{};
    if (!local_now(t)) {
        raise_error(error_code::illegal_function_call);
        return string_new(0, 1);
    }
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return temporary_text(text);
}

}  // namespace basic_runtime

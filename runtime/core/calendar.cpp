// calendar.cpp — DATE$ and TIME$ from the local calendar.
#include <cstdio>
#include <ctime>

#include "runtime/api/errors.h"
#include "runtime/api/strings.h"
#include "runtime/api/timing.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

namespace {

// The local time now; false when the calendar clock or the conversion fails.
bool local_now(std::tm& local) {
    const std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr;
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
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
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

// message_boxes.cpp — show_message and the "Alert" boxes.
#include <cstdio>

#include "runtime/platform/message_box.h"
#include "runtime/runtime.h"

namespace {
DialogButtons buttons_of_style(int32_t style) {
    switch (style & 0xF) {
        case 1: return DialogButtons::OkCancel;
        case 2: return DialogButtons::AbortRetryIgnore;
        case 3: return DialogButtons::YesNoCancel;
        case 4: return DialogButtons::YesNo;
        case 5: return DialogButtons::RetryCancel;
        default: return DialogButtons::Ok;
    }
}
constexpr int32_t system_modal_style = 0x1000;
}  // namespace

int32_t show_message(const char* text, const char* caption, int32_t style) {
    DialogRequest request{text ? text : "", caption ? caption : "", buttons_of_style(style),
                          (style & system_modal_style) != 0};
    return platform_message_box(request);
}

void alert_box(const char* text) {
    platform_message_box(DialogRequest{text ? text : "", "Alert", DialogButtons::Ok, false});
}

void alert_box_number(int32_t number) {
    char buffer[100] = {};
    std::snprintf(buffer, sizeof buffer, "%d", number);
    alert_box(buffer);
}

// message_boxes.cpp — show_message and the "Alert" boxes.
//
// A box waits for its user, but not past a stop of the program: once the
// runtime is stopping the box goes away, and on the program thread the
// program parks, as at a checkpoint.
#include <cstdio>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/platform/message_box.h"

namespace basic_runtime {

namespace {
DialogButtons buttons_of_style(int32_t style) {
    switch (style & message_buttons) {
        case message_ok_cancel: return DialogButtons::OkCancel;
        case message_abort_retry_ignore: return DialogButtons::AbortRetryIgnore;
        case message_yes_no_cancel: return DialogButtons::YesNoCancel;
        case message_yes_no: return DialogButtons::YesNo;
        case message_retry_cancel: return DialogButtons::RetryCancel;
        default: return DialogButtons::Ok;
    }
}

int32_t ask(DialogRequest request) {
    request.give_up = [] { return lifecycle.stopping.load(std::memory_order_acquire) != 0; };
    const int32_t answer = platform_message_box(request);
    if (answer == dialog_given_up && current_thread() == runtime_thread::program)
        park_program_thread();
    return answer;
}
}  // namespace

int32_t show_message(const char* text, const char* caption, int32_t style) {
    return ask(DialogRequest{text ? text : "",
                             caption ? caption : "",
                             buttons_of_style(style),
                             (style & message_system_modal) != 0,
                             {}});
}

void alert_box(const char* text) {
    ask(DialogRequest{text ? text : "", "Alert", DialogButtons::Ok, false, {}});
}

void alert_box_number(int32_t number) {
    char buffer[100] = {};
    std::snprintf(buffer, sizeof buffer, "%d", number);
    alert_box(buffer);
}

}  // namespace basic_runtime

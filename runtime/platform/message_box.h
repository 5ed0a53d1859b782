// message_box.h — modal message boxes for any thread.
//
// A box goes to the scripted responder when a test installed one, else to an
// X11 dialog on a display connection of its own, else to the terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace basic_runtime {

enum class DialogButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// Answers carry the classic message-box result values.
enum DialogAnswer : int {
    answer_ok = 1,
    answer_cancel = 2,
    answer_abort = 3,
    answer_retry = 4,
    answer_ignore = 5,
    answer_yes = 6,
    answer_no = 7,
};

struct DialogRequest {
    std::string text;     // may hold line breaks
    std::string caption;  // window title
    DialogButtons buttons = DialogButtons::Ok;
    bool keep_above = false;  // system-modal: stays above other windows
    // Asked every few tens of milliseconds while the box waits; true takes
    // the box away without an answer. None: the box waits for its answer.
    std::function<bool()> give_up;
};

// What a box taken away by its give_up answers: no button has this value.
constexpr int dialog_given_up = 0;

// Shows the box and waits for the answer (or dialog_given_up).
int platform_message_box(const DialogRequest& request);

// Tests replace the dialog with a scripted answer; an empty function restores it.
using DialogResponder = std::function<int(const DialogRequest&)>;
void set_dialog_responder(DialogResponder responder);

// The answers of a button set, in button order; the first is the Enter answer.
const std::vector<DialogAnswer>& dialog_answers(DialogButtons buttons);
// What Escape (or no way to ask) answers: No, else Cancel, else the first button.
DialogAnswer dialog_escape_answer(DialogButtons buttons);
// Label of a button ("OK", "Yes", ...).
const char* dialog_answer_label(DialogAnswer answer);

// Back-ends. The X11 one returns nothing when no display can be opened.
std::optional<int> x11_message_box(const DialogRequest& request);
int terminal_message_box(const DialogRequest& request);

}  // namespace basic_runtime

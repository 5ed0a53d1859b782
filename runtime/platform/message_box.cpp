// message_box.cpp — chooses the message-box back-end, and the terminal
// fallback used when there is no X display.
#include "runtime/platform/message_box.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

namespace basic_runtime {

namespace {
// Guards the responder, which set_dialog_responder may replace on one thread while
// platform_message_box reads it on another.
std::mutex responder_mutex;
DialogResponder responder;
}  // namespace

void set_dialog_responder(DialogResponder r) {
    std::lock_guard lock(responder_mutex);
    responder = std::move(r);
}

// The vectors are function statics, so the returned references stay valid for the life of the
// process.
const std::vector<DialogAnswer>& dialog_answers(DialogButtons buttons) {
    static const std::vector<DialogAnswer> ok{answer_ok};
    static const std::vector<DialogAnswer> ok_cancel{answer_ok, answer_cancel};
    static const std::vector<DialogAnswer> abort_retry_ignore{answer_abort, answer_retry,
                                                              answer_ignore};
    static const std::vector<DialogAnswer> yes_no_cancel{answer_yes, answer_no, answer_cancel};
    static const std::vector<DialogAnswer> yes_no{answer_yes, answer_no};
    static const std::vector<DialogAnswer> retry_cancel{answer_retry, answer_cancel};
    switch (buttons) {
        case DialogButtons::Ok: return ok;
        case DialogButtons::OkCancel: return ok_cancel;
        case DialogButtons::AbortRetryIgnore: return abort_retry_ignore;
        case DialogButtons::YesNoCancel: return yes_no_cancel;
        case DialogButtons::YesNo: return yes_no;
        case DialogButtons::RetryCancel: return retry_cancel;
    }
    // Reached only for a value outside the six enumerators.
    return ok;
}

// The outer loop fixes the preference: YesNoCancel answers No although Cancel is also there,
// OkCancel answers Cancel, and AbortRetryIgnore, having neither, answers Abort.
DialogAnswer dialog_escape_answer(DialogButtons buttons) {
    const auto& answers = dialog_answers(buttons);
    for (DialogAnswer wanted : {answer_no, answer_cancel})
        for (DialogAnswer a : answers)
            if (a == wanted) return a;
    return answers.front();
}

const char* dialog_answer_label(DialogAnswer answer) {
    switch (answer) {
        case answer_ok: return "OK";
        case answer_cancel: return "Cancel";
        case answer_abort: return "Abort";
        case answer_retry: return "Retry";
        case answer_ignore: return "Ignore";
        case answer_yes: return "Yes";
        case answer_no: return "No";
    }
    // Reached only for an integer that is none of the seven answers.
    return "?";
}

int platform_message_box(const DialogRequest& request) {
    {
        std::lock_guard lock(responder_mutex);
        // The responder runs with the lock held, so a concurrent set_dialog_responder waits until
        // it returns.
        if (responder) return responder(request);
    }
    // An empty optional means no display could be opened, so the terminal is the last resort.
    if (auto answer = x11_message_box(request)) return *answer;
    return terminal_message_box(request);
}

// Without a display: caption and text go to standard error; the answer is read
// from a terminal on standard input when there is one.
int terminal_message_box(const DialogRequest& request) {
    const auto& answers = dialog_answers(request.buttons);
    std::fprintf(stderr, "%s\n%s\n", request.caption.c_str(), request.text.c_str());
    // With one button or no terminal to read, nothing is asked: the Escape answer is returned at
    // once, so Ok answers OK.
    if (answers.size() == 1 || !isatty(STDIN_FILENO)) {
        std::fflush(stderr);
        return dialog_escape_answer(request.buttons);
    }
    for (;;) {
        // For YesNoCancel the prompt reads "[Yes/No/Cancel] ".
        std::fputc('[', stderr);
        for (size_t i = 0; i < answers.size(); ++i)
            std::fprintf(stderr, "%s%s", i ? "/" : "", dialog_answer_label(answers[i]));
        std::fputs("] ", stderr);
        std::fflush(stderr);
        // A line is read only once one is there, so that giving up is heard.
        for (pollfd input{STDIN_FILENO, POLLIN, 0};;) {
            // The 50 ms timeout sets how often give_up is asked; EINTR only repeats the wait,
            // while another poll error leaves the loop and lets fgets report the failure.
            const int ready = poll(&input, 1, 50);
            if (ready > 0 || (ready < 0 && errno != EINTR)) break;
            if (request.give_up && request.give_up()) return dialog_given_up;
        }
        char line[64];
        // End of input or a read error counts as Escape.
        if (!std::fgets(line, sizeof line, stdin)) return dialog_escape_answer(request.buttons);
        char first = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
        // A bare Enter picks the first button.
        if (first == '\n') return answers.front();
        // The first letter is matched case-insensitively, so "r" picks Retry; a letter that
        // matches no button asks again.
        for (DialogAnswer a : answers)
            if (std::tolower(static_cast<unsigned char>(dialog_answer_label(a)[0])) == first)
                return a;
    }
}

}  // namespace basic_runtime

// dialog_script.h — answers message boxes in unit tests and records what they showed.
#pragma once

#include <cstdio>
#include <vector>

#include "runtime/platform/message_box.h"

using namespace basic_runtime;

class DialogScript {
  public:
    // Every box is answered with `answer` until the script is destroyed.
    // With `echo`, each box is also written to standard error as
    // "[caption] [text]", for death tests whose process ends behind the box.
    explicit DialogScript(int answer = answer_ok, bool echo = false) : answer_(answer) {
        set_dialog_responder([this, echo](const DialogRequest& request) {
            shown.push_back(request);
            if (echo)
                std::fprintf(stderr, "[%s] [%s]\n", request.caption.c_str(), request.text.c_str());
            return answer_;
        });
    }
    ~DialogScript() { set_dialog_responder({}); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    std::vector<DialogRequest> shown;

  private:
    int answer_;
};

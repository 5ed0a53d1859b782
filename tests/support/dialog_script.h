// dialog_script.h — answers message boxes in unit tests and records what they showed.
#pragma once

#include <vector>

#include "runtime/platform/message_box.h"

using namespace basic_runtime;

class DialogScript {
  public:
    // Every box is answered with `answer` until the script is destroyed.
    explicit DialogScript(int answer = answer_ok) : answer_(answer) {
        set_dialog_responder([this](const DialogRequest& request) {
            shown.push_back(request);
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

// Where X protocol errors go once the runtime's own connections are in play:
// the clipboard's and the dialogs' errors are dropped, and every other
// connection's still reach the handler installed before (the window
// library's, here the test's own). Xlib's handler is one per process, so each
// case runs in a process of its own.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <atomic>
#include <cstdlib>
#include <functional>

#include "runtime/platform/clipboard.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/x11_errors.h"

using namespace basic_runtime;

namespace {

bool have_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::atomic<int> errors_seen{0};

int count_error(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow) ++errors_seen;
    return 0;
}

// One BadWindow error on the connection, reported before this returns.
void provoke_error(Display* display) {
    const Window gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XMapWindow(display, gone);
    XSync(display, False);
}

void use_clipboard() { read_clipboard_text(); }

// A dialog that closes at its first chance, after doing `while_open`.
void show_dialog(const std::function<void()>& while_open = [] {}) {
    DialogRequest request{"Closing at once", "x11-errors-test", DialogButtons::Ok, false, {}};
    request.give_up = [&while_open] {
        while_open();
        return true;
    };
    x11_message_box(request);
}

// Installs the test's handler as the window library installs its own, runs
// the scenario, then makes an error on a connection of its own; the exit
// status is 10 + the errors the test's handler saw.
[[noreturn]] void count_errors_after(const std::function<void()>& scenario) {
    XSetErrorHandler(count_error);
    Display* display = XOpenDisplay(nullptr);
    if (!display) std::_Exit(2);
    scenario();
    provoke_error(display);
    // _Exit: the clipboard's thread is still serving.
    std::_Exit(10 + errors_seen.load());
}

struct routing_case {
    const char* name;
    std::function<void()> scenario;
};

const routing_case routing_cases[] = {
    {"the clipboard starts while a dialog is open", [] { show_dialog(use_clipboard); }},
    {"a dialog after the clipboard",
     [] {
         use_clipboard();
         show_dialog();
     }},
    {"the clipboard after a dialog",
     [] {
         show_dialog();
         use_clipboard();
     }},
    {"a dialog within a dialog, the clipboard between",
     [] {
         show_dialog([] {
             use_clipboard();
             show_dialog();
         });
     }},
};

TEST(XErrorsOnTheServer, OtherConnectionsKeepThePreviousHandler) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    for (const routing_case& c : routing_cases) {
        EXPECT_EXIT(count_errors_after(c.scenario), ::testing::ExitedWithCode(11), "")
            << c.name << ": 11 when the test's handler saw the error, 10 when it was swallowed";
    }
}

// A quiet connection's errors are dropped only while it is quiet.
TEST(XErrorsOnTheServer, QuietConnectionsOnly) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    EXPECT_EXIT(
        {
            XSetErrorHandler(count_error);
            Display* quiet = XOpenDisplay(nullptr);
            Display* other = XOpenDisplay(nullptr);
            if (!quiet || !other) std::_Exit(2);
            quiet_x_errors_on(quiet);
            provoke_error(quiet);
            if (errors_seen != 0) std::_Exit(3);
            provoke_error(other);
            if (errors_seen != 1) std::_Exit(4);
            stop_quieting_x_errors_on(quiet);
            provoke_error(quiet);
            std::_Exit(errors_seen == 2 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "")
        << "3: the quiet connection's error went on; 4: the other's was dropped; 5: the "
           "connection stayed quiet";
}

}  // namespace

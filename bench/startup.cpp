// startup.cpp — time from launching the animation to its window showing the
// first 640 x 480 frame: the window of the process at full size with the
// view's blue border in it, read back from the X server.
//
// Beside it, the same time for the window library alone: startup_bare_window
// (built beside this benchmark) opens the same window, resizes it on its first
// display, and shows a 640 x 480 frame drawn as a texture ("bare frame"), or
// with --clear only clears the window to the border's blue ("bare window").
// The three programs are launched in turn, bare window, bare frame,
// animation, again and again, so that other load on the machine falls on all
// of them alike; the medians and the animation's ratio to each are printed.
//
// Needs a display (run under xvfb-run without one). Run by hand:
//   build/bin/bench/startup [launches of each, default 7] [program, default build/bin/animation]
// Prints each launch and the medians, "name: value unit".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "runtime/api/program.h"

extern char** environ;

// The runtime library expects a compiled program; this one has none.
namespace basic_runtime {
void main_routine() {}
}  // namespace basic_runtime

namespace {

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

std::optional<long> pid_of(Display* display, Window window) {
    static const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// A top-level window of the process, 640 x 480, whose view border pixel
// (99, 99) is the border's blue.
bool first_frame_shown(Display* display, pid_t pid) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        if (pid_of(display, children[i]) != pid) continue;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
            a.width != 640 || a.height != 480)
            continue;
        XImage* image = XGetImage(display, children[i], 99, 99, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) continue;
        shown = (XGetPixel(image, 0, 0) & 0xFFFFFF) == 0x0000AA;
        XDestroyImage(image);
    }
    if (children) XFree(children);
    return shown;
}

struct contender {
    std::string name;  // figure names start with it
    std::vector<std::string> command;
    std::vector<double> seconds;
};

// Seconds from starting the command to its first 640 x 480 frame on the
// screen; nothing when it cannot be started or shows none within 30 s.
std::optional<double> time_to_first_frame(Display* display,
                                          const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        std::fprintf(stderr, "startup: cannot start %s\n", arguments[0]);
        return std::nullopt;
    }
    const auto limit = start + std::chrono::seconds(30);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < limit) {
        shown = first_frame_shown(display, pid);
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "startup: %s showed no first frame within 30 s\n", arguments[0]);
        return std::nullopt;
    }
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The bare window program, built beside this benchmark.
std::string bare_window_program() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "build/bin/bench/startup_bare_window";
    const std::string self(path, static_cast<size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "startup_bare_window";
}

}  // namespace

int main(int argc, char** argv) {
    const int launches = std::max(1, argc > 1 ? std::atoi(argv[1]) : 7);
    const std::string program = argc > 2 ? argv[2] : "build/bin/animation";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup: no X display (run it under xvfb-run)\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    const std::string bare = bare_window_program();
    contender contenders[] = {{"startup_bare_window", {bare, "--clear"}, {}},
                              {"startup_bare_frame", {bare}, {}},
                              {"startup", {program}, {}}};
    for (int launch = 1; launch <= launches; ++launch) {
        for (contender& c : contenders) {
            const std::optional<double> seconds = time_to_first_frame(display, c.command);
            if (!seconds) return 1;
            std::printf("%s_run_%d: %.3f s\n", c.name.c_str(), launch, *seconds);
            c.seconds.push_back(*seconds);
        }
    }
    for (const contender& c : contenders)
        std::printf("%s_median: %.3f s\n", c.name.c_str(), median(c.seconds));
    const double ours = median(contenders[2].seconds);
    std::printf("startup_ratio_to_bare_window: %.2f\n", ours / median(contenders[0].seconds));
    std::printf("startup_ratio_to_bare_frame: %.2f\n", ours / median(contenders[1].seconds));
    XCloseDisplay(display);
    return 0;
}

// startup.cpp — time from launching the animation to its window showing the
// first 640 x 480 frame: the window of the process at full size with the
// view's blue border in it, read back from the X server.
//
// Needs a display (run under xvfb-run without one). Run by hand:
//   build/bin/bench/startup [program, default build/bin/animation] [runs, default 5]
// Prints each run and the median, "name: value unit".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : "build/bin/animation";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup: no X display (run it under xvfb-run)\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        pid_t pid = 0;
        char* child_argv[] = {const_cast<char*>(program.c_str()), nullptr};
        const auto start = std::chrono::steady_clock::now();
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, child_argv, environ) != 0) {
            std::fprintf(stderr, "startup: cannot start %s\n", program.c_str());
            return 1;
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
            std::fprintf(stderr, "startup: no first frame within 30 s\n");
            return 1;
        }
        std::printf("startup_run_%d: %.3f s\n", run + 1, seconds);
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    std::printf("startup_median: %.3f s\n", times[times.size() / 2]);
    XCloseDisplay(display);
    return 0;
}

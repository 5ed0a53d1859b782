// idle_pipeline.cpp — processor time the display pipeline takes while the
// screen does not change: the window thread (presenter) and the housekeeping
// thread (frame producer) of a program that has drawn once and sleeps.
//
// Needs a display (run under xvfb-run without one). Run by hand:
//   build/bin/bench/idle_pipeline [program, default build/bin/tests/idle_screen] [seconds, default
//   10]
// Prints each thread's share of one core, the sum of the two, and how many
// times a second the window's contents were redrawn (buffer swaps, counted
// by the X damage extension; the goal is none while nothing changes).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#ifdef HAVE_XDAMAGE
#include <X11/extensions/Xdamage.h>
#endif
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include "runtime/api/program.h"

extern char** environ;

// The runtime library expects a compiled program; this one has none.
namespace basic_runtime {
void main_routine() {}
}  // namespace basic_runtime

namespace {

// Processor ticks (user + system) of each named thread of the process.
std::map<std::string, long long> thread_ticks(pid_t pid) {
    std::map<std::string, long long> ticks;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return ticks;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string base = tasks + "/" + entry->d_name;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        std::string stat;
        std::getline(std::ifstream(base + "/stat"), stat);
        // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoll(field);
            if (i == 15) stime = std::stoll(field);
        }
        ticks[name] += utime + stime;
    }
    closedir(dir);
    return ticks;
}

// The top-level window of the process (by _NET_WM_PID), or None.
Window window_of(Display* display, pid_t pid) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data != nullptr && items == 1 && *reinterpret_cast<long*>(data) == pid)
            found = children[i];
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : "build/bin/tests/idle_screen";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    pid_t pid = 0;
    char* child_argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, child_argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return 1;
    }
    // Let the window open and the first frames pass.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Display* display = XOpenDisplay(nullptr);
    long redraws = -1;
#ifdef HAVE_XDAMAGE
    int damage_event = 0, damage_error = 0;
    Damage damage = 0;
    if (display != nullptr && XDamageQueryExtension(display, &damage_event, &damage_error)) {
        if (const Window window = window_of(display, pid); window != None) {
            damage = XDamageCreate(display, window, XDamageReportNonEmpty);
            XSync(display, False);
            redraws = 0;
        }
    }
#endif
    const auto before = thread_ticks(pid);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
#ifdef HAVE_XDAMAGE
        while (redraws >= 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify) {
                ++redraws;
                XDamageSubtract(display, damage, None, None);
            }
        }
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto after = thread_ticks(pid);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    double pipeline = 0;
    for (const auto& [name, ticks] : after) {
        const auto earlier = before.find(name);
        const long long used = ticks - (earlier == before.end() ? 0 : earlier->second);
        const double percent = 100.0 * static_cast<double>(used) / ticks_per_second / elapsed;
        std::printf("%s: %.2f %% of one core\n", name.c_str(), percent);
        if (name == "window" || name == "housekeeping") pipeline += percent;
    }
    std::printf("idle pipeline (window + housekeeping): %.2f %% of one core\n", pipeline);
    if (redraws >= 0)
        std::printf("idle redraws: %.1f per second\n", static_cast<double>(redraws) / elapsed);
    else
        std::printf("idle redraws: not counted (no X damage extension)\n");
    if (display != nullptr) XCloseDisplay(display);
    return 0;
}

// x_session.cpp — process control and X requests for the end-to-end tests.
// gtest before the X headers, whose macros (None, Bool) its names would meet.
#include <gtest/gtest.h>

#include "x_session.h"

#include <X11/Xatom.h>
#ifdef HAVE_XDAMAGE
#include <X11/extensions/Xdamage.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include "runtime/api/window.h"

// The test's own environment, copied into each started program except where ProgramStart changes
// it.
extern char** environ;

// Builds argv from the path and args, then the child's environment: every inherited variable whose
// name appears in start.environment is dropped, and only changes with a value are added back. For
// example, {("DISPLAY", ":5"), ("HOME", none)} removes the inherited DISPLAY and HOME and appends
// DISPLAY=:5. Throws when the program cannot be started.
ProgramUnderTest::ProgramUnderTest(const std::string& path, const std::vector<std::string>& args,
                                   const ProgramStart& start) {
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv and envp point into the strings of words and variables, which stay alive until
    // posix_spawn has returned.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // The name is the text before the first '='; an entry without '=' counts as a name in
        // full, because find gives npos and substr then takes everything.
        const std::string name = variable.substr(0, variable.find('='));
        const bool replaced = std::any_of(start.environment.begin(), start.environment.end(),
                                          [&](const auto& change) { return change.first == name; });
        if (!replaced) variables.push_back(variable);
    }
    for (const auto& [name, value] : start.environment)
        if (value) variables.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard error is redirected. The file is truncated on each start and created with mode
    // 0644, less the umask. Standard input and output are inherited.
    if (!start.error_file.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, start.error_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn takes the path as given, with no PATH search, and reports failure through its
    // return value rather than errno.
    const int failed =
        posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + path);
}

// Reaps the killed child, giving it up to 5 s, so that no zombie outlives the test.
ProgramUnderTest::~ProgramUnderTest() {
    if (running()) {
        kill(pid_, SIGKILL);
        wait_for_exit(std::chrono::seconds(5));
    }
}

// A zero limit makes wait_for_exit run its loop exactly once, as a single nonblocking waitpid.
bool ProgramUnderTest::running() { return !wait_for_exit(std::chrono::milliseconds(0)); }

// Polls waitpid every 5 ms until the child is reaped or the limit passes. The status is kept in
// status_ because a child can be reaped only once; later calls return it without asking again. A
// child killed by SIGKILL (9) reports 128 + 9 = 137.
std::optional<int> ProgramUnderTest::wait_for_exit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int raw = 0;
        // Any result other than pid_ (0 while the child runs) leaves status_ empty, and the loop
        // goes on until the deadline.
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

namespace {
// Failed requests, such as queries on a window that is already gone, are ignored here instead of
// going to the default Xlib handler, which ends the process. XSetErrorHandler sets this for every
// connection in the process.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Reads one 32-bit CARDINAL from _NET_WM_PID. Xlib hands format-32 data back as an array of long,
// hence the long read. The result is empty when the property is missing or has another type.
std::optional<long> window_pid(Display* display, Window window) {
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// An unnamed window gives an empty title, so searching for "" also matches windows without
// WM_NAME.
std::string window_title(Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}
}  // namespace

// An explicit name takes precedence over DISPLAY; with neither, the result is null at once.
// Otherwise the connection is retried every 20 ms for up to 10 s.
Display* open_test_display(const std::string& name) {
    const char* variable = std::getenv("DISPLAY");
    const std::string display_name = !name.empty() ? name : variable ? variable : "";
    if (display_name.empty()) return nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (Display* display = XOpenDisplay(display_name.c_str())) return display;
        if (std::chrono::steady_clock::now() >= end) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Throws instead of returning, so a test without a display fails at construction.
XSession::XSession(const std::string& display_name) {
    display_ = open_test_display(display_name);
    if (!display_) throw std::runtime_error("no X display");
    XSetErrorHandler(ignore_x_errors);
}

XSession::~XSession() {
    if (display_) XCloseDisplay(display_);
}

// Only direct children of the root window are examined. Each pass scans them in the order
// XQueryTree gives, bottom to top, and returns the first one whose _NET_WM_PID and title both
// match. The do-while makes at least one pass even with a zero limit.
std::optional<Window> XSession::find_window(int pid, const std::string& title,
                                            std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        Window root_return, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                       &count)) {
            std::optional<Window> found;
            for (unsigned int i = 0; i < count && !found; ++i) {
                auto owner = window_pid(display_, children[i]);
                if (owner && *owner == pid && window_title(display_, children[i]) == title)
                    found = children[i];
            }
            if (children) XFree(children);
            if (found) return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

// XSync first makes the server handle earlier requests; a vanished window then makes
// XGetWindowAttributes return 0, and the BadWindow error is ignored.
bool XSession::window_exists(Window window) {
    XWindowAttributes attributes;
    XSync(display_, False);
    return XGetWindowAttributes(display_, window, &attributes) != 0;
}

// Zeroed attributes make a failed query answer (0, 0). The size excludes the border.
std::pair<int, int> XSession::window_size(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
}

// A ClientMessage sent to the window with an empty event mask goes to the client that created it.
// data.l[1] holds the timestamp slot of the WM_DELETE_WINDOW protocol. XFlush sends the message
// without waiting for a reply.
void XSession::send_close_request(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

// SubstructureNotify on the root yields a CreateNotify for each new top-level window. XSync puts
// the selection in place before the caller starts a program.
void XSession::watch_new_windows() {
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

// This is the only place events are read from the session's connection, and it files them into the
// two maps. Keeping ConfigureNotify only where event equals window keeps the window's own
// StructureNotify copy and skips the root's substructure copy. Repeats are collapsed: 640x480,
// 640x480, 800x600 are stored as two entries.
void XSession::drain_events() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == CreateNotify)
            created_sizes_[event.xcreatewindow.window] = {event.xcreatewindow.width,
                                                          event.xcreatewindow.height};
        if (event.type == ConfigureNotify && event.xconfigure.window == event.xconfigure.event) {
            auto& sizes = size_changes_[event.xconfigure.window];
            const std::pair<int, int> size{event.xconfigure.width, event.xconfigure.height};
            if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
        }
    }
}

// The result is empty unless watch_new_windows was called before the window was created.
std::optional<std::pair<int, int>> XSession::created_size(Window window) {
    drain_events();
    auto found = created_sizes_.find(window);
    if (found == created_sizes_.end()) return std::nullopt;
    return found->second;
}

// A failed attribute query or image read gives an empty Screenshot. The 24-bit mask matches
// 0xRRGGBB only on a visual with 8-bit red, green and blue in that order.
Screenshot XSession::capture(Window window) {
    Screenshot shot;
    XWindowAttributes attributes{};
    XSync(display_, False);
    if (!XGetWindowAttributes(display_, window, &attributes)) return shot;
    XImage* image =
        XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels[static_cast<size_t>(y) * shot.width + x] =
                static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return shot;
}

// Each attempt takes a fresh capture and counts mismatches in the chosen rows. Only the count from
// the final attempt is returned, and only its picture is saved.
int XSession::wait_for_picture(Window window, const std::function<uint32_t(int, int)>& expected,
                               const std::string& failure_file, int first_row, int last_row,
                               int attempts) {
    Screenshot shot;
    int wrong = -1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shot = capture(window);
        if (shot.empty()) return -1;
        // Computed again for every shot, since the window's height can change between attempts.
        const int last = last_row < 0 ? shot.height - 1 : std::min(last_row, shot.height - 1);
        wrong = 0;
        for (int y = first_row; y <= last; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.at(x, y) != expected(x, y)) ++wrong;
        // A picture without the rows asked for is no match.
        if (last < last_row) wrong += (last_row - last) * shot.width;
        if (wrong == 0) return 0;
    }
    shot.save_ppm(failure_file);
    return wrong;
}

// Writes a P6 header, then 3 bytes per pixel; 0xAA0000 is written as AA 00 00. An unopenable path
// writes nothing and reports nothing.
void Screenshot::save_ppm(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (uint32_t pixel : pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

// Only flushes, so the call returns before the server or the program has applied the size; callers
// follow it with wait_for_size.
void XSession::resize_window(Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
}

// XSync makes the server handle the move before the call returns. The program's redraw at the new
// place may still come later.
void XSession::move_window(Window window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
}

// Polls every 20 ms; the do-while checks at least once, even with a zero limit.
bool XSession::wait_for_size(Window window, int width, int height,
                             std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (window_size(window) == std::make_pair(width, height)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Both phases, waiting until the window is viewable and then waiting for drawing, share one
// deadline.
bool XSession::wait_until_drawn(Window window, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window, &attributes) &&
            attributes.map_state == IsViewable)
            break;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#ifdef HAVE_XDAMAGE
    // A connection of its own, so that no event XSession notes is taken here.
    Display* watcher = open_test_display();
    if (!watcher) return false;
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(watcher, &damage_event, &damage_error)) {
        XCloseDisplay(watcher);
        return false;
    }
    // ReportNonEmpty sends one event when the damage region turns from empty to nonempty. Once the
    // damage is cleared below, the program's next drawing is reported.
    const Damage damage = XDamageCreate(watcher, window, XDamageReportNonEmpty);
    XSync(watcher, False);
    // A new damage object reports what the window holds at once; that is no drawing.
    while (XPending(watcher) > 0) {
        XEvent event;
        XNextEvent(watcher, &event);
    }
    // Passing None for both regions clears all accumulated damage.
    XDamageSubtract(watcher, damage, None, None);
    XEvent expose{};
    expose.xexpose.type = Expose;
    expose.xexpose.window = window;
    // 16384 × 16384 from (0, 0) covers the whole inside of any window these tests create.
    expose.xexpose.width = 1 << 14;
    expose.xexpose.height = 1 << 14;
    XSendEvent(watcher, window, False, NoEventMask, &expose);
    XFlush(watcher);
    bool drawn = false;
    while (!drawn) {
        while (!drawn && XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
            drawn = event.type == damage_event + XDamageNotify;
        }
        // The remaining time bounds poll on the connection's socket, so waiting does not spin;
        // XPending then reads whatever has arrived.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (drawn || left <= 0) break;
        pollfd connection{ConnectionNumber(watcher), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
    XDamageDestroy(watcher, damage);
    XCloseDisplay(watcher);
    return drawn;
#else
    // Without the extension, being viewable is taken as drawn.
    return true;
#endif
}

// Translating the window's (0, 0) to root coordinates gives the inside's position, past the
// border. A failed translation leaves (0, 0).
std::pair<int, int> XSession::window_position(Window window) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

// XSelectInput replaces this connection's mask on the window. Events already queued are drained
// and their sizes discarded, so only later changes count.
void XSession::watch_window(Window window) {
    XSelectInput(display_, window, StructureNotifyMask);
    drain_events();
    size_changes_[window].clear();
}

// The moved-from vector is left in an unspecified state; clear makes it empty, so the next call
// returns only newer sizes.
std::vector<std::pair<int, int>> XSession::size_changes(Window window) {
    drain_events();
    auto changes = std::move(size_changes_[window]);
    size_changes_[window].clear();
    return changes;
}

// A failed ASSERT returns from this helper only; the calling test still runs to its end.
void expect_program_picture(const std::string& program_path,
                            const std::function<uint32_t(int, int)>& expected,
                            const std::string& failure_file) {
    using namespace std::chrono_literals;
    XSession x;
    ProgramUnderTest program(program_path);
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    // The window is placed at (20, 20) before its size is awaited and its picture checked.
    x.move_window(*window, 20, 20);
    ASSERT_TRUE(x.wait_for_size(*window, 640, 480, 30s));

    EXPECT_EQ(x.wait_for_picture(*window, expected, failure_file), 0)
        << "pixels differing from the expected picture (-1: unreadable)";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

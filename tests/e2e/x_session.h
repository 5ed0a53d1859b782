// x_session.h — driving a real program in a real window: starting it, finding
// its window, sending what a window manager sends, and waiting for its end.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "runtime/api/window.h"

// How a program is started besides its arguments.
struct ProgramStart {
    // Environment variables to set (a value) or to remove (none); the rest is
    // the test's own environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // Standard error goes to this file when given.
    std::string error_file;
};

// A program started for a test; killed when the object dies if still running.
class ProgramUnderTest {
  public:
    explicit ProgramUnderTest(const std::string& path, const std::vector<std::string>& args = {},
                              const ProgramStart& start = {});
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    int pid() const { return pid_; }
    // Exit status once the program ended within the time; nothing if it still runs.
    // A program killed by a signal reports 128 + the signal number.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
    bool running();

  private:
    int pid_ = -1;
    std::optional<int> status_;
};

// The pixels of a window's inside, 0xRRGGBB, rows top to bottom.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
    // Writes the picture as a binary PPM, for looking at a failure.
    void save_ppm(const std::string& path) const;
};

// A connection to the display named (DISPLAY when the name is empty), or
// null without one. A server whose last client has just left resets, and
// refuses connections while it does (Xvfb unless started with -noreset); the
// connection is tried again until the server takes it, for a few seconds at
// most.
Display* open_test_display(const std::string& name = "");

class XSession {
  public:
    // A session on the display named, DISPLAY when the name is empty.
    explicit XSession(const std::string& display_name = "");
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    Display* display() const { return display_; }

    // Top-level window of the process with the title, waiting up to the limit.
    std::optional<Window> find_window(int pid, const std::string& title,
                                      std::chrono::milliseconds limit);
    bool window_exists(Window window);
    // Size of the window's inside.
    std::pair<int, int> window_size(Window window);
    // The close button, as a window manager reports it: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void send_close_request(Window window);

    // From the call on, the sizes top-level windows are created with are noted.
    void watch_new_windows();
    // The size a window was created with, if it was created while watched.
    std::optional<std::pair<int, int>> created_size(Window window);

    // From the call on, the sizes the window takes are noted.
    void watch_window(Window window);
    // The sizes the watched window took since the last call, in order.
    std::vector<std::pair<int, int>> size_changes(Window window);

    // What the user sees of the window; empty if it cannot be read.
    Screenshot capture(Window window);
    // Reads the window back, up to `attempts` times 50 ms apart, until every
    // pixel of rows first_row to last_row (-1: the last row) equals
    // expected(x, y). Answers the number of differing pixels in the last
    // picture, -1 at once when a picture cannot be read, and saves a
    // differing picture as failure_file.
    int wait_for_picture(Window window, const std::function<uint32_t(int, int)>& expected,
                         const std::string& failure_file, int first_row = 0, int last_row = -1,
                         int attempts = 40);
    // The window's size changed from outside, as a user dragging its border would.
    void resize_window(Window window, int width, int height);
    // Puts the window at (x, y) on the desktop (where a window manager would place it).
    void move_window(Window window, int x, int y);
    // Waits until the window is on the screen and has drawn its picture since
    // the call: it is asked to (an Expose, as the server sends when a covered
    // part shows) and its drawing is seen through the damage extension, so
    // the picture reflects what the program knows of the window by then.
    // Without the extension only the first part can be seen. False when the
    // time ran out.
    bool wait_until_drawn(Window window, std::chrono::milliseconds limit);
    // Waits until the window's inside has the size; false when the time ran out.
    bool wait_for_size(Window window, int width, int height, std::chrono::milliseconds limit);
    // The desktop position of the window's inside.
    std::pair<int, int> window_position(Window window);

  private:
    void drain_events();

    Display* display_ = nullptr;
    std::map<Window, std::pair<int, int>> created_sizes_;
    std::map<Window, std::vector<std::pair<int, int>>> size_changes_;
};

// The usual look at a test program's picture: starts the program, waits for
// its 640 x 480 window, expects every pixel of the window to become
// expected(x, y) (a differing picture is saved as failure_file), then closes
// the window as a window manager does and expects exit status 0.
void expect_program_picture(const std::string& program,
                            const std::function<uint32_t(int, int)>& expected,
                            const std::string& failure_file);

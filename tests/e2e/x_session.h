// x_session.h — driving a real program in a real window: starting it, finding
// its window, sending what a window manager sends, and waiting for its end.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program started for a test; killed when the object dies if still running.
class ProgramUnderTest {
  public:
    explicit ProgramUnderTest(const std::string& path, const std::vector<std::string>& args = {});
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

class XSession {
  public:
    XSession();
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

  private:
    Display* display_ = nullptr;
};

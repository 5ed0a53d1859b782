// x11_display.cpp — the runtime's first display connection, the window
// manager check, and what a lost server leads to.
#include "runtime/platform/display_connection.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace basic_runtime {

namespace {

// This mutex guards the lazy opening of first_connection, which is kept open for the rest of the
// process.
std::mutex first_connection_mutex;
Display* first_connection = nullptr;
std::atomic<void (*)()> lost_handler{nullptr};
std::once_flag io_error_handler_installed;

// The handler from set_display_lost_handler runs first. If it returns, or none is set, the process
// ends with status 1.
[[noreturn]] void connection_lost() {
    if (void (*handler)() = lost_handler.load()) handler();
    // Nobody asked for more (tests of this layer alone): end as Xlib would,
    // but without running exit handlers under other threads.
    std::fputs("X connection lost\n", stderr);
    _exit(1);
}

// Because connection_lost never returns, no int is ever returned here.
int on_io_error(Display*) { connection_lost(); }

#ifdef RUNTIME_HAVE_IO_ERROR_EXIT_HANDLER
void on_io_error_exit(Display*, void*) { connection_lost(); }
#endif

void install_io_error_handler() {
    // call_once installs the process-wide handler once, whichever of runtime_display_connection or
    // watch_display_connection runs first.
    std::call_once(io_error_handler_installed, [] { XSetIOErrorHandler(on_io_error); });
}

}  // namespace

bool connect_to_display() { return runtime_display_connection() != nullptr; }

void* runtime_display_connection() {
    std::lock_guard lock(first_connection_mutex);
    if (!first_connection) {
        // The handler is installed before XOpenDisplay, so a loss right after opening already
        // reaches connection_lost.
        install_io_error_handler();
        first_connection = XOpenDisplay(nullptr);
        if (first_connection) watch_display_connection(first_connection);
    }
    return first_connection;
}

void confirm_display_connection() {
    Display* display = nullptr;
    {
        std::lock_guard lock(first_connection_mutex);
        display = first_connection;
    }
    // The pointer is copied under the lock, and the sync happens outside it, so the round trip
    // does not hold the mutex.
    if (display) XSync(display, False);
}

std::string display_name() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

bool window_manager_running() {
    Display* display = nullptr;
    {
        std::lock_guard lock(first_connection_mutex);
        display = first_connection;
    }
    if (!display) return false;
    XWindowAttributes root{};
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root)) return false;
    // all_event_masks combines every client's selection on the root. The server lets only one
    // client select SubstructureRedirect.
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

void set_display_lost_handler(void (*handler)()) { lost_handler.store(handler); }

void watch_display_connection(void* display) {
    install_io_error_handler();
#ifdef RUNTIME_HAVE_IO_ERROR_EXIT_HANDLER
    // This handler is set per connection, so each watched connection needs its own call.
    XSetIOErrorExitHandler(static_cast<Display*>(display), on_io_error_exit, nullptr);
#else
    (void)display;
#endif
}

}  // namespace basic_runtime

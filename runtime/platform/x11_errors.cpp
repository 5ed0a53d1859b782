// x11_errors.cpp — the process's one X error handler: it drops errors on the
// connections the runtime made quiet and passes the rest on.
#include "runtime/platform/x11_errors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace basic_runtime {

namespace {

// Xlib may report an error on any thread at any time up to the process's
// end, so what the handler reads is never destroyed.
std::mutex& quiet_mutex = *new std::mutex;
std::vector<Display*>& quiet_displays = *new std::vector<Display*>;
std::atomic<XErrorHandler> previous_handler{nullptr};
std::once_flag router_installed;

bool is_quiet(Display* display) {
    std::lock_guard lock(quiet_mutex);
    return std::find(quiet_displays.begin(), quiet_displays.end(), display) != quiet_displays.end();
}

int route_x_error(Display* display, XErrorEvent* error) {
    if (is_quiet(display)) return 0;
    // Xlib hands out its default handler as the previous one, never null.
    const XErrorHandler previous = previous_handler.load();
    return previous ? previous(display, error) : 0;
}

}  // namespace

void quiet_x_errors_on(void* display) {
    std::call_once(router_installed,
                   [] { previous_handler.store(XSetErrorHandler(route_x_error)); });
    std::lock_guard lock(quiet_mutex);
    quiet_displays.push_back(static_cast<Display*>(display));
}

void stop_quieting_x_errors_on(void* display) {
    std::lock_guard lock(quiet_mutex);
    const auto found =
        std::find(quiet_displays.begin(), quiet_displays.end(), static_cast<Display*>(display));
    if (found != quiet_displays.end()) quiet_displays.erase(found);
}

}  // namespace basic_runtime

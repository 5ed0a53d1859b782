// x11_window_events.cpp — the window-procedure additions on X11.
//
// A wire-to-event hook sees every event as Xlib decodes it from the
// connection, before it enters the queue that the window library reads; so a
// close request can be taken without a race against the library.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include "runtime/platform/x11_window_events.h"

namespace {
using wire_converter = Bool (*)(Display*, XEvent*, xEvent*);

wire_converter previous_client_message = nullptr;
Atom wm_protocols = None;
Atom wm_delete_window = None;
Window filtered_window = None;
void (*close_handler)() = nullptr;

Bool filter_client_message(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_client_message(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.window == filtered_window &&
        event->xclient.message_type == wm_protocols && event->xclient.format == 32 &&
        static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_window) {
        close_handler();
        return False;
    }
    return keep;
}
}  // namespace

void install_window_event_filter(void* display_handle, unsigned long window,
                                 void (*on_close)()) {
    auto* display = static_cast<Display*>(display_handle);
    XLockDisplay(display);
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    filtered_window = window;
    close_handler = on_close;
    previous_client_message = XESetWireToEvent(display, ClientMessage, filter_client_message);
    XUnlockDisplay(display);
}

void mark_window_process(void* display_handle, unsigned long window) {
    auto* display = static_cast<Display*>(display_handle);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XFlush(display);
}

void wait_for_window_events(void* display_handle, int timeout_ms) {
    auto* display = static_cast<Display*>(display_handle);
    if (XPending(display) > 0) return;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, timeout_ms);
}

void prepare_x11_threads() { XInitThreads(); }

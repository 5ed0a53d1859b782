// clipboard_x11.cpp — the clipboard as the X11 CLIPBOARD selection. A
// service thread of its own owns a display connection and a hidden window:
// it asks the owner for the text (UTF8_STRING, else STRING), and while we
// own the selection it answers the requests of other clients (TARGETS,
// UTF8_STRING, STRING) until another client takes it.
//
// Hand-over: a caller puts its request under `service_mutex`, wakes the
// thread through a pipe and waits on `request_done`; only the service thread
// touches the connection after it has started.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "runtime/platform/clipboard.h"
#include "runtime/platform/display_connection.h"
#include "runtime/platform/x11_errors.h"

namespace basic_runtime {

namespace {

using namespace std::chrono_literals;

// How long one step of a transfer may take the other client.
constexpr int reply_limit_ms = 2000;

enum class request_kind { none, read, write };

// The service thread lives as long as the process, so what it waits on is
// never destroyed: a normal exit cannot pull it away under the thread.
std::mutex& caller_mutex = *new std::mutex;  // one request at a time
std::mutex& service_mutex = *new std::mutex;
std::condition_variable& request_done = *new std::condition_variable;
request_kind pending_request = request_kind::none;
std::string request_text;  // the text to write, then the text read
uint64_t requests_asked = 0, requests_done = 0;

Display* display = nullptr;
int wake_pipe[2] = {-1, -1};
Window window = 0;
Atom clipboard_atom, targets_atom, utf8_atom, incr_atom, transfer_atom, stamp_atom;

// Service thread only: the text we serve while we own the selection.
bool owning = false;
std::string owned_text;

std::string latin1_to_utf8(const unsigned char* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// Latin-1 for STRING requests: characters beyond it become "?".
std::string utf8_to_latin1(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size())
            out += static_cast<char>(((c & 0x03) << 6) | (text[i + 1] & 0x3F));
        else
            out += '?';
        i += length;
    }
    return out;
}

void answer_request(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Obsolete clients name no property: the target is used instead.
    const Atom property = request.property == None ? request.target : request.property;
    if (owning && request.selection == clipboard_atom) {
        if (request.target == targets_atom) {
            const Atom targets[] = {targets_atom, utf8_atom, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 3);
            reply.property = property;
        } else if (request.target == utf8_atom || request.target == XA_STRING) {
            const std::string data =
                request.target == utf8_atom ? owned_text : utf8_to_latin1(owned_text);
            // One property holds it; a text too large for one request is refused.
            const long request_words =
                std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display));
            if (static_cast<long>(data.size()) < request_words * 4 - 1024) {
                XChangeProperty(display, request.requestor, property, request.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
                reply.property = property;
            }
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

// Events that concern ownership, whenever they come.
void handle_event(const XEvent& event) {
    if (event.type == SelectionRequest) {
        answer_request(event.xselectionrequest);
    } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard_atom) {
        owning = false;
        owned_text.clear();
    }
}

// Waits for an event the predicate takes, answering other clients meanwhile;
// false after reply_limit_ms without one.
template <typename Wanted>
bool wait_for_event(Wanted wanted, XEvent& found) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply_limit_ms);
    for (;;) {
        while (XPending(display)) {
            XNextEvent(display, &found);
            if (wanted(found)) return true;
            handle_event(found);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

// The server's time now, for taking the selection: a property change on our
// window reports it.
Time server_time() {
    XChangeProperty(display, window, stamp_atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    if (!wait_for_event(
            [](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window &&
                       e.xproperty.atom == stamp_atom;
            },
            event))
        return CurrentTime;
    return event.xproperty.time;
}

void take_selection(const std::string& text) {
    owned_text = text;
    XSetSelectionOwner(display, clipboard_atom, window, server_time());
    owning = XGetSelectionOwner(display, clipboard_atom) == window;
    if (!owning) owned_text.clear();
}

// Reads and deletes the transfer property; false when it cannot be read.
bool take_property(Atom& type, std::string& bytes) {
    unsigned char* data = nullptr;
    int format = 0;
    unsigned long items = 0, after = 0;
    if (XGetWindowProperty(display, window, transfer_atom, 0, LONG_MAX / 4, True,
                           AnyPropertyType, &type, &format, &items, &after, &data) != Success)
        return false;
    bytes.clear();
    if (data) {
        if (format == 8) bytes.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return true;
}

// The owner's text in one target; false when it gives none.
bool convert_selection(Atom target, std::string& text) {
    XDeleteProperty(display, window, transfer_atom);
    XConvertSelection(display, clipboard_atom, target, transfer_atom, window, CurrentTime);
    XEvent event;
    if (!wait_for_event([](const XEvent& e) { return e.type == SelectionNotify; }, event))
        return false;
    if (event.xselection.property == None) return false;
    Atom type = None;
    std::string bytes;
    if (!take_property(type, bytes)) return false;
    if (type == incr_atom) {
        // Large texts come in pieces: each new value of the property is the
        // next piece, taken by deleting it; an empty piece ends.
        bytes.clear();
        for (;;) {
            if (!wait_for_event(
                    [](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == window &&
                               e.xproperty.atom == transfer_atom &&
                               e.xproperty.state == PropertyNewValue;
                    },
                    event))
                return false;
            std::string piece;
            if (!take_property(type, piece)) return false;
            if (piece.empty()) break;
            bytes += piece;
        }
    }
    text = target == XA_STRING
               ? latin1_to_utf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())
               : bytes;
    return true;
}

std::string read_selection() {
    // The server says who owns the clipboard now: another client may have
    // taken it before its SelectionClear reached us.
    const Window owner = XGetSelectionOwner(display, clipboard_atom);
    if (owner == None) return {};
    if (owning && owner == window) return owned_text;
    std::string text;
    if (convert_selection(utf8_atom, text) || convert_selection(XA_STRING, text)) return text;
    return {};
}

void service_loop() {
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            handle_event(event);
        }
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        poll(waits, 2, -1);
        char drained[64];
        while (read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
        request_kind kind;
        std::string text;
        {
            std::lock_guard lock(service_mutex);
            kind = pending_request;
            text = std::move(request_text);
            pending_request = request_kind::none;
        }
        if (kind == request_kind::none) continue;
        if (kind == request_kind::write)
            take_selection(text);
        else
            text = read_selection();
        XFlush(display);
        {
            std::lock_guard lock(service_mutex);
            request_text = kind == request_kind::read ? std::move(text) : std::string();
            ++requests_done;
        }
        request_done.notify_all();
    }
}

// Opens the connection and starts the service thread, once; false without
// a display.
bool service_started() {
    static const bool started = [] {
        display = XOpenDisplay(nullptr);
        if (!display) return false;
        watch_display_connection(display);
        if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            XCloseDisplay(display);
            display = nullptr;
            return false;
        }
        // Errors on our connection (a requestor window that vanished) are dropped.
        quiet_x_errors_on(display);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
        clipboard_atom = XInternAtom(display, "CLIPBOARD", False);
        targets_atom = XInternAtom(display, "TARGETS", False);
        utf8_atom = XInternAtom(display, "UTF8_STRING", False);
        incr_atom = XInternAtom(display, "INCR", False);
        transfer_atom = XInternAtom(display, "BASIC_RUNTIME_CLIPBOARD", False);
        stamp_atom = XInternAtom(display, "BASIC_RUNTIME_TIME", False);
        XFlush(display);
        std::thread(service_loop).detach();
        return true;
    }();
    return started;
}

// Hands a request to the service thread and waits for it to be done. A
// read's answer comes back in request_text.
std::string run_request(request_kind kind, std::string text) {
    std::lock_guard caller(caller_mutex);
    std::unique_lock lock(service_mutex);
    pending_request = kind;
    request_text = std::move(text);
    const uint64_t ticket = ++requests_asked;
    const char wake = 1;
    (void)!write(wake_pipe[1], &wake, 1);
    // Every step of the service is bounded; the limit here is only a guard.
    if (!request_done.wait_for(lock, std::chrono::milliseconds(4 * reply_limit_ms + 1000),
                               [ticket] { return requests_done >= ticket; }))
        return {};
    return kind == request_kind::read ? std::move(request_text) : std::string();
}

}  // namespace

std::string read_clipboard_text() {
    if (!service_started()) return {};
    return run_request(request_kind::read, {});
}

void write_clipboard_text(const std::string& text) {
    if (service_started()) run_request(request_kind::write, text);
}

}  // namespace basic_runtime

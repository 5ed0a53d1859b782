// clipboard_x11.cpp — the clipboard as the X11 CLIPBOARD selection. A
// service thread of its own owns a display connection and a hidden window:
// it asks the owner for the text (UTF8_STRING, else STRING), and while we
// own the selection it answers the requests of other clients (TARGETS,
// UTF8_STRING, STRING) until another client takes it.
//
// Hand-over: a caller queues a request record of its own under
// `service_mutex`, wakes the thread through a pipe and waits on
// `request_done` for its record to be done; only the service thread touches
// the connection after it has started. A caller that stops waiting leaves
// its record behind: the thread still carries out a write, in its turn, and
// drops a read.
//
// Answers that come late: every read asks with a server time of its own, and
// a conversion that runs out of time retires its transfer property, so an
// answer to a read that gave up (its text, a refusal, or the pieces of a
// large text) is told apart from the answer of the read that waits now.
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
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/platform/clipboard.h"
#include "runtime/platform/display_connection.h"
#include "runtime/platform/utf8.h"
#include "runtime/platform/x11_errors.h"

namespace basic_runtime {

namespace {

using clock_type = std::chrono::steady_clock;

enum class request_kind { read, write };

struct clipboard_request {
    request_kind kind;
    std::string text;  // the text to write, then the text read
    std::chrono::milliseconds limit;
    bool done = false;
    bool abandoned = false;  // the caller stopped waiting
};

// The service thread lives as long as the process, so what it waits on is
// never destroyed: a normal exit cannot pull it away under the thread.
std::mutex& service_mutex = *new std::mutex;
std::condition_variable& request_done = *new std::condition_variable;
std::deque<std::shared_ptr<clipboard_request>>& queued_requests =
    *new std::deque<std::shared_ptr<clipboard_request>>;

Display* display = nullptr;
int wake_pipe[2] = {-1, -1};
Window window = 0;
Atom clipboard_atom, targets_atom, utf8_atom, incr_atom, stamp_atom;

// Service thread only from here on.
bool owning = false;
std::string owned_text;  // the text we serve while we own the selection
// The property owners put their answers into; replaced by a fresh one when
// a conversion runs out of time, as its owner may still write into it.
Atom transfer_property = None;
unsigned retired_properties = 0;
Time last_request_time = CurrentTime;
// Changes of the stamp property asked for, and their reports seen.
uint64_t stamps_asked = 0, stamps_seen = 0;

// A STRING answer is Latin-1: each byte is its own code point.
std::string latin1_to_utf8(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) append_utf8(text, static_cast<unsigned char>(c));
    return text;
}

// Latin-1 for STRING requests: characters beyond it, and bytes that start no
// character, become "?".
std::string utf8_to_latin1(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const utf8_character c = decode_utf8_at(text, i);
        out += c.length > 0 && c.code <= 0xFF ? static_cast<char>(c.code) : '?';
        i += std::max<size_t>(c.length, 1);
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

bool is_stamp(const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == window &&
           e.xproperty.atom == stamp_atom;
}

// Drops a late answer: text delivered into a retired property is deleted,
// so that the server does not keep it for us.
void drop_late_answer(const XSelectionEvent& answer) {
    if (answer.requestor == window && answer.property != None &&
        answer.property != transfer_property)
        XDeleteProperty(display, window, answer.property);
}

// Events that concern ownership, whenever they come, and late answers.
void handle_event(const XEvent& event) {
    if (event.type == SelectionRequest) {
        answer_request(event.xselectionrequest);
    } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard_atom) {
        owning = false;
        owned_text.clear();
    } else if (event.type == SelectionNotify) {
        drop_late_answer(event.xselection);
    } else if (is_stamp(event)) {
        ++stamps_seen;  // one that came after its wait gave up
    }
}

// Waits for an event the predicate takes, answering other clients meanwhile;
// false when the deadline passes without one.
template <typename Wanted>
bool wait_for_event(Wanted wanted, XEvent& found, clock_type::time_point deadline) {
    for (;;) {
        while (XPending(display)) {
            XNextEvent(display, &found);
            if (wanted(found)) return true;
            handle_event(found);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
    }
}

// The server's time now: a property change on our window reports it.
// Changes asked for earlier whose reports never came are older, so only the
// report of the last one asked tells the time. CurrentTime when it does not
// come before the deadline.
Time server_time(clock_type::time_point deadline) {
    XChangeProperty(display, window, stamp_atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    const uint64_t mine = ++stamps_asked;
    XEvent event;
    while (wait_for_event(is_stamp, event, deadline))
        if (++stamps_seen == mine) return event.xproperty.time;
    return CurrentTime;
}

// A server time for a read, later than every one asked with before, so that
// an owner's late refusal (it gives back the time it was asked with) is not
// taken for a later read's. Server times are 32-bit milliseconds that wrap.
Time next_request_time(clock_type::time_point deadline) {
    Time time = server_time(deadline);
    if (time == CurrentTime) return CurrentTime;
    const auto later = static_cast<uint32_t>(time - last_request_time);
    if (last_request_time != CurrentTime && (later == 0 || later > UINT32_MAX / 2))
        time = (last_request_time + 1) & 0xFFFFFFFFu;
    if (time == CurrentTime) time = 1;
    last_request_time = time;
    return time;
}

void take_selection(const std::string& text, clock_type::time_point deadline) {
    owned_text = text;
    XSetSelectionOwner(display, clipboard_atom, window, server_time(deadline));
    owning = XGetSelectionOwner(display, clipboard_atom) == window;
    if (!owning) owned_text.clear();
}

// A fresh transfer property: an owner that has not answered in time may
// still write into the old one.
void retire_transfer_property() {
    const std::string name = "BASIC_RUNTIME_CLIPBOARD_" + std::to_string(++retired_properties);
    transfer_property = XInternAtom(display, name.c_str(), False);
}

// Reads and deletes the transfer property; false when it cannot be read.
bool take_property(Atom& type, std::string& bytes) {
    unsigned char* data = nullptr;
    int format = 0;
    unsigned long items = 0, after = 0;
    if (XGetWindowProperty(display, window, transfer_property, 0, LONG_MAX / 4, True,
                           AnyPropertyType, &type, &format, &items, &after, &data) != Success)
        return false;
    bytes.clear();
    if (data) {
        if (format == 8) bytes.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return true;
}

// The owner's answer to this conversion: its text comes in our current
// transfer property; a refusal (no property) is known by the time we asked
// with, which owners give back (one that gives CurrentTime is believed).
// Anything else is a late answer to an earlier conversion.
bool answers(const XEvent& e, Time asked) {
    if (e.type != SelectionNotify || e.xselection.requestor != window ||
        e.xselection.selection != clipboard_atom)
        return false;
    if (e.xselection.property == None)
        return e.xselection.time == asked || e.xselection.time == CurrentTime;
    return e.xselection.property == transfer_property;
}

// Takes the pieces of a large text: each new value of the property is the
// next piece, taken by deleting it; an empty piece ends.
bool take_pieces(std::string& bytes, clock_type::time_point deadline) {
    bytes.clear();
    for (;;) {
        XEvent event;
        if (!wait_for_event(
                [](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window &&
                           e.xproperty.atom == transfer_property &&
                           e.xproperty.state == PropertyNewValue;
                },
                event, deadline))
            return false;
        Atom type = None;
        std::string piece;
        if (!take_property(type, piece)) return false;
        if (piece.empty()) return true;
        bytes += piece;
    }
}

// The owner's text in one target; false when it gives none by the deadline.
bool convert_selection(Atom target, Time asked, std::string& text,
                       clock_type::time_point deadline) {
    if (clock_type::now() >= deadline) return false;
    XDeleteProperty(display, window, transfer_property);
    XConvertSelection(display, clipboard_atom, target, transfer_property, window, asked);
    XEvent event;
    if (!wait_for_event([&](const XEvent& e) { return answers(e, asked); }, event, deadline)) {
        retire_transfer_property();
        return false;
    }
    if (event.xselection.property == None) return false;
    Atom type = None;
    std::string bytes;
    if (!take_property(type, bytes)) return false;
    if (type == incr_atom && !take_pieces(bytes, deadline)) {
        retire_transfer_property();
        return false;
    }
    text = target == XA_STRING ? latin1_to_utf8(bytes) : bytes;
    return true;
}

std::string read_selection(clock_type::time_point deadline) {
    // The server says who owns the clipboard now: another client may have
    // taken it before its SelectionClear reached us.
    const Window owner = XGetSelectionOwner(display, clipboard_atom);
    if (owner == None) return {};
    if (owning && owner == window) return owned_text;
    const Time asked = next_request_time(deadline);
    if (asked == CurrentTime) return {};
    std::string text;
    if (convert_selection(utf8_atom, asked, text, deadline) ||
        convert_selection(XA_STRING, asked, text, deadline))
        return text;
    return {};
}

// The next request to carry out; reads whose caller stopped waiting are
// dropped. Null when none is queued.
std::shared_ptr<clipboard_request> next_request() {
    std::lock_guard lock(service_mutex);
    while (!queued_requests.empty()) {
        std::shared_ptr<clipboard_request> request = std::move(queued_requests.front());
        queued_requests.pop_front();
        if (request->kind == request_kind::read && request->abandoned) continue;
        return request;
    }
    return nullptr;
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
        while (read(wake_pipe[0], drained, sizeof drained) > 0) {}
        while (std::shared_ptr<clipboard_request> request = next_request()) {
            const auto deadline = clock_type::now() + request->limit;
            std::string text;
            if (request->kind == request_kind::write)
                take_selection(request->text, deadline);
            else
                text = read_selection(deadline);
            XFlush(display);
            {
                std::lock_guard lock(service_mutex);
                request->text = std::move(text);
                request->done = true;
            }
            request_done.notify_all();
        }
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
        transfer_property = XInternAtom(display, "BASIC_RUNTIME_CLIPBOARD", False);
        stamp_atom = XInternAtom(display, "BASIC_RUNTIME_TIME", False);
        XFlush(display);
        std::thread(service_loop).detach();
        return true;
    }();
    return started;
}

// Queues a request and waits for it to be done. A read's answer comes back
// in its record. Every step of the service is bounded by the request's
// limit; the caller's own limit only guards against a server that stops
// answering altogether (a grab by another client).
std::string run_request(request_kind kind, std::string text, std::chrono::milliseconds limit) {
    auto request = std::make_shared<clipboard_request>();
    request->kind = kind;
    request->text = std::move(text);
    request->limit = std::max(limit, std::chrono::milliseconds(0));
    std::unique_lock lock(service_mutex);
    queued_requests.push_back(request);
    const char wake = 1;
    (void)!write(wake_pipe[1], &wake, 1);
    if (!request_done.wait_for(lock, 2 * request->limit + std::chrono::seconds(1),
                               [&] { return request->done; })) {
        request->abandoned = true;
        return {};
    }
    return kind == request_kind::read ? std::move(request->text) : std::string();
}

}  // namespace

std::string read_clipboard_text(std::chrono::milliseconds limit) {
    if (!service_started()) return {};
    return run_request(request_kind::read, {}, limit);
}

void write_clipboard_text(const std::string& text, std::chrono::milliseconds limit) {
    if (service_started()) run_request(request_kind::write, text, limit);
}

}  // namespace basic_runtime

// The clipboard on a real X server: what we put there, read by another
// client, and what another client owns, read by us.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/api/system.h"
#include "runtime/platform/clipboard.h"
#include "support/string_text.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using basic_runtime::read_clipboard_text;
using basic_runtime::write_clipboard_text;

bool have_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Another client on the display, with a window to receive selections on.
// As the clipboard's owner it answers requests as a test scripts them.
class OtherClient {
  public:
    OtherClient() {
        display_ = XOpenDisplay(nullptr);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        incr_ = XInternAtom(display_, "INCR", False);
        property_ = XInternAtom(display_, "OTHER_CLIENT_TRANSFER", False);
    }
    ~OtherClient() {
        stop_serving();
        XCloseDisplay(display_);
    }

    // The owner's answer for a target, read as bytes ("<none>" when refused).
    std::string convert(Atom target) {
        XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
        XEvent event;
        if (!next_event(SelectionNotify, event)) return "<no answer>";
        if (event.xselection.property == None) return "<none>";
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, window_, property_, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &type, &format, &items, &after, &data);
        std::string bytes;
        if (format == 8) bytes.assign(reinterpret_cast<char*>(data), items);
        if (format == 32)
            for (unsigned long i = 0; i < items; ++i)
                bytes +=
                    XGetAtomName(display_, reinterpret_cast<Atom*>(data)[i]) + std::string(" ");
        if (data) XFree(data);
        return bytes;
    }

    // Takes the clipboard without answering anyone yet.
    void take() {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
    }

    // Takes the clipboard and answers requests on a thread of its own until
    // the object goes: UTF8_STRING with `utf8` unless empty, STRING with `latin1`.
    void own(std::string utf8, std::string latin1) {
        take();
        serve_on_a_thread([this, utf8 = std::move(utf8), latin1 = std::move(latin1)] {
            serve_until_stopped(utf8, latin1);
        });
    }
    // Runs the owner's script on a thread of its own; it ends when the
    // object goes or stop_serving is called.
    void serve_on_a_thread(std::function<void()> script) {
        server_ = std::thread(std::move(script));
    }
    void stop_serving() {
        stop_ = true;
        if (server_.joinable()) server_.join();
    }
    bool stopped() const { return stop_; }

    // The next request for the clipboard, within the time.
    std::optional<XSelectionRequestEvent> next_request(int limit_ms = 5000) {
        XEvent event;
        if (!next_event(SelectionRequest, event, limit_ms)) return std::nullopt;
        return event.xselectionrequest;
    }
    // Puts the bytes into the requestor's property, without telling it.
    void store(const XSelectionRequestEvent& request, const std::string& bytes, Atom type = None) {
        XChangeProperty(display_, request.requestor, request.property,
                        type == None ? request.target : type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        XFlush(display_);
    }
    // Starts a transfer in pieces: each deletion of the property by the
    // requestor asks for the next piece, an empty piece ends it.
    void start_pieces(const XSelectionRequestEvent& request, long size) {
        XChangeProperty(display_, request.requestor, request.property, incr_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        notify(request);
    }
    // Tells the requestor that its property holds the answer, or (refused)
    // that there is none.
    void notify(const XSelectionRequestEvent& request, bool refused = false) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = refused ? None : request.property;
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }
    void answer(const XSelectionRequestEvent& request, const std::string& bytes) {
        store(request, bytes);
        notify(request);
    }
    // From now on the property changes of the requestor's window reach us.
    void watch_requestor(const XSelectionRequestEvent& request) {
        XSelectInput(display_, request.requestor, PropertyChangeMask);
        XSync(display_, False);
    }
    // Waits until the requestor deleted the property (it took the answer).
    bool wait_for_deletion(const XSelectionRequestEvent& request, int limit_ms = 5000) {
        XEvent event;
        while (next_event(PropertyNotify, event, limit_ms))
            if (event.xproperty.window == request.requestor &&
                event.xproperty.atom == request.property && event.xproperty.state == PropertyDelete)
                return true;
        return false;
    }
    // Answers every request as own() does until stopped.
    void serve_until_stopped(const std::string& utf8, const std::string& latin1) {
        while (!stop_) {
            auto request = next_request(50);
            if (!request) continue;
            const std::string* data = request->target == utf8_ && !utf8.empty() ? &utf8
                                      : request->target == XA_STRING            ? &latin1
                                                                                : nullptr;
            if (data)
                answer(*request, *data);
            else
                notify(*request, true);
        }
    }

  private:
    bool next_event(int type, XEvent& event, int limit_ms = 5000) {
        const auto deadline = steady_clock::now() + milliseconds(limit_ms);
        for (;;) {
            while (XPending(display_)) {
                XNextEvent(display_, &event);
                if (event.type == type) return true;
            }
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left));
        }
    }

    Display* display_;
    Window window_;
    std::thread server_;
    std::atomic<bool> stop_{false};

  public:
    Atom clipboard_, utf8_, targets_, incr_, property_;
};

TEST(ClipboardOnTheServer, WrittenTextIsServedToOtherClients) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    OtherClient other;
    // Code page 437: 130 is e acute, 176 a light shade (not in Latin-1), 255 the
    // no-break space; codes below 128 are ASCII, control codes included.
    clipboard_set(
        temp_of("caf\x82 \xb0\xff\t"
                "end\r\n"));
    EXPECT_EQ(other.convert(other.utf8_),
              "caf\xC3\xA9 \xE2\x96\x91\xC2\xA0\t"
              "end\r\n");
    EXPECT_EQ(other.convert(XA_STRING),
              "caf\xE9 ?\xA0\t"
              "end\r\n");
    EXPECT_EQ(other.convert(other.targets_), "TARGETS UTF8_STRING STRING ");
    // Our own text reads back as it was written.
    EXPECT_EQ(text_of(clipboard_get()),
              "caf\x82 \xb0\xff\t"
              "end\r\n");
}

TEST(ClipboardOnTheServer, TextEndsAtAZeroByte) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    OtherClient other;
    clipboard_set(temp_of(std::string_view("ab\0cd", 5)));
    EXPECT_EQ(text_of(clipboard_get()), "ab");
    EXPECT_EQ(other.convert(other.utf8_), "ab");
}

TEST(ClipboardOnTheServer, ReadsWhatAnotherClientOwns) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    {
        OtherClient other;
        // u umlaut 129, sharp s 225 in code page 437; the euro sign has no code.
        other.own(
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC!",
            "unused");
        EXPECT_EQ(text_of(clipboard_get()),
                  "Gr\x81\xE1"
                  "e ?!");
        other.stop_serving();
    }
    {
        OtherClient other;
        other.own("", "caf\xE9");  // an owner that only has STRING (Latin-1)
        EXPECT_EQ(text_of(clipboard_get()), "caf\x82");
        other.stop_serving();
    }
    // The other client has gone: nobody owns the clipboard.
    EXPECT_EQ(text_of(clipboard_get()), "");
}

// A read that gave up leaves its request with the owner. When the answer
// comes late, while the next read waits, it is not taken for the next one's:
// neither the text it brings nor a refusal.
TEST(ClipboardOnTheServer, ALateAnswerIsNotTakenForTheNextRead) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    struct late_case {
        const char* name;
        bool refusal;
    };
    for (const late_case c : {late_case{"late text", false}, late_case{"late refusal", true}}) {
        SCOPED_TRACE(c.name);
        OtherClient owner;
        owner.take();
        std::promise<void> first_read_over;
        owner.serve_on_a_thread([&, over = first_read_over.get_future().share()] {
            // The first read's request, held until that read has given up.
            const auto held = owner.next_request();
            if (!held) return;
            owner.watch_requestor(*held);
            over.wait_for(30s);
            // The second read begins with UTF8_STRING; whatever else the first
            // one asked goes unanswered.
            std::optional<XSelectionRequestEvent> current;
            do current = owner.next_request();
            while (current && current->target != owner.utf8_);
            if (!current) return;
            if (c.refusal) {
                // The answer is in place before the late refusal arrives.
                owner.store(*current, "NEW");
                owner.notify(*held, true);
                owner.notify(*current);
            } else {
                // The late text first; the current answer once the reader
                // has cleared the late one away.
                owner.answer(*held, "OLD");
                owner.wait_for_deletion(*held);
                owner.answer(*current, "NEW");
            }
            owner.serve_until_stopped("NEW", "STRING");
        });
        // Time enough for the request to reach the owner on a loaded machine.
        EXPECT_EQ(read_clipboard_text(500ms), "") << "the owner had not answered";
        first_read_over.set_value();
        EXPECT_EQ(read_clipboard_text(10s), "NEW");
        owner.stop_serving();
    }
}

// An owner that sends its text in pieces for ever: the read ends at its time
// limit, and the next read is served at once, not after the endless transfer.
TEST(ClipboardOnTheServer, APieceByPieceTransferEndsAtTheTimeLimit) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    OtherClient endless;
    endless.take();
    std::atomic<long> pieces{0};
    endless.serve_on_a_thread([&] {
        const auto request = endless.next_request();
        if (!request) return;
        endless.watch_requestor(*request);
        endless.start_pieces(*request, 1 << 20);
        while (!endless.stopped())
            if (endless.wait_for_deletion(*request, 50)) {
                endless.store(*request, "x");
                ++pieces;
            }
    });
    EXPECT_EQ(read_clipboard_text(1s), "") << "the transfer never ends";
    EXPECT_GT(pieces.load(), 0) << "the pieces were not taken";

    OtherClient next;
    next.own("after", "after");
    EXPECT_EQ(read_clipboard_text(10s), "after");
    endless.stop_serving();
    next.stop_serving();
}

// A server that answers nobody for a while (another client grabbed it)
// outlasts the callers' waits. The requests they left still run in their
// order once it answers again, each with its own text: the write publishes
// what it was given, not the abandoned read's answer.
TEST(ClipboardOnTheServer, RequestsLeftDuringAStalledServerKeepTheirOwnTexts) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    OtherClient owner;
    owner.own("from the owner", "from the owner");
    ASSERT_EQ(read_clipboard_text(10s), "from the owner");

    Display* grabber = XOpenDisplay(nullptr);
    ASSERT_NE(grabber, nullptr);
    XGrabServer(grabber);
    XSync(grabber, False);
    EXPECT_EQ(read_clipboard_text(50ms), "") << "the server answered through the grab";
    write_clipboard_text("written", 50ms);
    XUngrabServer(grabber);
    XCloseDisplay(grabber);

    EXPECT_EQ(read_clipboard_text(10s), "written");
    OtherClient reader;
    EXPECT_EQ(reader.convert(reader.utf8_), "written");
    owner.stop_serving();
}

}  // namespace

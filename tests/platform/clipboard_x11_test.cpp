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
#include <string>
#include <thread>

#include "support/string_text.h"

namespace {

using namespace std::chrono;

bool have_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Another client on the display, with a window to receive selections on.
class OtherClient {
   public:
    OtherClient() {
        display_ = XOpenDisplay(nullptr);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        property_ = XInternAtom(display_, "OTHER_CLIENT_TRANSFER", False);
    }
    ~OtherClient() { XCloseDisplay(display_); }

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
                bytes += XGetAtomName(display_, reinterpret_cast<Atom*>(data)[i]) + std::string(" ");
        if (data) XFree(data);
        return bytes;
    }

    // Takes the clipboard and answers requests on a thread of its own until
    // the object goes: UTF8_STRING with `utf8` unless empty, STRING with `latin1`.
    void own(std::string utf8, std::string latin1) {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        server_ = std::thread([this, utf8 = std::move(utf8), latin1 = std::move(latin1)] {
            while (!stop_) {
                XEvent event;
                if (!next_event(SelectionRequest, event, 50)) continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.time = request.time;
                reply.property = None;
                const std::string* data = request.target == utf8_ && !utf8.empty() ? &utf8
                                          : request.target == XA_STRING            ? &latin1
                                                                                   : nullptr;
                if (data) {
                    XChangeProperty(display_, request.requestor, request.property, request.target,
                                    8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data->data()),
                                    static_cast<int>(data->size()));
                    reply.property = request.property;
                }
                XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(display_);
            }
        });
    }
    void stop_serving() {
        stop_ = true;
        if (server_.joinable()) server_.join();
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
    Atom clipboard_, utf8_, targets_, property_;
};

TEST(ClipboardOnTheServer, WrittenTextIsServedToOtherClients) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    OtherClient other;
    // Code page 437: 130 is e acute, 176 a light shade (not in Latin-1), 255 the
    // no-break space; codes below 128 are ASCII, control codes included.
    clipboard_set(temp_of("caf\x82 \xb0\xff\t" "end\r\n"));
    EXPECT_EQ(other.convert(other.utf8_), "caf\xC3\xA9 \xE2\x96\x91\xC2\xA0\t" "end\r\n");
    EXPECT_EQ(other.convert(XA_STRING), "caf\xE9 ?\xA0\t" "end\r\n");
    EXPECT_EQ(other.convert(other.targets_), "TARGETS UTF8_STRING STRING ");
    // Our own text reads back as it was written.
    EXPECT_EQ(text_of(clipboard_get()), "caf\x82 \xb0\xff\t" "end\r\n");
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
        other.own("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC!", "unused");
        EXPECT_EQ(text_of(clipboard_get()), "Gr\x81\xE1" "e ?!");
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

}  // namespace

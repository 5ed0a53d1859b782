// The X11 message box as a user meets it: a real window on the X server,
// answered with keys and clicks that xdotool sends through the server.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/message_box.h"

using namespace basic_runtime;

namespace {

using namespace std::chrono_literals;

// Limits for things that normally take milliseconds; only a broken dialog or a
// stuck X server reaches them.
constexpr auto answer_limit = 20s;
constexpr int find_limit_seconds = 20;

bool have_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Captions are unique so that a box left over by a failed case is never found.
std::string unique_caption(const std::string& what) {
    static std::atomic<int> counter{0};
    return "x11dialog-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// xdotool types into the window: through the server's input devices while the
// window has the focus, else as events addressed to it.
void send_keys(Window window, const std::string& keys) {
    run_command("xdotool key --window " + std::to_string(window) + " " + keys + " 2>/dev/null");
}

// A box shown on a thread of its own, as the program thread shows it while the
// window thread goes on. If a case fails before the box is answered, the thread
// is left behind, blocked in its box.
class ShownDialog {
  public:
    explicit ShownDialog(DialogRequest request) : request_(std::move(request)) {
        std::thread([state = state_, request = request_] {
            std::optional<int> answer = x11_message_box(request);
            std::lock_guard lock(state->mutex);
            state->answer = answer;
            state->done = true;
            state->changed.notify_all();
        }).detach();
    }

    const DialogRequest& request() const { return request_; }

    // The box's window once it is on the screen.
    std::optional<Window> find_window() const {
        std::string out = run_command("timeout " + std::to_string(find_limit_seconds) +
                                      " xdotool search --sync --onlyvisible --name '^" +
                                      request_.caption + "$' 2>/dev/null");
        if (out.empty()) return std::nullopt;
        return static_cast<Window>(std::stoul(out));
    }

    // What x11_message_box returned, if it returned within the limit.
    std::optional<std::optional<int>> wait(std::chrono::milliseconds limit = answer_limit) {
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait_for(lock, limit, [&] { return state_->done; }))
            return std::nullopt;
        return state_->answer;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::optional<int> answer;
    };
    DialogRequest request_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

DialogRequest request(const std::string& what, DialogButtons buttons,
                      const std::string& text = "Proceed?", bool keep_above = false) {
    return DialogRequest{text, unique_caption(what), buttons, keep_above, {}};
}

// The test's own connection, for looking at the box as the server has it. It
// stays open for the whole suite: a server left without clients resets, and
// refuses connections for a moment while it does.
class X11Dialog : public ::testing::Test {
  protected:
    static int ignore_errors(Display*, XErrorEvent*) { return 0; }

    static void SetUpTestSuite() {
        if (!have_display()) return;
        display_ = XOpenDisplay(nullptr);
        // The box may close while the test still looks at it.
        if (display_) previous_handler_ = XSetErrorHandler(ignore_errors);
    }
    static void TearDownTestSuite() {
        if (!display_) return;
        XCloseDisplay(display_);
        display_ = nullptr;
        XSetErrorHandler(previous_handler_);
    }
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no X display (DISPLAY is unset)";
        ASSERT_NE(display_, nullptr) << "cannot open the X display";
        // Boxes of tests in other processes on the same server would take the
        // focus and cover this one (all are centred): one test at a time.
        std::string lock_path = "/tmp/x11-dialog-test-" + std::string(std::getenv("DISPLAY"));
        std::replace(lock_path.begin() + 5, lock_path.end(), '/', '_');
        lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(lock_fd_, 0) << lock_path;
        ASSERT_EQ(flock(lock_fd_, LOCK_EX), 0) << lock_path;
    }
    void TearDown() override {
        if (lock_fd_ >= 0) close(lock_fd_);
    }

    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    // Raw items of a window property (8-bit bytes or 32-bit longs).
    std::vector<unsigned char> property_bytes(Window window, const char* name, Atom type) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<unsigned char> out;
        if (XGetWindowProperty(display_, window, atom(name), 0, 1 << 16, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            out.assign(data, data + count);
        if (data) XFree(data);
        return out;
    }
    std::vector<long> property_longs(Window window, const char* name, Atom type) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<long> out;
        if (XGetWindowProperty(display_, window, atom(name), 0, 1 << 16, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            data && format == 32)
            out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        return out;
    }

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometry(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        Window child;
        Geometry g{0, 0, attributes.width, attributes.height};
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &g.x, &g.y,
                              &child);
        return g;
    }

    // The buttons as they appear: the lowest row of the window that is not
    // background is the bottom edge of the button row; each run of drawn pixels
    // in it is one button. Returns the runs (first and last column) and the row.
    struct ButtonRow {
        std::vector<std::pair<int, int>> spans;
        int bottom = -1;
    };
    ButtonRow visible_buttons(Window window) {
        ButtonRow row;
        Geometry g = geometry(window);
        if (g.width <= 2 || g.height <= 2) return row;
        XImage* image = XGetImage(display_, window, 0, 0, g.width, g.height, AllPlanes, ZPixmap);
        if (!image) return row;
        unsigned long background = XGetPixel(image, 1, 1);
        for (int y = g.height - 1; y >= 0 && row.bottom < 0; --y) {
            for (int x = 0; x < g.width; ++x) {
                if (XGetPixel(image, x, y) == background) continue;
                int start = x;
                while (x < g.width && XGetPixel(image, x, y) != background) ++x;
                row.spans.emplace_back(start, x - 1);
                row.bottom = y;
            }
        }
        XDestroyImage(image);
        return row;
    }

    // Waits until the box shows `count` buttons (it draws after it is mapped).
    ButtonRow wait_for_buttons(Window window, size_t count) {
        ButtonRow row;
        for (auto end = std::chrono::steady_clock::now() + answer_limit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
            row = visible_buttons(window);
            if (row.spans.size() == count) break;
        }
        return row;
    }

    bool has_focus(Window window) {
        Window focus = None;
        int revert;
        XGetInputFocus(display_, &focus, &revert);
        return focus == window;
    }

    // The box's window once it is drawn and, if asked, holds the input focus.
    // Keys go to a box only after that: xdotool sends them through the server
    // to the focused window and as events addressed to any other, so a focus
    // change between a key's press and its release would lose the release.
    std::optional<Window> shown(const ShownDialog& dialog, bool focused = true) {
        auto window = dialog.find_window();
        if (!window) return std::nullopt;
        size_t count = dialog_answers(dialog.request().buttons).size();
        if (wait_for_buttons(*window, count).spans.size() != count) return std::nullopt;
        if (focused && !wait_for_focus(*window)) return std::nullopt;
        return window;
    }
    bool wait_for_focus(Window window) {
        for (auto end = std::chrono::steady_clock::now() + answer_limit; !has_focus(window);
             std::this_thread::sleep_for(20ms))
            if (std::chrono::steady_clock::now() >= end) return false;
        return true;
    }

    int lock_fd_ = -1;
    static inline Display* display_ = nullptr;
    static inline XErrorHandler previous_handler_ = nullptr;
};

struct KeyCase {
    DialogButtons buttons;
    const char* keys;  // as xdotool names them, in order
    int expected;
};

TEST_F(X11Dialog, KeysAnswerAsTheButtonsSay) {
    const KeyCase cases[] = {
        {DialogButtons::YesNo, "y", answer_yes},
        {DialogButtons::YesNo, "n", answer_no},
        {DialogButtons::YesNo, "shift+n", answer_no},  // letters in either case
        {DialogButtons::YesNo, "Return", answer_yes},  // Enter: the first button
        {DialogButtons::YesNo, "Escape", answer_no},
        {DialogButtons::Ok, "Return", answer_ok},
        {DialogButtons::Ok, "Escape", answer_ok},
        {DialogButtons::OkCancel, "Escape", answer_cancel},
        {DialogButtons::OkCancel, "c", answer_cancel},
        {DialogButtons::OkCancel, "y z o", answer_ok},  // letters of no button do nothing
        {DialogButtons::AbortRetryIgnore, "i", answer_ignore},
        {DialogButtons::AbortRetryIgnore, "r", answer_retry},
        {DialogButtons::AbortRetryIgnore, "a", answer_abort},
        {DialogButtons::YesNoCancel, "c", answer_cancel},
        {DialogButtons::YesNoCancel, "Escape", answer_no},
        {DialogButtons::RetryCancel, "Return", answer_retry},
        {DialogButtons::RetryCancel, "Escape", answer_cancel},
        // Focus moves with Tab and the arrows; Enter and Space take the focused button.
        {DialogButtons::YesNo, "Tab Return", answer_no},
        {DialogButtons::YesNo, "Tab KP_Enter", answer_no},
        {DialogButtons::YesNoCancel, "Right Right space", answer_cancel},
        {DialogButtons::YesNoCancel, "Left Return", answer_cancel},  // wraps around
        {DialogButtons::YesNoCancel, "Tab Tab Tab Return", answer_yes},
        {DialogButtons::YesNoCancel, "Tab shift+Tab Return", answer_yes},
        {DialogButtons::AbortRetryIgnore, "Down Down Up space", answer_retry},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string("keys \"") + c.keys + "\" on " +
                     dialog_answer_label(dialog_answers(c.buttons).front()) + "... buttons");
        ShownDialog dialog(request("keys", c.buttons));
        auto window = shown(dialog);
        ASSERT_TRUE(window) << "the box did not appear";
        send_keys(*window, c.keys);
        auto answer = dialog.wait();
        ASSERT_TRUE(answer) << "the box was not answered";
        EXPECT_EQ(*answer, c.expected);
    }
}

// The box takes the input focus: keys typed without aiming at a window reach it.
TEST_F(X11Dialog, TakesTheInputFocusWhenShown) {
    ShownDialog dialog(request("focus", DialogButtons::YesNo));
    auto window = shown(dialog, false);
    ASSERT_TRUE(window);
    EXPECT_TRUE(wait_for_focus(*window));
    run_command("xdotool key n 2>/dev/null");
    auto answer = dialog.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, answer_no);
}

// A box whose wait is given up goes away unanswered; the runtime gives up its
// boxes when the program is stopped.
TEST_F(X11Dialog, GoesAwayUnansweredWhenGivenUp) {
    auto given_up = std::make_shared<std::atomic<bool>>(false);
    DialogRequest asked = request("give-up", DialogButtons::YesNo);
    asked.give_up = [given_up] { return given_up->load(); };
    ShownDialog dialog(asked);
    auto window = shown(dialog, false);
    ASSERT_TRUE(window);
    given_up->store(true);
    auto answer = dialog.wait();
    ASSERT_TRUE(answer) << "the box still waits";
    EXPECT_EQ(*answer, std::optional<int>(dialog_given_up));
    XWindowAttributes attributes;
    XSync(display_, False);
    EXPECT_FALSE(XGetWindowAttributes(display_, *window, &attributes)) << "the box is still there";
}

TEST_F(X11Dialog, ClickOnTheSecondButtonAnswersIt) {
    ShownDialog dialog(request("click", DialogButtons::YesNo));
    auto window = shown(dialog);
    ASSERT_TRUE(window);
    ButtonRow row = visible_buttons(*window);
    ASSERT_EQ(row.spans.size(), 2u) << "two buttons side by side at the bottom";
    int x = (row.spans[1].first + row.spans[1].second) / 2;
    run_command("xdotool mousemove --window " + std::to_string(*window) + " " + std::to_string(x) +
                " " + std::to_string(row.bottom - 4) + " click 1");
    auto answer = dialog.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, answer_no);
}

// A press taken off the button before release is no click.
TEST_F(X11Dialog, PressReleasedOutsideTheButtonAnswersNothing) {
    ShownDialog dialog(request("drag", DialogButtons::OkCancel));
    auto window = shown(dialog);
    ASSERT_TRUE(window);
    ButtonRow row = visible_buttons(*window);
    ASSERT_EQ(row.spans.size(), 2u);
    std::string id = std::to_string(*window);
    int x = (row.spans[1].first + row.spans[1].second) / 2;
    run_command("xdotool mousemove --window " + id + " " + std::to_string(x) + " " +
                std::to_string(row.bottom - 4) + " mousedown 1 mousemove --window " + id +
                " 2 2 mouseup 1");
    EXPECT_FALSE(dialog.wait(300ms)) << "answered without a click";
    send_keys(*window, "o");
    auto answer = dialog.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, answer_ok);
}

TEST_F(X11Dialog, ShowsOneBoxPerButtonInTheBottomRow) {
    const std::pair<DialogButtons, size_t> sets[] = {
        {DialogButtons::Ok, 1}, {DialogButtons::OkCancel, 2}, {DialogButtons::YesNoCancel, 3}};
    for (auto [buttons, count] : sets) {
        SCOPED_TRACE(count);
        ShownDialog dialog(request("buttons", buttons));
        auto window = dialog.find_window();
        ASSERT_TRUE(window);
        ButtonRow row = wait_for_buttons(*window, count);
        EXPECT_EQ(row.spans.size(), count);
        ASSERT_TRUE(wait_for_focus(*window));
        send_keys(*window, "Escape");
        ASSERT_TRUE(dialog.wait());
    }
}

// Covered and uncovered again, the box draws itself anew.
TEST_F(X11Dialog, RedrawsWhatWasCovered) {
    ShownDialog dialog(request("expose", DialogButtons::YesNo));
    auto window = shown(dialog);
    ASSERT_TRUE(window);
    Geometry g = geometry(*window);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    Window cover = XCreateWindow(display_, DefaultRootWindow(display_), g.x, g.y, g.width, g.height,
                                 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    XSync(display_, False);
    XDestroyWindow(display_, cover);
    XSync(display_, False);
    EXPECT_EQ(wait_for_buttons(*window, 2).spans.size(), 2u);
    send_keys(*window, "Escape");
    ASSERT_TRUE(dialog.wait());
}

// The close button of the frame answers as Escape does.
TEST_F(X11Dialog, CloseRequestAnswersLikeEscape) {
    for (DialogButtons buttons :
         {DialogButtons::OkCancel, DialogButtons::YesNo, DialogButtons::AbortRetryIgnore}) {
        SCOPED_TRACE(dialog_answer_label(dialog_answers(buttons).front()));
        ShownDialog dialog(request("close", buttons));
        auto window = dialog.find_window();
        ASSERT_TRUE(window);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = *window;
        event.xclient.message_type = atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, *window, False, NoEventMask, &event);
        XFlush(display_);
        auto answer = dialog.wait();
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, dialog_escape_answer(buttons));
    }
}

// Title, type, size and place as the window manager reads them; "keep above"
// only when asked for.
TEST_F(X11Dialog, TellsTheWindowManagerWhatItIs) {
    for (bool keep_above : {false, true}) {
        SCOPED_TRACE(keep_above ? "keep above" : "normal");
        // A title beyond ASCII: UTF-8 in _NET_WM_NAME, Latin-1 in WM_NAME.
        DialogRequest r = request("title", DialogButtons::OkCancel, "Text", keep_above);
        std::string ascii_caption = r.caption;
        r.caption += " Größe";
        ShownDialog dialog(r);
        std::string found = run_command("timeout " + std::to_string(find_limit_seconds) +
                                        " xdotool search --sync --onlyvisible --name '^" +
                                        ascii_caption + " ' 2>/dev/null");
        ASSERT_FALSE(found.empty());
        Window window = std::stoul(found);

        auto net_name = property_bytes(window, "_NET_WM_NAME", atom("UTF8_STRING"));
        EXPECT_EQ(std::string(net_name.begin(), net_name.end()), r.caption);
        char* name = nullptr;
        ASSERT_TRUE(XFetchName(display_, window, &name));
        EXPECT_EQ(std::string(name), ascii_caption + " Gr\366\337e");
        XFree(name);

        XClassHint class_hint{};
        ASSERT_TRUE(XGetClassHint(display_, window, &class_hint));
        EXPECT_STRNE(class_hint.res_name, "");
        EXPECT_STRNE(class_hint.res_class, "");
        XFree(class_hint.res_name);
        XFree(class_hint.res_class);

        EXPECT_EQ(property_longs(window, "_NET_WM_WINDOW_TYPE", XA_ATOM),
                  std::vector<long>{static_cast<long>(atom("_NET_WM_WINDOW_TYPE_DIALOG"))});
        Atom* protocols = nullptr;
        int count = 0;
        ASSERT_TRUE(XGetWMProtocols(display_, window, &protocols, &count));
        std::vector<Atom> protocol_list(protocols, protocols + count);
        XFree(protocols);
        EXPECT_NE(std::find(protocol_list.begin(), protocol_list.end(), atom("WM_DELETE_WINDOW")),
                  protocol_list.end());
        auto state = property_longs(window, "_NET_WM_STATE", XA_ATOM);
        bool above = std::find(state.begin(), state.end(),
                               static_cast<long>(atom("_NET_WM_STATE_ABOVE"))) != state.end();
        EXPECT_EQ(above, keep_above);

        // Not resizable: the smallest and largest size are the size.
        Geometry g = geometry(window);
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display_, window, &hints, &supplied));
        ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        EXPECT_EQ(hints.min_width, g.width);
        EXPECT_EQ(hints.max_width, g.width);
        EXPECT_EQ(hints.min_height, g.height);
        EXPECT_EQ(hints.max_height, g.height);

        // Centred on the screen (no window manager moves it under Xvfb).
        Screen* screen = DefaultScreenOfDisplay(display_);
        EXPECT_NEAR(g.x + g.width / 2, WidthOfScreen(screen) / 2, 1);
        EXPECT_NEAR(g.y + g.height / 2, HeightOfScreen(screen) / 2, 1);

        ASSERT_TRUE(wait_for_focus(window));
        send_keys(window, "Escape");
        ASSERT_TRUE(dialog.wait());
    }
}

// Two threads ask at once, each on its own connection; more lines make a
// taller box, and each thread gets the answer to its own box.
TEST_F(X11Dialog, BoxesOfTwoThreadsAtOnceAndTallerForMoreLines) {
    ShownDialog one_line(request("one-line", DialogButtons::YesNo, "A single line"));
    auto short_window = shown(one_line);
    ASSERT_TRUE(short_window);
    ShownDialog three_lines(
        request("three-lines", DialogButtons::YesNo, "A single line\nand\nmore"));
    auto tall_window = shown(three_lines);  // centred too, it covers the short one
    ASSERT_TRUE(tall_window);
    EXPECT_GT(geometry(*tall_window).height, geometry(*short_window).height);
    EXPECT_EQ(geometry(*tall_window).width, geometry(*short_window).width);

    send_keys(*tall_window, "n");
    auto tall_answer = three_lines.wait();
    ASSERT_TRUE(tall_answer);
    EXPECT_EQ(*tall_answer, answer_no);
    EXPECT_FALSE(one_line.wait(0ms)) << "the other box is still open";

    ASSERT_EQ(wait_for_buttons(*short_window, 2).spans.size(), 2u);
    send_keys(*short_window, "y");
    auto short_answer = one_line.wait();
    ASSERT_TRUE(short_answer);
    EXPECT_EQ(*short_answer, answer_yes);
}

// Text too wide or too tall for the screen is wrapped or cut: the box and
// its buttons stay on the screen.
TEST_F(X11Dialog, LongTextStaysOnTheScreen) {
    std::string wide, tall;
    for (int i = 0; i < 300; ++i) wide += "word ";
    for (int i = 0; i < 300; ++i) tall += "line\n";
    for (const std::string& text : {wide, tall}) {
        SCOPED_TRACE(text == wide ? "wide" : "tall");
        ShownDialog dialog(request("long", DialogButtons::Ok, text));
        auto window = shown(dialog);  // also: its button is seen
        ASSERT_TRUE(window);
        Geometry g = geometry(*window);
        Screen* screen = DefaultScreenOfDisplay(display_);
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, WidthOfScreen(screen));
        EXPECT_LE(g.y + g.height, HeightOfScreen(screen));
        send_keys(*window, "Return");
        ASSERT_TRUE(dialog.wait());
    }
}

// LF, CR LF and CR each end a line.
TEST_F(X11Dialog, EveryKindOfLineBreakMakesOneLine) {
    const std::pair<const char*, int> texts[] = {
        {"first", 1},         {"first\nsecond", 2},  {"first\r\nsecond", 2},
        {"first\rsecond", 2}, {"first\n\nthird", 3},
    };
    std::vector<int> heights;
    for (auto [text, lines] : texts) {
        ShownDialog dialog(request("breaks", DialogButtons::Ok, text));
        auto window = shown(dialog);
        ASSERT_TRUE(window) << text;
        heights.push_back(geometry(*window).height);
        send_keys(*window, "Return");
        ASSERT_TRUE(dialog.wait());
    }
    int line_height = heights[1] - heights[0];
    EXPECT_GT(line_height, 0);
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(heights[i], heights[0] + (texts[i].second - 1) * line_height)
            << "text " << testing::PrintToString(std::string(texts[i].first));
}

TEST(X11DialogWithoutServer, ReturnsNothingWhenNoDisplayOpens) {
    const char* saved = std::getenv("DISPLAY");
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("DISPLAY", ":987", 1);
    auto answer =
        x11_message_box(DialogRequest{"text", "caption", DialogButtons::YesNo, false, {}});
    if (previous)
        setenv("DISPLAY", previous->c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_FALSE(answer);
}

}  // namespace

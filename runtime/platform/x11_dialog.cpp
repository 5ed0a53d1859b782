// x11_dialog.cpp — the modal message dialog drawn with plain Xlib.
//
// Each box opens a display connection of its own and uses it only from the
// calling thread, so any thread can ask while the window thread runs the window
// library on its own connection. The box blocks until it is answered; it grabs
// nothing, it only asks for the input focus once it is mapped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>  // program_invocation_short_name
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/display_connection.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/utf8.h"
#include "runtime/platform/x11_dialog_font.h"
#include "runtime/platform/x11_errors.h"

namespace basic_runtime {

namespace {

// Splits at CR LF, LF or CR; tabs become spaces up to the next multiple of
// eight columns and other control characters are dropped.
std::vector<std::u32string> split_lines(const std::u32string& text) {
    // Starts with one empty line, so empty text gives one empty line and a trailing newline gives
    // an empty last line.
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '\r' || c == '\n') {
            // CR directly followed by LF is one break: "a\r\nb" gives two lines, "a\n\rb" three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else if (c == '\t') {
            // Pads from the column reached in this line: "ab\t" gets six spaces to reach column 8,
            // and a tab at column 8 adds a full eight.
            do lines.back() += U' ';
            while (lines.back().size() % 8 != 0);
        } else if (c >= 0x20 && c != 0x7F) {
            lines.back() += c;
        }
    }
    return lines;
}

// Greedy word wrap of one line to max_width pixels; a word wider than that is
// broken between characters.
std::vector<std::u32string> wrap_line(const std::u32string& line, int max_width,
                                      const DialogFont& font) {
    // Each piece is a word with its leading spaces, measured glyph by glyph. With 10-pixel
    // characters and max_width 100, "hello world" keeps "hello" (50), then " world" (60)
    // overflows, so the result is "hello", "world".
    std::vector<std::u32string> out;
    std::u32string current;
    int current_width = 0;
    size_t i = 0;
    while (i < line.size()) {
        // The next word with the spaces before it.
        size_t end = i;
        while (end < line.size() && line[end] == U' ') ++end;
        while (end < line.size() && line[end] != U' ') ++end;
        std::u32string word = line.substr(i, end - i);
        i = end;
        int word_width = 0;
        for (char32_t c : word) word_width += font.width(c);
        // A word that fits, with its leading spaces, goes onto the current line.
        if (current_width + word_width <= max_width) {
            current += word;
            current_width += word_width;
            continue;
        }
        if (!current.empty()) {
            // The finished line loses its trailing spaces and the next word its leading ones, so
            // no wrapped line begins or ends with the space it was broken at.
            out.push_back(current.substr(0, current.find_last_not_of(U' ') + 1));
            size_t first = word.find_first_not_of(U' ');
            word.erase(0, first == std::u32string::npos ? word.size() : first);
        }
        current.clear();
        current_width = 0;
        // Adds the word character by character, breaking whenever the next one would overflow; a
        // line always takes at least one character, so even a glyph wider than max_width makes
        // progress.
        for (char32_t c : word) {
            int w = font.width(c);
            if (!current.empty() && current_width + w > max_width) {
                out.push_back(current);
                current.clear();
                current_width = 0;
            }
            current += c;
            current_width += w;
        }
    }
    // The last line is always pushed, even when empty, so an empty input line stays as a blank
    // line.
    out.push_back(current);
    return out;
}

// ---- The box --------------------------------------------------------------------

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    // Half-open: the right and bottom edges lie outside, so adjacent boxes never both contain a
    // point.
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

constexpr int margin = 16;          // around text and buttons
constexpr int text_gap = 16;        // between the text and the buttons
constexpr int button_gap = 8;       // between buttons
constexpr int button_padding = 16;  // left and right of a label
constexpr int min_button_width = 75;

// Asks the default colormap for the nearest colour to 16-bit channels; when it cannot be
// allocated, the caller's fallback pixel is used.
unsigned long color(Display* display, int screen, unsigned short red, unsigned short green,
                    unsigned short blue, unsigned long fallback) {
    XColor c{};
    c.red = red, c.green = green, c.blue = blue;
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, DefaultColormap(display, screen), &c)) return c.pixel;
    return fallback;
}

class MessageDialog {
  public:
    // Order matters: the GC must exist before the font built on it, and lay_out must fix width_
    // and height_ before create_window uses them.
    MessageDialog(Display* display, const DialogRequest& request)
        : display_(display),
          screen_(DefaultScreen(display)),
          answers_(dialog_answers(request.buttons)),
          escape_answer_(dialog_escape_answer(request.buttons)) {
        Window root = RootWindow(display, screen_);
        gc_ = XCreateGC(display, root, 0, nullptr);
        font_.emplace(display, gc_);
        unsigned long black = BlackPixel(display, screen_), white = WhitePixel(display, screen_);
        face_ = color(display, screen_, 0xD4D4, 0xD0D0, 0xC8C8, white);
        text_ = black;
        light_ = white;
        shadow_ = color(display, screen_, 0x8080, 0x8080, 0x8080, black);
        dark_ = color(display, screen_, 0x4040, 0x4040, 0x4040, black);
        lay_out(request.text);
        create_window(request);
    }
    ~MessageDialog() {
        // A window the server already destroyed, as seen in DestroyNotify, is not destroyed again.
        if (window_ && !window_destroyed_) XDestroyWindow(display_, window_);
        // The font goes before the GC it was built with.
        font_.reset();
        XFreeGC(display_, gc_);
        XSync(display_, False);
    }
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    // Maps the window, then serves events until an answer is set and returns it, or returns
    // dialog_given_up as soon as give_up reports true.
    int run(const std::function<bool()>& give_up) {
        XMapRaised(display_, window_);
        XFlush(display_);
        while (!answer_) {
            // Queued events are handled before give_up is asked, so an answer already waiting
            // wins.
            if (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                handle(event);
                continue;
            }
            if (give_up && give_up()) return dialog_given_up;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            // With give_up the wait is capped at 50 ms, so it is asked about twenty times a
            // second; without it poll waits until the connection has data.
            poll(&connection, 1, give_up ? 50 : -1);
        }
        return *answer_;
    }

  private:
    void lay_out(const std::string& text) {
        const DialogFont& font = *font_;
        // Text may take three quarters of the screen width less the margins, never under 200
        // pixels: on a 1920-pixel screen, 1440 - 32 = 1408.
        int max_text_width = std::max(200, DisplayWidth(display_, screen_) * 3 / 4 - 2 * margin);
        int text_width = 0;
        for (const auto& paragraph : split_lines(decode_utf8(text)))
            for (const auto& line : wrap_line(paragraph, max_text_width, font)) {
                lines_.push_back(font.glyphs(line));
                text_width = std::max(text_width, font.width(lines_.back()));
            }

        int button_width = min_button_width;
        for (DialogAnswer a : answers_) {
            labels_.push_back(font.glyphs(decode_utf8(dialog_answer_label(a))));
            // All buttons share one width: the widest label plus 16 pixels on each side, at least
            // 75.
            button_width = std::max(button_width, font.width(labels_.back()) + 2 * button_padding);
        }
        int button_height = font.height() + 12;

        // Text taller than the screen is cut, so that the buttons stay on it;
        // some room is left for the window manager's frame.
        int room = DisplayHeight(display_, screen_) - 64 - (2 * margin + text_gap + button_height);
        // For example a 1080-pixel screen and a 16-pixel font give 28-pixel buttons, room 1080 -
        // 64 - 76 = 940, and 58 lines.
        size_t max_lines = std::max(1, room / font.height());
        if (lines_.size() > max_lines) {
            lines_.resize(max_lines);
            // The last line kept becomes "...", so cut text shows that it was cut.
            lines_.back() = font.glyphs(U"...");
        }

        int count = static_cast<int>(answers_.size());
        // Buttons side by side with gaps between: two 75-pixel buttons take 158 pixels.
        int row_width = count * button_width + (count - 1) * button_gap;

        width_ = std::max(text_width, row_width) + 2 * margin;
        int text_height = static_cast<int>(lines_.size()) * font.height();
        int buttons_y = margin + text_height + text_gap;
        height_ = buttons_y + button_height + margin;
        // The row is centred in the window, which is as wide as the wider of text and row plus the
        // margins.
        int x = (width_ - row_width) / 2;
        for (int i = 0; i < count; ++i)
            buttons_.push_back(
                Box{x + i * (button_width + button_gap), buttons_y, button_width, button_height});
    }

    void create_window(const DialogRequest& request) {
        Window root = RootWindow(display_, screen_);
        int screen_width = DisplayWidth(display_, screen_);
        int screen_height = DisplayHeight(display_, screen_);
        // Centred on the screen, clamped so a box larger than the screen starts at its top left
        // corner.
        int x = std::max(0, (screen_width - width_) / 2);
        int y = std::max(0, (screen_height - height_) / 2);

        XSetWindowAttributes attributes{};
        attributes.background_pixel = face_;
        // StructureNotifyMask brings the MapNotify and DestroyNotify events that handle relies on.
        attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                ButtonReleaseMask | StructureNotifyMask;
        window_ =
            XCreateWindow(display_, root, x, y, width_, height_, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixel | CWEventMask, &attributes);

        std::u32string caption = decode_utf8(request.caption);
        // The ICCCM title is Latin-1 (STRING), for window managers that do not read _NET_WM_NAME;
        // characters beyond Latin-1 show as "?".
        std::string latin1 = encode_latin1(caption);
        XTextProperty name{};
        name.value = reinterpret_cast<unsigned char*>(latin1.data());
        name.encoding = XA_STRING;
        name.format = 8;
        name.nitems = latin1.size();

        XSizeHints* size = XAllocSizeHints();
        size->flags = PPosition | PSize | PMinSize | PMaxSize;
        size->x = x, size->y = y;
        // Equal minimum and maximum sizes ask the window manager for a box that cannot be resized.
        size->width = size->min_width = size->max_width = width_;
        size->height = size->min_height = size->max_height = height_;
        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint | StateHint;
        // Tells the window manager the window takes the input focus.
        hints->input = True;
        hints->initial_state = NormalState;
        XClassHint* class_hint = XAllocClassHint();
        // The class hint is the program's short name, with its first letter capitalised for the
        // class: "demo" and "Demo".
        std::string instance = program_invocation_short_name;
        std::string class_name = instance;
        if (!class_name.empty())
            class_name[0] =
                static_cast<char>(std::toupper(static_cast<unsigned char>(class_name[0])));
        class_hint->res_name = instance.data();
        class_hint->res_class = class_name.data();
        XSetWMProperties(display_, window_, &name, &name, nullptr, 0, size, hints, class_hint);
        XFree(size);
        XFree(hints);
        XFree(class_hint);

        Atom utf8_string = atom("UTF8_STRING");
        std::string utf8 = encode_utf8(caption);
        // The caption in UTF-8 for window managers that read the EWMH name properties.
        for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
            XChangeProperty(display_, window_, atom(property), utf8_string, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8.data()),
                            static_cast<int>(utf8.size()));

        // Marks the window as a dialog, so window managers can decorate and place it as one.
        Atom type = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(display_, window_, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
        if (request.keep_above) {
            // Read by the window manager when the window is first mapped.
            Atom above = atom("_NET_WM_STATE_ABOVE");
            XChangeProperty(display_, window_, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&above), 1);
        }
        // Xlib takes format-32 property data as an array of long, hence long here.
        long pid = getpid();
        XChangeProperty(display_, window_, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);

        wm_protocols_ = atom("WM_PROTOCOLS");
        wm_delete_window_ = atom("WM_DELETE_WINDOW");
        // With WM_DELETE_WINDOW registered, the close button sends a ClientMessage instead of
        // ending the connection.
        XSetWMProtocols(display_, window_, &wm_delete_window_, 1);
    }

    // Creates the atom when the server does not know it yet.
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    void handle(XEvent& event) {
        switch (event.type) {
            case Expose:
                // A count above 0 means more Expose events of the same series follow; the whole
                // window is drawn once, on the last.
                if (event.xexpose.count > 0) break;
                draw();
                if (focus_wanted_) {
                    // Only a viewable window can take the focus, and under a
                    // reparenting window manager the window may be mapped before
                    // its frame is: the first Expose after mapping is the time.
                    // Should it fail anyway, the error is ignored on this connection.
                    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                    focus_wanted_ = false;
                }
                break;
            case MapNotify: focus_wanted_ = true; break;
            case KeyPress: key_pressed(event.xkey); break;
            case KeyRelease: key_released(event.xkey); break;
            case ButtonPress:
                if (event.xbutton.button == Button1) {
                    // A press outside every button sets pressed_ to -1 and changes nothing else; a
                    // press on one also gives it the focus.
                    pressed_ = hit(event.xbutton.x, event.xbutton.y);
                    if (pressed_ >= 0) focus_ = pressed_;
                    draw();
                }
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed_ >= 0) {
                    // As with a push button, the answer comes only when the release is over the
                    // button that was pressed; dragging off cancels.
                    if (hit(event.xbutton.x, event.xbutton.y) == pressed_)
                        answer_ = answers_[pressed_];
                    pressed_ = -1;
                    draw();
                }
                break;
            case ClientMessage:
                if (event.xclient.message_type == wm_protocols_ && event.xclient.format == 32 &&
                    static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window_)
                    answer_ = escape_answer_;
                break;
            case DestroyNotify:
                // Another client destroyed the box; it answers as Escape would.
                if (event.xdestroywindow.window == window_) {
                    window_destroyed_ = true;
                    answer_ = escape_answer_;
                }
                break;
            // Refreshes Xlib's keyboard map so XLookupString follows a changed layout.
            case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
        }
    }

    // A key chooses on press and answers on its release, so that the release
    // does not go on to whichever window gets the focus after the box.
    void key_pressed(XKeyEvent& event) {
        char text[8] = {};
        KeySym sym = NoSymbol;
        // XLookupString yields both the keysym and the text the key types, with modifiers applied.
        int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
        int count = static_cast<int>(answers_.size());
        switch (sym) {
            case XK_Return:
            case XK_KP_Enter:
            case XK_space:
            case XK_KP_Space: choose(event.keycode, focus_); return;
            case XK_Escape: choose(event.keycode, -1); return;
            // A step of count - 1 moves back one without a negative remainder: with 3 buttons,
            // focus 0 goes to 2.
            case XK_Tab: move_focus((event.state & ShiftMask) ? count - 1 : 1); return;
            case XK_ISO_Left_Tab:
            case XK_Left:
            case XK_Up:
            case XK_KP_Left:
            case XK_KP_Up: move_focus(count - 1); return;
            case XK_Right:
            case XK_Down:
            case XK_KP_Right:
            case XK_KP_Down: move_focus(1); return;
        }
        if (length != 1) return;
        // Otherwise a typed character picks the first button whose label starts with the same
        // letter, ignoring case.
        int letter = std::tolower(static_cast<unsigned char>(text[0]));
        for (int i = 0; i < count; ++i)
            if (std::tolower(static_cast<unsigned char>(dialog_answer_label(answers_[i])[0])) ==
                letter) {
                choose(event.keycode, i);
                return;
            }
    }

    // button -1 is the Escape answer.
    void choose(unsigned keycode, int button) {
        // The answer waits for the release of this key code in key_released.
        chosen_key_ = keycode;
        chosen_answer_ = button < 0 ? escape_answer_ : answers_[button];
        key_button_ = button;
        draw();
    }

    void key_released(const XKeyEvent& event) {
        // A release with no matching press, such as that of a key already held when the box
        // appeared, is ignored.
        if (!chosen_key_ || *chosen_key_ != event.keycode) return;
        answer_ = chosen_answer_;
    }

    void move_focus(int step) {
        // With 3 buttons, focus 2 and step 1 give 0.
        focus_ = (focus_ + step) % static_cast<int>(answers_.size());
        draw();
    }

    // Index of the first button containing the point, or -1.
    int hit(int x, int y) const {
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].contains(x, y)) return static_cast<int>(i);
        return -1;
    }

    void draw() {
        // Each call redraws everything: the window is cleared to its background, then text and
        // buttons are drawn again.
        XClearWindow(display_, window_);
        const DialogFont& font = *font_;
        XSetForeground(display_, gc_, text_);
        int y = margin;
        for (const auto& text_line : lines_) {
            // Empty lines draw nothing but still advance y by one line height; each baseline lies
            // the font's ascent below the line's top.
            if (!text_line.empty())
                XDrawString16(display_, window_, gc_, margin, y + font.ascent(), text_line.data(),
                              static_cast<int>(text_line.size()));
            y += font.height();
        }
        for (size_t i = 0; i < buttons_.size(); ++i)
            draw_button(buttons_[i], labels_[i], static_cast<int>(i) == focus_,
                        static_cast<int>(i) == pressed_ || static_cast<int>(i) == key_button_);
        XFlush(display_);
    }

    // Sets the foreground on every call, since draw_button switches colours between lines.
    void line(unsigned long pixel, int x1, int y1, int x2, int y2) {
        XSetForeground(display_, gc_, pixel);
        XDrawLine(display_, window_, gc_, x1, y1, x2, y2);
    }

    // A raised box (sunken while pressed); the focused one has a black frame and
    // a dotted rectangle around its label.
    void draw_button(Box b, const std::vector<XChar2b>& label, bool focused, bool pressed) {
        XSetForeground(display_, gc_, face_);
        XFillRectangle(display_, window_, gc_, b.x, b.y, b.width, b.height);
        if (focused) {
            XSetForeground(display_, gc_, text_);
            XDrawRectangle(display_, window_, gc_, b.x, b.y, b.width - 1, b.height - 1);
            // The bevel is drawn inside the black frame, one pixel smaller on each side.
            b = Box{b.x + 1, b.y + 1, b.width - 2, b.height - 2};
        }
        int right = b.x + b.width - 1, bottom = b.y + b.height - 1;
        if (pressed) {
            XSetForeground(display_, gc_, shadow_);
            XDrawRectangle(display_, window_, gc_, b.x, b.y, b.width - 1, b.height - 1);
        } else {
            // Light top and left edges with grey inner and dark outer bottom and right edges give
            // the raised look.
            line(light_, b.x, b.y, right - 1, b.y);
            line(light_, b.x, b.y, b.x, bottom - 1);
            line(shadow_, b.x + 1, bottom - 1, right - 1, bottom - 1);
            line(shadow_, right - 1, b.y + 1, right - 1, bottom - 1);
            line(dark_, b.x, bottom, right, bottom);
            line(dark_, right, b.y, right, bottom);
        }
        const DialogFont& font = *font_;
        // A pressed label moves one pixel right and down.
        int shift = pressed ? 1 : 0;
        int label_width = font.width(label);
        int tx = b.x + (b.width - label_width) / 2 + shift;
        // Vertically centred: the box top plus half the spare height, plus the ascent to reach the
        // baseline.
        int ty = b.y + (b.height - font.height()) / 2 + font.ascent() + shift;
        XSetForeground(display_, gc_, text_);
        XDrawString16(display_, window_, gc_, tx, ty, label.data(), static_cast<int>(label.size()));
        if (focused) {
            XGCValues dotted{};
            dotted.line_style = LineOnOffDash;
            // A dash list of 1 draws one pixel on, one off.
            dotted.dashes = 1;
            XChangeGC(display_, gc_, GCLineStyle | GCDashList, &dotted);
            XDrawRectangle(display_, window_, gc_, b.x + 3, b.y + 3, b.width - 7, b.height - 7);
            // Solid lines are restored so later outlines are not dotted.
            dotted.line_style = LineSolid;
            XChangeGC(display_, gc_, GCLineStyle, &dotted);
        }
    }

    Display* display_;
    int screen_;
    GC gc_ = nullptr;
    std::optional<DialogFont> font_;
    unsigned long face_ = 0, text_ = 0, light_ = 0, shadow_ = 0, dark_ = 0;

    const std::vector<DialogAnswer>& answers_;
    DialogAnswer escape_answer_;
    std::vector<std::vector<XChar2b>> lines_;
    std::vector<std::vector<XChar2b>> labels_;
    std::vector<Box> buttons_;
    int width_ = 0, height_ = 0;

    Window window_ = None;
    bool window_destroyed_ = false;
    bool focus_wanted_ = false;
    Atom wm_protocols_ = None, wm_delete_window_ = None;
    // Index of the focused button; the first one starts with the focus.
    int focus_ = 0;
    int pressed_ = -1;     // button held down with the mouse
    int key_button_ = -1;  // button chosen by a key that is still down
    // Key code of the key that made a choice; empty until a key chooses.
    std::optional<unsigned> chosen_key_;
    int chosen_answer_ = 0;
    // Empty until the box is answered; run loops until it is set.
    std::optional<int> answer_;
};

// A server that lost its last client resets and refuses connections for a
// moment (Xvfb does so by default), so a failed connection is tried again.
Display* open_display() {
    // At most three attempts, 25 ms apart.
    for (int attempt = 0;; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            watch_display_connection(display);
            return display;
        }
        const char* name = std::getenv("DISPLAY");
        // Without a DISPLAY name there is no server to wait for, so there is no retry.
        if (attempt == 2 || !name || !*name) return nullptr;
        usleep(25000);
    }
}

}  // namespace

std::optional<int> x11_message_box(const DialogRequest& request) {
    Display* display = open_display();
    // No X display gives nullopt, so the caller can tell that no box was shown apart from any
    // answer.
    if (!display) return std::nullopt;
    int answer;
    {
        // While the box is open, errors on its connection are dropped (Xlib's
        // default handler would end the process, e.g. when the focus cannot be set).
        quiet_x_errors_scope quiet(display);
        {
            MessageDialog dialog(display, request);
            answer = dialog.run(request.give_up);
        }  // the window is gone and the connection synced before errors count again
    }
    // Closed only after the quiet error scope has ended.
    XCloseDisplay(display);
    return answer;
}

}  // namespace basic_runtime

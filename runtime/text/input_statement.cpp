// input_statement.cpp — INPUT and LINE INPUT from the keyboard: a line editor
// that echoes what is typed at the text cursor of the destination, refuses
// every key that would make the line invalid for its targets, and leaves the
// values in the targets when Enter is pressed.
//
// Deleting a character redraws the line from a snapshot of the screen taken
// when input started, so it works with any font and print mode. Keys come
// from the BIOS type-ahead buffer through INKEY$ (standard input on the text
// console). Depends on the field rules (input_fields), print_string and the
// image copies.

#include <algorithm>
#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/api/timing.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/platform/process.h"
#include "runtime/platform/terminal.h"
#include "runtime/text/input_fields.h"

namespace basic_runtime {

input_target input_targets[input_target_limit + 1];
void (*input_wait_hook)() = nullptr;

namespace {

constexpr size_t longest_line = 255;
constexpr int32_t poll_interval_ms = 10;
constexpr int32_t stopped = -1;  // next_key's answer once the runtime stops

bool runtime_stopping() { return lifecycle.stopping.load(std::memory_order_relaxed) != 0; }

void print_character(uint8_t c) { print_string(string_chr(c), 0); }

// Line feed, home, form feed and the cursor keys do nothing in the editor.
bool ignored_key(int32_t key) {
    return key == 10 || key == 11 || key == 12 || (key >= 28 && key <= 31);
}

// One character from standard input, or -1 when none is waiting.
int32_t console_character() {
    const int c = terminal_character(0);
    return c >= 0 ? c : -1;
}

class line_editor {
  public:
    line_editor(int32_t target_count, int32_t new_line)
        : targets_(&input_targets[1]), count_(target_count), new_line_(new_line != 0) {}

    void run() {
        start();
        parse();
        for (;;) {
            const int32_t key = next_key();
            hide_block();
            if (key == stopped) {
                release_snapshots();
                return;
            }
            if (ignored_key(key)) continue;
            switch (key) {
                case 7:  // the bell
                    print_character(7);
                    break;
                case 9: queued_spaces_ = 8 - static_cast<int32_t>(line_.size() & 7); break;
                case 8: delete_last(); break;
                case 13: finish(); return;
                default: type(static_cast<uint8_t>(key)); break;
            }
        }
    }

  private:
    void start() {
        saved_auto_display_ = housekeeping_flags.auto_display.exchange(auto_display_state::on,
                                                                       std::memory_order_acq_rel);
        saved_source_ = image_table.source_slot;
        set_source_slot(image_table.destination_slot);
        target_slot_ = image_table.destination_slot;
        snapshot_a_ = take_snapshot(error_code::input_snapshot_memory);
        snapshot_b_ = take_snapshot(error_code::input_second_snapshot_memory);
        image_record& r = *image_table.destination_image;
        start_col_ = r.cursor_col;
        start_row_ = r.cursor_row;
        start_wrap_ = r.wrap_state;
        mark_ = temp_mark();
        saved_cursor_shown_ = r.cursor_shown;
        r.cursor_shown = 1;
        console_ = r.is_console != 0;
        for (int32_t i = 0; i < count_; ++i) prepare_input_target(targets_[i]);
    }

    // A copy of the destination; critical error `number` when it cannot be made.
    static int32_t take_snapshot(error_code number) {
        const int32_t handle = copy_image(-image_table.destination_slot, 0, 0);
        if (handle >= 0) raise_error(number);
        return -handle;
    }

    void release_snapshots() {
        image_table.destination_image->cursor_shown = saved_cursor_shown_;
        release_image(snapshot_a_);
        release_image(snapshot_b_);
        set_source_slot(saved_source_);
    }

    bool parse() { return parse_input_line(line_, targets_, count_); }

    void type(uint8_t c) {
        if (line_.size() >= longest_line) return;
        line_ += static_cast<char>(c);
        if (!console_) print_character(c);
        if (!parse()) delete_last();
    }

    // Drops the last character and redraws the line over snapshot A.
    void delete_last() {
        if (line_.empty()) return;
        line_.pop_back();
        if (!console_) redraw();
        parse();
    }

    void redraw() {
        copy_page(-snapshot_a_, -snapshot_b_);
        set_destination_slot(snapshot_b_);
        image_record& b = *image_table.destination_image;
        b.cursor_col = start_col_;
        b.cursor_row = start_row_;
        b.wrap_state = start_wrap_;
        for (char c : line_) print_character(static_cast<uint8_t>(c));
        set_destination_slot(target_slot_);
        copy_page(-snapshot_b_, -target_slot_);
        const image_record& drawn = *image_at(snapshot_b_);
        image_record& r = *image_table.destination_image;
        r.cursor_col = drawn.cursor_col;
        r.cursor_row = drawn.cursor_row;
        r.wrap_state = drawn.wrap_state;
    }

    void finish() {
        if (new_line_ && !console_) print_string(string_new(0, 1), 1);
        release_snapshots();
        if (saved_auto_display_ == auto_display_state::off) {
            // One final frame, then the program produces frames itself again.
            housekeeping_flags.auto_display.store(auto_display_state::last_frame,
                                                  std::memory_order_release);
            while (housekeeping_flags.auto_display.load(std::memory_order_acquire) !=
                       auto_display_state::off &&
                   !runtime_stopping())
                sleep_ms(1);
        }
    }

    // The next key that is a single character, `stopped` when the runtime stops.
    int32_t next_key() {
        if (queued_spaces_ > 0) {
            --queued_spaces_;
            return ' ';
        }
        for (;;) {
            update_block();
            if (console_) {
                const int32_t c = console_character();
                if (c >= 0) return c == 10 ? 13 : c;
                if (runtime_stopping()) return stopped;
                sleep_ms(poll_interval_ms);
                continue;
            }
            sleep_ms(poll_interval_ms);
            // What the program wrote to files before it asked shows meanwhile.
            run_due_output_flush();
            rt_string* key = inkey_string();
            const int32_t c = key->length == 1 ? key->characters[0] : -1;
            if (input_wait_hook != nullptr) {
                const int32_t suppressed = checkpoint_suppressed.exchange(1);
                input_wait_hook();
                checkpoint_suppressed.store(suppressed);
            }
            release_temporaries(mark_, 0);
            if (runtime_stopping()) return stopped;
            if (c >= 0) return c;
        }
    }

    // Graphics destinations show the cursor as a block of the character cell
    // XORed with the foreground colour; text images have the producer's cursor.
    bool block_wanted() const {
        const image_record& r = *image_table.destination_image;
        if (console_ || r.is_text) return false;
        return !blinking_block(r) || (clock_ms() & 512) == 0;
    }

    static bool blinking_block(const image_record& r) {
        return r.font >= first_loaded_font || r.mode == 256 || r.mode == 32;
    }

    void update_block() {
        if (block_wanted() != block_shown_) toggle_block();
    }

    void hide_block() {
        if (block_shown_) toggle_block();
    }

    void toggle_block() {
        image_record& r = *image_table.destination_image;
        const int32_t font_w = font_width(r.font);
        const int32_t cell_h = font_height(r.font);
        const bool narrow = font_w == 0 || blinking_block(r);
        const int32_t x0 = font_w == 0 ? r.cursor_col - 1 : (r.cursor_col - 1) * font_w;
        const int32_t y0 = (r.cursor_row - 1) * cell_h;
        // Kept inside the image whatever the cursor holds.
        const int32_t x1 = std::min<int32_t>(x0 + (narrow ? 1 : font_w), r.width);
        const int32_t y1 = std::min<int32_t>(y0 + cell_h, r.height);
        const uint8_t no_blend = r.no_blend;
        r.no_blend = 1;
        for (int32_t y = std::max(y0, 0); y < y1; ++y) {
            for (int32_t x = std::max(x0, 0); x < x1; ++x) {
                put_pixel(x, y, get_pixel(x, y) ^ static_cast<uint32_t>(r.foreground));
            }
        }
        r.no_blend = no_blend;
        block_shown_ = !block_shown_;
    }

    const input_target* targets_;
    int32_t count_;
    bool new_line_;
    std::string line_;
    int32_t queued_spaces_ = 0;
    bool block_shown_ = false;
    bool console_ = false;
    auto_display_state saved_auto_display_ = auto_display_state::on;
    int32_t saved_source_ = 0;
    int32_t target_slot_ = 0;
    int32_t snapshot_a_ = 0, snapshot_b_ = 0;
    int16_t start_col_ = 1, start_row_ = 1;
    uint8_t start_wrap_ = 0;
    uint8_t saved_cursor_shown_ = 0;
    int32_t mark_ = 0;
};

}  // namespace

void input_statement(int32_t n, int32_t new_line) {
    if (error_pending()) return;
    line_editor editor(std::clamp(n, 0, input_target_limit), new_line);
    editor.run();
}

}  // namespace basic_runtime

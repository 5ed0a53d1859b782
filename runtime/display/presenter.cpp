// presenter.cpp — display_callback, redisplay_tick and reshape_callback.
//
// Runs on the window thread only. It shares the frame slots with the frame
// producer through their states: the presenter moves slots only out of the
// ready and shown states, the producer writes only the slot it holds.
#include "runtime/display/presenter.h"

// GLEW before any other OpenGL header.
// GLEW comes before every other OpenGL header.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/core/display_rate.h"
#include "runtime/display/gl_drawing.h"
#include "runtime/display/hardware_images.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/platform/process.h"
#include "runtime/platform/window_events.h"

namespace basic_runtime {

presenter_settings_state presenter;

namespace {

struct size2 {
    int32_t width, height;
    bool operator==(const size2&) const = default;
};

// Window-thread state.
struct presenter_state {
    bool rendering = false;
    int64_t rendered_frame_order = 0;
    int32_t software_screen_hardware_frame = 0;  // hardware image index; 0 none
    int32_t black_image = 0;                     // 1 x 1 black, for letterbox bars
    size2 window{640, 400};
    size2 previous_window{640, 400};
    size2 wanted{640, 400};
    size2 previous_wanted{640, 400};
    float frame_aspect = 1.6f;
    float last_set_aspect = 1.6f;
    bool awaiting_reshape = true;
    bool window_changed = false;
    // Part of the window was uncovered since the last render.
    bool window_damaged = false;
    // Hardware commands counted up to the last render, and whether that render
    // took new ones: a frame after the last commands still differs, as its
    // hardware layers are empty again.
    uint64_t rendered_command_count = 0;
    bool last_render_took_commands = false;
    int32_t rendered_display_order[5] = {};
    bool first_picture_drawn = false;
};

// How often the window looks for a produced frame until its first picture.
constexpr int first_picture_look_ms = 2;

presenter_state state;

std::mutex mapping_mutex;
view_mapping published_mapping;

// Work asked of the window library from inside its callbacks (a new size, a
// redisplay, full screen) is done at its next turn: the window thread's loop
// takes that turn at once instead of waiting for events or the next tick.
void window_library_work_queued() { wake_window_thread(); }

void request_window_size(size2 size) {
    // Asking for the size the window has brings no reshape to wait for.
    if (size == state.window) return;
    state.awaiting_reshape = true;
    glutReshapeWindow(size.width, size.height);
    glutPostRedisplay();
    window_library_work_queued();
}

// The user dragged the window to another shape: a size with the frame's
// aspect, following the dimension that changed more.
size2 size_with_frame_aspect() {
    const size2 w = state.window;
    const int32_t dw = w.width - state.previous_window.width;
    const int32_t dh = w.height - state.previous_window.height;
    const float aspect = state.frame_aspect;
    const auto width_from_height = [&] {
        return size2{static_cast<int32_t>(static_cast<float>(w.height) * aspect), w.height};
    };
    const auto height_from_width = [&] {
        return size2{w.width, static_cast<int32_t>(static_cast<float>(w.width) / aspect)};
    };
    size2 result = w;
    if (dw == 0) result = width_from_height();
    if (dh == 0) result = height_from_width();
    if (dw != 0 && dh != 0)
        result = std::abs(dh) < std::abs(dw) ? height_from_width() : width_from_height();
    return result;
}

void follow_frame_size(size2 content) {
    state.wanted = content;
    const bool size_changed = !(state.wanted == state.previous_wanted);
    state.frame_aspect = static_cast<float>(content.width) / static_cast<float>(content.height);
    state.previous_wanted = state.wanted;

    const float window_aspect =
        static_cast<float>(state.window.width) / static_cast<float>(state.window.height);
    if (presenter.resize_mode.load(std::memory_order_relaxed) != 0 &&
        window_aspect != state.last_set_aspect && window_aspect != state.frame_aspect) {
        const size2 size = size_with_frame_aspect();
        state.last_set_aspect = static_cast<float>(size.width) / static_cast<float>(size.height);
        request_window_size(size);
    } else if (!(state.window == state.wanted) &&
               (presenter.window_follows_frame.load(std::memory_order_relaxed) || size_changed)) {
        request_window_size(state.wanted);
    }
}

void apply_fullscreen_request(size2 content) {
    int32_t request = presenter.fullscreen_request.load(std::memory_order_relaxed);
    if (state.awaiting_reshape || request == -1) return;
    if (request == 0) {
        if (presenter.fullscreen_mode.load(std::memory_order_relaxed) != 0) {
            if (glutGet(GLUT_FULL_SCREEN)) {
                glutLeaveFullScreen();
                window_library_work_queued();
            }
            request_window_size(content);
        }
    } else if (presenter.fullscreen_mode.load(std::memory_order_relaxed) == 0) {
        glutFullScreen();
        window_library_work_queued();
    }
    presenter.fullscreen_mode.store(request, std::memory_order_relaxed);
    // A newer request made meanwhile stays pending for the next render.
    presenter.fullscreen_request.compare_exchange_strong(request, -1, std::memory_order_relaxed);
}

void draw_software_screen(const software_frame& frame, bool new_slot, int32_t position,
                          const view_mapping& mapping) {
    if (state.software_screen_hardware_frame != 0 && new_slot) {
        // A frame of the same size goes into the texture there is.
        const hardware_img* previous = hardware_img_at(state.software_screen_hardware_frame);
        const bool same_size =
            previous && previous->width == frame.width && previous->height == frame.height;
        if (!same_size ||
            !replace_texture_pixels(state.software_screen_hardware_frame, frame.pixels)) {
            free_hardware_img(state.software_screen_hardware_frame);
            state.software_screen_hardware_frame = 0;
        }
    }
    if (state.software_screen_hardware_frame == 0) {
        state.software_screen_hardware_frame =
            create_hardware_img(frame.width, frame.height, frame.pixels, 0);
        if (state.software_screen_hardware_frame == 0) {
            alert_box("Invalid software_screen_hardware_frame!!");
            return;
        }
    }
    const hardware_img* image = hardware_img_at(state.software_screen_hardware_frame);
    if (!image) {
        alert_box("Invalid software_screen_hardware_frame!");
        return;
    }
    put_hardware_image(0, 0, static_cast<float>(frame.width - 1),
                       static_cast<float>(frame.height - 1), state.software_screen_hardware_frame,
                       -1, 0, 0, static_cast<float>(image->width - 1),
                       static_cast<float>(image->height - 1), position > 1 ? 1 : 0, mapping.smooth);
    flush_batch();
}

void draw_letterbox_bars(size2 content, const view_mapping& m) {
    if (m.letterbox == letterbox_none) return;
    if (state.black_image == 0) {
        uint32_t black = 0xFF000000u;
        state.black_image = create_hardware_img(1, 1, &black, 0);
        if (state.black_image == 0) return;
    }
    const auto bar = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        put_hardware_image(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                           static_cast<float>(y2), state.black_image, -1, 0, 0, 0, 0, 0, 0);
    };
    if (m.letterbox == letterbox_left_right) {
        const auto left = static_cast<int32_t>(static_cast<float>(-m.x1) / m.scale_x) - 1;
        const auto right =
            static_cast<int32_t>(static_cast<float>(state.window.width - m.x1 - 1) / m.scale_x) + 1;
        bar(left, 0, -1, content.height - 1);
        bar(content.width, 0, right, content.height - 1);
    } else {
        const auto top = static_cast<int32_t>(static_cast<float>(-m.y1) / m.scale_y) - 1;
        const auto bottom =
            static_cast<int32_t>(static_cast<float>(state.window.height - m.y1 - 1) / m.scale_y) +
            1;
        bar(0, top, content.width - 1, -1);
        bar(0, content.height, content.width - 1, bottom);
    }
    flush_batch();
}

int32_t layer_at(int32_t position) {
    for (int32_t layer = 1; layer <= 4; ++layer)
        if (presenter.display_order[layer].load(std::memory_order_relaxed) == position)
            return layer;
    return 0;
}

void draw_layers(const software_frame& frame, bool new_slot, int64_t frame_number, size2 content,
                 const view_mapping& mapping) {
    std::lock_guard lock(hardware_images.hardware_lock);
    // Hardware commands may draw into images, which needs the extension entry
    // points; a picture without them does not wait for their loading. Under
    // the lock, no command can be queued after this look.
    if (hardware_images.hgc_queued_count.load(std::memory_order_relaxed) != 0) load_gl_extensions();
    clear_window();
    begin_command_passes();
    for (int32_t position = 1; position <= 4; ++position) {
        switch (layer_at(position)) {
            case layer_software_screen:
                draw_software_screen(frame, new_slot, position, mapping);
                break;
            case layer_hardware:
                command_pass(frame_number, hardware_layer, !command_pass_done_this_render());
                break;
            case layer_second_hardware:
                command_pass(frame_number, second_hardware_layer, !command_pass_done_this_render());
                break;
            default:  // the OpenGL layer has no content of its own
                break;
        }
    }
    // With both hardware layers out of the display order the queue must still
    // advance: image drawing and texture frees happen, and commands get collected.
    if (!command_pass_done_this_render()) command_pass(frame_number, no_layer, true);
    draw_letterbox_bars(content, mapping);
}

// Whether the window would show something else than the last render did,
// apart from a new software frame.
bool news_without_a_new_slot(int64_t frame_number, uint64_t command_count) {
    if (state.window_changed || state.window_damaged ||
        presenter.fullscreen_request.load(std::memory_order_relaxed) != -1)
        return true;
    for (int32_t layer = 1; layer <= 4; ++layer)
        if (presenter.display_order[layer].load(std::memory_order_relaxed) !=
            state.rendered_display_order[layer])
            return true;
    return frame_number != state.rendered_frame_order &&
           (command_count != state.rendered_command_count || state.last_render_took_commands);
}

// A ready slot newer than the one shown.
bool new_slot_ready() {
    int64_t shown_order = 0;
    for (const auto& slot : frame_producer.software_frames)
        if (slot.state.load(std::memory_order_acquire) == frame_shown)
            shown_order = slot.order.load(std::memory_order_relaxed);
    for (const auto& slot : frame_producer.software_frames)
        if (slot.state.load(std::memory_order_acquire) == frame_ready &&
            slot.order.load(std::memory_order_relaxed) > shown_order)
            return true;
    return false;
}

// The slot to show: the newest ready one, taken for showing, else the one
// shown already (null when nothing was produced yet). The producer may
// reclaim a ready slot at any moment, so a slot is taken by exchanging its
// state, and its pixels are read only once that succeeded.
struct slot_to_show {
    software_frame* slot;
    bool is_new;
};

slot_to_show take_newest_slot() {
    for (;;) {
        software_frame* shown = nullptr;
        for (auto& slot : frame_producer.software_frames)
            if (slot.state.load(std::memory_order_acquire) == frame_shown) shown = &slot;
        const int64_t shown_order = shown ? shown->order.load(std::memory_order_relaxed) : 0;
        software_frame* best = nullptr;
        int64_t best_order = 0;
        for (auto& slot : frame_producer.software_frames) {
            if (slot.state.load(std::memory_order_acquire) != frame_ready) continue;
            const int64_t order = slot.order.load(std::memory_order_relaxed);
            if (order > shown_order && (!best || order > best_order)) {
                best = &slot;
                best_order = order;
            }
        }
        if (!best) return {shown, false};
        int32_t expected = frame_ready;
        if (best->state.compare_exchange_strong(expected, frame_shown, std::memory_order_acquire))
            return {best, true};
    }
}

// Slots older than the one now shown go back to the producer.
void retire_superseded_slots(const software_frame& shown) {
    const int64_t shown_order = shown.order.load(std::memory_order_relaxed);
    for (auto& slot : frame_producer.software_frames) {
        if (&slot == &shown) continue;
        int32_t seen = slot.state.load(std::memory_order_acquire);
        if ((seen == frame_ready || seen == frame_shown) &&
            slot.order.load(std::memory_order_relaxed) < shown_order)
            slot.state.compare_exchange_strong(seen, frame_free, std::memory_order_release,
                                               std::memory_order_relaxed);
    }
}

// Where the frame lands in the window: the window first follows the frame's
// size (unless full screen is on or asked for) and takes a full-screen
// request; the mapping is then published for the mouse and applied to GL.
view_mapping place_frame(size2 content) {
    state.window_changed = false;
    if (presenter.fullscreen_mode.load(std::memory_order_relaxed) == 0 &&
        presenter.fullscreen_request.load(std::memory_order_relaxed) == -1)
        follow_frame_size(content);
    apply_fullscreen_request(content);

    view_settings settings;
    settings.fullscreen_mode = presenter.fullscreen_mode.load(std::memory_order_relaxed);
    settings.fullscreen_smooth = presenter.fullscreen_smooth.load(std::memory_order_relaxed);
    settings.resize_mode = presenter.resize_mode.load(std::memory_order_relaxed);
    const view_mapping mapping = compute_view_mapping(
        content.width, content.height, state.window.width, state.window.height, settings);
    publish_view_mapping(mapping);
    set_window_geometry(state.window.width, state.window.height, mapping);
    return mapping;
}

// What the last render showed, for telling later whether anything changed.
void note_rendered(int64_t frame_number, uint64_t command_count) {
    state.rendered_frame_order = frame_number;
    state.last_render_took_commands = command_count != state.rendered_command_count;
    state.rendered_command_count = command_count;
    state.window_damaged = false;
    for (int32_t layer = 1; layer <= 4; ++layer)
        state.rendered_display_order[layer] =
            presenter.display_order[layer].load(std::memory_order_relaxed);
}

// The first picture takes the GL driver long (its shaders are made then): the
// program waits meanwhile (see first_picture_hold).
void hold_program_for_first_picture(bool hold) {
    if (hold) {
        checkpoint_control.first_picture_hold.store(1, std::memory_order_release);
        event_flag.store(1, std::memory_order_release);
    } else {
        checkpoint_control.first_picture_hold.store(0, std::memory_order_release);
    }
}

void render() {
    const slot_to_show taken = take_newest_slot();
    if (!taken.slot) return;  // nothing produced yet
    if (taken.is_new) retire_superseded_slots(*taken.slot);

    // Without a new slot, a frame number that closed without hardware
    // commands, a window, layer or full-screen change or an exposed part
    // would draw the same picture again.
    const int64_t frame_number = frame_producer.latest_frame_order.load(std::memory_order_acquire);
    const uint64_t command_count = hardware_images.hgc_queued_count.load(std::memory_order_acquire);
    if (!taken.is_new && !news_without_a_new_slot(frame_number, command_count)) return;

    const software_frame& frame = *taken.slot;
    const size2 content{frame.width, frame.height};
    const bool first_picture = !state.first_picture_drawn;
    if (first_picture) hold_program_for_first_picture(true);
    const view_mapping mapping = place_frame(content);
    draw_layers(frame, taken.is_new, frame_number, content, mapping);
    state.first_picture_drawn = true;
    note_rendered(frame_number, command_count);
    // While paused the picture is drawn but not shown.
    if (checkpoint_control.pause_requested.load(std::memory_order_relaxed) == 0) glutSwapBuffers();
    if (first_picture) {
        hold_program_for_first_picture(false);
        // Now that the picture is on the screen (unless commands needed them
        // earlier).
        load_gl_extensions();
    }
}

}  // namespace

void reset_presenter() {
    state = presenter_state{};
    presenter.fullscreen_mode.store(0);
    presenter.fullscreen_request.store(-1);
    presenter.fullscreen_smooth.store(0);
    presenter.resize_mode.store(0);
    presenter.window_follows_frame.store(1);
    presenter.display_order[layer_software_screen].store(1);
    presenter.display_order[layer_hardware].store(2);
    presenter.display_order[layer_opengl].store(3);
    presenter.display_order[layer_second_hardware].store(4);
    publish_view_mapping(view_mapping{});
    reset_gl_state_cache();
}

void publish_view_mapping(const view_mapping& mapping) {
    std::lock_guard lock(mapping_mutex);
    published_mapping = mapping;
}

view_mapping current_view_mapping() {
    std::lock_guard lock(mapping_mutex);
    return published_mapping;
}

void display_callback() {
    if (state.rendering) return;
    state.rendering = true;
    render();
    state.rendering = false;
}

int redisplay_tick() {
    const int64_t frame_number = frame_producer.latest_frame_order.load(std::memory_order_acquire);
    const uint64_t command_count = hardware_images.hgc_queued_count.load(std::memory_order_acquire);
    if (new_slot_ready() || news_without_a_new_slot(frame_number, command_count))
        glutPostRedisplay();
    // Until the first picture is drawn, the window looks for it often: it is
    // shown as soon as it is produced, not up to a display interval later.
    if (!state.first_picture_drawn) return first_picture_look_ms;
    const double rate = display_rate.per_second.load(std::memory_order_relaxed);
    return rate > 0 ? std::max(1, static_cast<int>(1000.0 / rate)) : 16;
}

void note_window_exposed() { state.window_damaged = true; }

void reshape_callback(int width, int height) {
    note_window_resize(width, height);
    state.previous_window = state.window;
    state.window = {width, height};
    state.awaiting_reshape = false;
    state.window_changed = true;
    set_draw_mode(draw_mode_unset);
}

}  // namespace basic_runtime

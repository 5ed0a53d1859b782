// mouse_fixture.h — mouse and device tests start from what start-up leaves:
// an empty default mouse queue that is also the current one, the keyboard
// and mouse devices with their two zeroed states, the 80 x 25 text screen,
// and the presenter's mapping of a frame shown one to one.
#pragma once

#include <cstdlib>
#include <cstring>

#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/input/device_table.h"
#include "runtime/input/mouse_queues.h"
#include "tests/image/image_fixture.h"

class MouseFixture : public ImageFixture {
  protected:
    void SetUp() override {
        ImageFixture::SetUp();
        if (!mouse_queues.mouse_queue_list) init_mouse_queues();
        mouse_queue& queue = *mouse_queue_of(mouse_queues.default_mouse_queue);
        std::memset(queue.messages, 0, sizeof(mouse_message) * (mouse_queue_last_index + 1));
        queue.read_index = 0;
        queue.write_index = 0;
        queue.child = 0;
        mouse_queues.current_mouse_queue = mouse_queues.default_mouse_queue;
        set_up_devices();
        show_frame(640, 400, 640, 400, view_settings{});
    }
    void TearDown() override {
        mouse_queues.current_mouse_queue = mouse_queues.default_mouse_queue;
        ImageFixture::TearDown();
    }

    // The keyboard and the mouse, as start-up sets them up.
    static void set_up_devices() {
        devices.state_serial = 0;
        init_input_devices();
    }

    // The presenter shows a frame of the size in a window of the size.
    static void show_frame(int32_t frame_w, int32_t frame_h, int32_t window_w, int32_t window_h,
                           const view_settings& settings) {
        frame_producer.frame_width = frame_w;
        frame_producer.frame_height = frame_h;
        publish_view_mapping(compute_view_mapping(frame_w, frame_h, window_w, window_h, settings));
    }
};

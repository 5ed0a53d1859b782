// The hardware command queue without a GL context: which commands a render
// executes, in which pass, and when a freed image's texture may go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/image_fixture.h"
#include "runtime/display/hardware_images.h"
#include "runtime/display/software_frame.h"
#include "runtime/frame/error_codes.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// What the presenter would have done, in order: "draw N" (N = the command's
// first destination x, used as a marker), "free I", "depth D".
std::vector<std::string> executed;

// Turns an executed draw into "draw N", where N is destination_points[0] cut to an int. queue_put
// stores its marker there, so each string names the put that the pass ran.
void record_draw(const hgc_record& c) {
    executed.push_back("draw " + std::to_string(static_cast<int>(c.destination_points[0])));
}
// Logs a depth clear under its destination image, so a test can see where it falls among the
// draws.
void record_clear_depth(int32_t destination) {
    executed.push_back("depth " + std::to_string(destination));
}
// Logs the index of the image whose texture the pass released.
void record_free(int32_t image) { executed.push_back("free " + std::to_string(image)); }
// The executor's flush slot does nothing. None of these tests checks flushing.
void no_flush() {}

// Every command_pass here gets this executor. Its callbacks only append to executed, so a render
// is checked by comparing that vector with an expected list of strings.
const hgc_executor recorder{record_draw, record_clear_depth, record_free, no_flush};

class HardwareCommands : public ::testing::Test {
  protected:
    // init_hardware_lists gives each test its initial hardware state. The shared log and any
    // pending error from an earlier test are cleared as well.
    void SetUp() override {
        init_hardware_lists();
        executed.clear();
        pending_error = 0;
    }
    // An error that a test expects must not carry over into the next test.
    void TearDown() override { pending_error = 0; }

    // Sets frame_order before enqueueing, so the command is queued under that frame. Source is
    // always 1 and the marker goes into destination_points[0]. enqueue_hgc is called with
    // hardware_lock held, as every caller here does.
    static void queue_put(int64_t frame, int32_t destination, int marker) {
        frame_producer.frame_order.store(frame);
        hgc_record put{};
        put.kind = hgc_put_image;
        put.source = 1;
        put.destination = destination;
        put.destination_points[0] = static_cast<float>(marker);
        std::lock_guard lock(hardware_images.hardware_lock);
        enqueue_hgc(put);
    }

    // Same as queue_put for other command kinds. For hgc_free_request the image to free is passed
    // as source: FreedTextureGoesOnlyAfterALaterFrame queues source 3 and expects "free 3".
    static void queue(int64_t frame, hgc_kind kind, int32_t destination, int32_t source = 1) {
        frame_producer.frame_order.store(frame);
        hgc_record command{};
        command.kind = kind;
        command.source = source;
        command.destination = destination;
        std::lock_guard lock(hardware_images.hardware_lock);
        enqueue_hgc(command);
    }

    // One render of frame F with both hardware layers in display order.
    static std::vector<std::string> render(int64_t frame) {
        // Clears the log so the result holds only this render's steps. Under one lock it calls
        // begin_command_passes and then one pass per layer, in display order. The first pass gets
        // true and the second false.
        executed.clear();
        std::lock_guard lock(hardware_images.hardware_lock);
        begin_command_passes();
        command_pass(frame, hardware_layer, true, recorder);
        command_pass(frame, second_hardware_layer, false, recorder);
        return executed;
    }
};

using strings = std::vector<std::string>;

// Frame 5's layer puts (markers 1 and 2) never run when frame 6 is rendered. Only frame 6's layer
// puts come out.
TEST_F(HardwareCommands, LayerCommandsAreDrawnOnlyInTheRenderOfTheirFrame) {
    queue_put(5, hardware_layer, 1);
    queue_put(5, second_hardware_layer, 2);
    queue_put(6, hardware_layer, 3);
    queue_put(6, second_hardware_layer, 4);
    EXPECT_EQ(render(6), (strings{"draw 3", "draw 4"})) << "frame 5 was skipped";
}

// The second layer's put is queued first. Each pass still draws only the commands of its own
// layer, so the order of queueing across layers does not matter.
TEST_F(HardwareCommands, EachLayerPassDrawsItsOwnCommands) {
    queue_put(7, second_hardware_layer, 1);
    queue_put(7, hardware_layer, 2);
    executed.clear();
    // The guard is held until the test ends, because command_pass is called under hardware_lock
    // just as render does.
    std::lock_guard lock(hardware_images.hardware_lock);
    begin_command_passes();
    command_pass(7, hardware_layer, true, recorder);
    EXPECT_EQ(executed, (strings{"draw 2"}));
    executed.clear();
    command_pass(7, second_hardware_layer, false, recorder);
    EXPECT_EQ(executed, (strings{"draw 1"}));
}

// Rendering frame 6 runs frame 5's commands on image 7 (draw 1, then depth 7) in queue order,
// while frame 5's layer put (draw 2) is dropped. Frame 6's own image command (draw 3) then runs
// before its layer draw (draw 4).
TEST_F(HardwareCommands, ImageCommandsOfSkippedFramesRunInOrderBeforeTheFramesOwn) {
    queue_put(5, 7, 1);  // into hardware image 7
    queue_put(5, hardware_layer, 2);
    queue(5, hgc_clear_depth, 7);
    queue_put(6, 7, 3);
    queue_put(6, hardware_layer, 4);
    EXPECT_EQ(render(6), (strings{"draw 1", "depth 7", "draw 3", "draw 4"}));
}

// Commands run only once. A second render of frame 8 outputs nothing, and rendering frame 9 draws
// only frame 9's put.
TEST_F(HardwareCommands, RerenderingTheSameFrameDrawsNothingAgain) {
    queue_put(8, hardware_layer, 1);
    queue_put(8, 3, 2);
    EXPECT_EQ(render(8), (strings{"draw 1", "draw 2"}));
    EXPECT_EQ(render(8), strings{}) << "a second render of frame 8 after a window resize";
    queue_put(9, hardware_layer, 3);
    EXPECT_EQ(render(9), (strings{"draw 3"}));
}

// With no_layer passed as the layer, the layer put (marker 1) is not drawn, but the put into image
// 2 still runs.
TEST_F(HardwareCommands, WithoutLayersImageCommandsStillRun) {
    queue_put(4, hardware_layer, 1);
    queue_put(4, 2, 2);
    executed.clear();
    std::lock_guard lock(hardware_images.hardware_lock);
    begin_command_passes();
    command_pass(4, no_layer, true, recorder);
    EXPECT_EQ(executed, (strings{"draw 2"}));
}

TEST_F(HardwareCommands, FreedTextureGoesOnlyAfterALaterFrame) {
    // Frame 5 draws image 3 and frees it; the program goes on queuing
    // something each frame (every queuing collects what the presenter passed).
    queue_put(5, hardware_layer, 1);
    // The free request goes to the destination 0 slot, with image 3 as its source. Rendering frame
    // 5 runs only the draw; the free is held back.
    queue(5, hgc_free_request, 0, 3);
    EXPECT_EQ(render(5), (strings{"draw 1"}));
    int64_t frame = 6;
    bool freed = false;
    // The loop renders frames 6 to 12, queuing a put each time with marker frame*10. It stops
    // after the first render that reports a free; the frame checks sit inside the body, before
    // ++frame.
    for (; frame <= 12 && !freed; ++frame) {
        queue_put(frame, hardware_layer, static_cast<int>(frame) * 10);
        const strings done = render(frame);
        for (const auto& step : done) {
            // rfind with position 0 is a prefix test. It picks out the "free" entries from the
            // draws of the same render.
            if (step.rfind("free", 0) == 0) {
                EXPECT_EQ(step, "free 3");
                freed = true;
            }
        }
        // The texture may go no earlier than frame 7, two frames after the one that requested the
        // free.
        if (freed) { EXPECT_GE(frame, 7) << "freed in the very next frame"; }
    }
    EXPECT_TRUE(freed) << "the texture was never freed";
}

// Fifty frames are each queued and rendered. The retained list is then walked from first_retained
// along the next links; index 0 ends the list. At most 3 entries may remain, so rendered frames'
// commands are collected rather than piling up.
TEST_F(HardwareCommands, CollectionRemovesWhatThePresenterPassed) {
    for (int frame = 1; frame <= 50; ++frame) {
        queue_put(frame, hardware_layer, frame);
        render(frame);
    }
    int32_t live = 0;
    for (int32_t i = hardware_images.hgc_queue.first_retained; i != 0; i = hgc_at(i)->next) ++live;
    EXPECT_LE(live, 3) << "commands of frames long shown are still queued";
}

TEST_F(HardwareCommands, FreeingAHardwareImageInvalidatesItsHandle) {
    int32_t index;
    uint32_t pixels[4] = {1, 2, 3, 4};
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        // A 2x2 hardware image with a copy of the pixels. It is created under hardware_lock. Its
        // index must be positive, since 0 is what hardware_index_of gives for an invalid handle.
        index = create_hardware_img(2, 2, pixels, create_deferred | create_copy_pixels);
    }
    ASSERT_GT(index, 0);
    // Handles of hardware images are their index offset by hardware_handle_base.
    const int32_t handle = hardware_handle_base + index;
    // The first free succeeds with no error. The handle stops resolving, but the record stays, and
    // a free request is now at the queue tail.
    hardware_image_free(handle);
    EXPECT_EQ(pending_error.load(), 0u);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        EXPECT_EQ(hardware_index_of(handle), 0);
        EXPECT_NE(hardware_img_at(index), nullptr) << "the record stays until the texture goes";
        EXPECT_EQ(hgc_at(hardware_images.hgc_queue.tail)->kind, hgc_free_request);
    }
    // Freeing the same handle again is an invalid handle.
    hardware_image_free(handle);
    EXPECT_EQ(pending_error.load(), number(error_code::invalid_handle));
}

TEST_F(HardwareCommands, PutsAreStampedWithTheCurrentFrameAndChecked) {
    uint32_t pixels[1] = {0xFFFFFFFF};
    int32_t source, target;
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        source = create_hardware_img(1, 1, pixels, create_deferred | create_copy_pixels);
        target = create_hardware_img(1, 1, pixels, create_deferred | create_copy_pixels);
        // Puts into this target must queue blend 0; checked at the second put.
        hardware_img_at(target)->no_blend = 1;
    }
    frame_producer.frame_order.store(42);
    // The arguments after the source are: destination 1, destination corners (1,2) and (3,4),
    // source corners (5,6) and (7,8), then 1, which becomes filter. The record is stamped with
    // frame_order 42. Destination 1 means second_hardware_layer. The second destination corner
    // sits at destination_points[3..4], so [3] is 3; source corners fill source_points[0..3], so
    // [3] is 8.
    hardware_image_put(hardware_handle_base + source, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        const hgc_record* put = hgc_at(hardware_images.hgc_queue.tail);
        EXPECT_EQ(put->order, 42);
        EXPECT_EQ(put->destination, second_hardware_layer);
        EXPECT_EQ(put->blend, 1);
        EXPECT_EQ(put->filter, 1);
        EXPECT_FLOAT_EQ(put->destination_points[3], 3.0f);
        EXPECT_FLOAT_EQ(put->source_points[3], 8.0f);
    }
    hardware_image_put(hardware_handle_base + source, hardware_handle_base + target, 0, 0, 0, 0, 0,
                       0, 0, 0, 0);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        EXPECT_EQ(hgc_at(hardware_images.hgc_queue.tail)->destination, target);
        EXPECT_EQ(hgc_at(hardware_images.hgc_queue.tail)->blend, 0)
            << "the target has blending off";
    }
    // Destination 2 is neither layer, so the call raises illegal_function_call.
    hardware_image_put(hardware_handle_base + source, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
    pending_error = 0;
    // No image exists at index 999, so the handle is invalid.
    hardware_image_put(hardware_handle_base + 999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(pending_error.load(), number(error_code::invalid_handle));
}

// put_image with a hardware source queues the put with its rectangles completed.
TEST_F(HardwareCommands, PutImageQueuesHardwareSourcesWithCompletedRectangles) {
    // 32 pixels for the 8x4 image created below.
    uint32_t pixels[32] = {};
    int32_t source = 0;
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        source = create_hardware_img(8, 4, pixels, create_deferred | create_copy_pixels);
    }
    // A 640x480 frame is what the "nothing given" case fills: corners (0,0) to (639,479), that is
    // width-1 and height-1.
    frame_producer.frame_width.store(640);
    frame_producer.frame_height.store(480);
    const int32_t handle = hardware_handle_base + source;
    // Every call also ORs in source_given, because the source argument is a hardware handle.
    constexpr int32_t source_given = put_source_handle_given;
    // With this flag the destination argument is a layer number (0 or 1) or a hardware handle
    // rather than a corner.
    constexpr int32_t layer = put_destination_handle_given;
    struct put_case {
        const char* name;
        double x1, y1, x2, y2, u1, v1, u2, v2;
        int32_t destination, flags;
        float destination_rect[4], source_rect[4];
        int32_t target, filter;
    } cases[] = {
        {"corner 1 only",
         10,
         20,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         put_destination1_given,
         {10, 20, 17, 23},
         {0, 0, 7, 3},
         hardware_layer,
         0},
        {"nothing given: the whole layer",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         layer | put_smooth,
         {0, 0, 639, 479},
         {0, 0, 7, 3},
         second_hardware_layer,
         1},
        {"source from corner 1, mirrored",
         30,
         40,
         20,
         50,
         1,
         1,
         0,
         0,
         0,
         put_destination1_given | put_destination2_given | put_source1_given,
         {30, 40, 20, 50},
         {1, 1, 11, 11},
         hardware_layer,
         0},
        {"destination from the source",
         5,
         6,
         0,
         0,
         2,
         1,
         4,
         3,
         0,
         put_destination1_given | put_source1_given | put_source2_given,
         {5, 6, 7, 8},
         {2, 1, 4, 3},
         hardware_layer,
         0},
        {"relative corners 2",
         5,
         6,
         3,
         2,
         1,
         1,
         2,
         2,
         0,
         put_destination1_given | put_destination2_given | put_destination2_step |
             put_source1_given | put_source2_given | put_source2_step,
         {5, 6, 8, 8},
         {1, 1, 3, 3},
         hardware_layer,
         0},
        {"far off corners are limited",
         -1e30,
         0,
         1e30,
         3,
         0,
         0,
         0,
         0,
         0,
         put_destination1_given | put_destination2_given,
         {-1048576, 0, 1048576, 3},
         {0, 0, 7, 3},
         hardware_layer,
         0},
    };
    // Worked cases. Corner (10,20) alone with the 8x4 source spans to (17,23). A mirrored
    // destination (30,40) to (20,50), with source corner (1,1) alone, gives a source of the same
    // 10x10 extent, (1,1) to (11,11). A destination corner (5,6) with source (2,1) to (4,3) takes
    // the source extent, reaching (7,8). Step flags make corner 2 an offset: (5,6)+(3,2) gives
    // (8,8), and (1,1)+(2,2) gives (3,3). Corners of ±1e30 are limited to ±1048576.
    for (const put_case& c : cases) {
        SCOPED_TRACE(c.name);
        put_image(c.x1, c.y1, c.x2, c.y2, handle, c.destination, c.u1, c.v1, c.u2, c.v2,
                  c.flags | source_given);
        // Each accepted case leaves no error and puts one hgc_put_image at the tail. That put
        // always has blend 1, because neither layer has blending off.
        EXPECT_EQ(pending_error.load(), 0u);
        std::lock_guard lock(hardware_images.hardware_lock);
        const hgc_record* put = hgc_at(hardware_images.hgc_queue.tail);
        EXPECT_EQ(put->kind, hgc_put_image);
        EXPECT_EQ(put->source, source);
        EXPECT_EQ(put->destination, c.target);
        EXPECT_EQ(put->filter, c.filter);
        EXPECT_EQ(put->blend, 1);
        // The second destination corner is at indices 3 and 4, so indices 0, 1, 3 and 4 are
        // gathered to match the four-value rectangle. Index 2 is not compared.
        const float queued_destination[4] = {put->destination_points[0], put->destination_points[1],
                                             put->destination_points[3],
                                             put->destination_points[4]};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(queued_destination[i], c.destination_rect[i]) << i;
            EXPECT_EQ(put->source_points[i], c.source_rect[i]) << i;
        }
    }

    // Into another hardware image: its own size, and no blending when it says so.
    int32_t target = 0;
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        // A 16x16 target with blending off.
        target = create_hardware_img(16, 16, pixels, create_deferred | create_copy_pixels);
        hardware_img_at(target)->no_blend = 1;
    }
    // All-zero corners with only the handle flag fill the target. Its own size gives (15,15), not
    // the 640x480 frame, and its no_blend gives blend 0.
    put_image(0, 0, 0, 0, handle, hardware_handle_base + target, 0, 0, 0, 0, source_given | layer);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        const hgc_record* put = hgc_at(hardware_images.hgc_queue.tail);
        EXPECT_EQ(put->destination, target);
        EXPECT_EQ(put->blend, 0);
        EXPECT_EQ(put->destination_points[3], 15.0f);
        EXPECT_EQ(put->destination_points[4], 15.0f);
    }

    int32_t queued = 0;
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        // The tail index is kept so each refused call can be shown to have queued nothing.
        queued = hardware_images.hgc_queue.tail;
    }
    // A software image, 4x4 with 32 as its third argument. Used as a destination it is refused.
    const int32_t software = new_image(4, 4, 32, 1);
    struct refused_case {
        const char* name;
        double x1;
        int32_t destination, flags;
        uint32_t error;
    } refused[] = {
        {"source corner 1 alone", 0, 0, put_source1_given, 5},
        {"target 2", 0, 2, layer, 5},
        {"a software destination", 0, software, layer, 258},
        {"no number", std::nan(""), 0, put_destination1_given, 0},
    };
    // Refused cases: a source corner 1 without any destination corner, layer 2, and a software
    // destination, each with its error code. A NaN corner raises no error, yet it still queues
    // nothing.
    for (const refused_case& c : refused) {
        SCOPED_TRACE(c.name);
        put_image(c.x1, 0, 0, 0, handle, c.destination, 0, 0, 0, 0, c.flags | source_given);
        EXPECT_EQ(pending_error.load(), c.error);
        pending_error = 0;
        std::lock_guard lock(hardware_images.hardware_lock);
        EXPECT_EQ(hardware_images.hgc_queue.tail, queued) << "nothing queued";
    }
    // Resets the frame size so later tests do not see 640x480.
    frame_producer.frame_width.store(0);
    frame_producer.frame_height.store(0);
}

// The general image statements accept hardware handles where they should.
TEST_F(HardwareCommands, ImageStatementsReachHardwareImages) {
    // new_image returns a negative value below -1 for this software image. copy_image with mode 33
    // turns it into a hardware handle at or above hardware_handle_base. Width, height,
    // blend_on/blend_off and free_image then all act through that handle. The blend statements set
    // and clear the record's no_blend.
    init_images();
    const int32_t image = new_image(3, 2, 32, 1);
    ASSERT_LT(image, -1);
    const int32_t handle = copy_image(image, 33, 1);
    ASSERT_GE(handle, hardware_handle_base) << "mode 33 makes a hardware image";
    EXPECT_EQ(image_width(handle, 1), 3);
    EXPECT_EQ(image_height(handle, 1), 2);
    blend_off(handle, 1);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        EXPECT_EQ(hardware_img_at(hardware_index_of(handle))->no_blend, 1);
    }
    blend_on(handle, 1);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        EXPECT_EQ(hardware_img_at(hardware_index_of(handle))->no_blend, 0);
    }
    free_image(handle, 1);
    EXPECT_EQ(pending_error.load(), 0u);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        EXPECT_EQ(hgc_at(hardware_images.hgc_queue.tail)->kind, hgc_free_request);
    }
    // After the free, the handle is no image: the width is 0 and the error is invalid_handle.
    EXPECT_EQ(image_width(handle, 1), 0);
    EXPECT_EQ(pending_error.load(), number(error_code::invalid_handle))
        << "a freed hardware image is no image";
    pending_error = 0;
    // An image made with 13 rather than 32 as the third argument of new_image cannot be copied
    // with mode 33.
    copy_image(new_image(3, 2, 13, 1), 33, 1);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call))
        << "only 32-bit images go to the graphics card";
}

TEST(PowerOfTwoPadding, A300By200ImageBecomes512By256WithEdgesRepeated) {
    // Rounds up to a power of two and keeps exact powers: 300 becomes 512, 200 becomes 256, 256
    // and 1 stay.
    EXPECT_EQ(next_power_of_two(300), 512);
    EXPECT_EQ(next_power_of_two(200), 256);
    EXPECT_EQ(next_power_of_two(256), 256);
    EXPECT_EQ(next_power_of_two(1), 1);
    const int w = 300, h = 200, pw = 512, ph = 256;
    std::vector<uint32_t> image(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image[y * w + x] = static_cast<uint32_t>(y * 1000 + x);
    std::vector<uint32_t> padded(pw * ph, 0xDEADBEEF);
    // The image is copied to the top left of the padded buffer with row stride pw. Column w
    // repeats each row's last pixel, and row h repeats row h-1 up to column w. So the corner (w,h)
    // is the image's bottom-right pixel. Padding beyond column w and row h is not checked.
    pad_pixels(image.data(), w, h, padded.data(), pw, ph);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(padded[y * pw + x], image[y * w + x]);
        EXPECT_EQ(padded[y * pw + w], image[y * w + w - 1]) << "row " << y;
    }
    for (int x = 0; x <= w; ++x)
        EXPECT_EQ(padded[h * pw + x], padded[(h - 1) * pw + x]) << "column " << x;
    EXPECT_EQ(padded[h * pw + w], image[(h - 1) * w + w - 1]);
}

}  // namespace

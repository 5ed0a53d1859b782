// Triangles with a hardware source and the depth buffer: the commands they
// queue for the window thread, and what they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "runtime/display/hardware_images.h"
#include "runtime/display/software_frame.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// Each test starts from freshly initialised hardware lists and images and two 2 x 2 hardware
// images, source and target, made from the same four pixels. A handle is the list index plus
// hardware_handle_base, which record() and the expected command fields subtract again.
class HardwareTriangles : public ::testing::Test {
  protected:
    int32_t source = 0, target = 0;

    void SetUp() override {
        init_hardware_lists();
        init_images();
        pending_error = 0;
        uint32_t pixels[4] = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
        // The hardware lock is held across both creations and released when SetUp returns, before
        // any test body runs.
        std::lock_guard lock(hardware_images.hardware_lock);
        source = hardware_handle_base +
                 create_hardware_img(2, 2, pixels, create_deferred | create_copy_pixels);
        target = hardware_handle_base +
                 create_hardware_img(2, 2, pixels, create_deferred | create_copy_pixels);
    }
    void TearDown() override { pending_error = 0; }

    // Reads and clears in one step, so each check sees only the errors raised since the previous
    // take, and a later expectation of 0 is not spoiled by an earlier error.
    static uint32_t take_error() {
        const uint32_t number = pending_error.load();
        pending_error = 0;
        return number;
    }
    // Copies the command at the queue tail under the hardware lock; if hgc_at finds none, a
    // default-constructed record comes back instead of a null dereference.
    static hgc_record last_command() {
        std::lock_guard lock(hardware_images.hardware_lock);
        const hgc_record* c = hgc_at(hardware_images.hgc_queue.tail);
        return c ? *c : hgc_record{};
    }
    // Tests compare this count before and after a call to show that a refused triangle or depth
    // call queued nothing.
    static uint64_t queued() { return hardware_images.hgc_queued_count.load(); }
    // Turns a handle back into its list index; the test takes the hardware lock around its use.
    static hardware_img& record(int32_t handle) {
        return *hardware_img_at(handle - hardware_handle_base);
    }

    // flags: the source and destination are always given here.
    void triangle(int32_t destination, int32_t flags, int32_t cull = 0, float x1 = 1) const {
        // The source triangle is (0, 0), (1, 0), (0, 1) and the destination takes x1, 2, 3, 4, 5,
        // 6 as x, y pairs and 7, 8, 9 as depths; the 2 after the destination comes back as the
        // command's filter. A 2D command stores the points as {x1, 2, 0, 3, 4, 0, 5, 6, 0}: the
        // depths become 0.
        map_triangle(cull, 0, 0, 1, 0, 0, 1, source, x1, 2, 3, 4, 5, 6, 7, 8, 9, destination, 2,
                     flags | triangle_source_given | triangle_destination_given);
    }
};

// Destination 1 is queued as second_hardware_layer and 0 as hardware_layer; the command carries
// the frame order set just before the call and blend 1 when no image has blending off.
TEST_F(HardwareTriangles, TwoDimensionalTrianglesQueueKindFour) {
    frame_producer.frame_order.store(17);
    triangle(1, 0);
    ASSERT_EQ(take_error(), 0u);
    const hgc_record c = last_command();
    EXPECT_EQ(c.kind, hgc_triangle_2d);
    EXPECT_EQ(c.order, 17);
    EXPECT_EQ(c.source, source - hardware_handle_base);
    EXPECT_EQ(c.destination, second_hardware_layer);
    EXPECT_EQ(c.filter, 2);
    EXPECT_EQ(c.blend, 1);
    const float source_points[6] = {0, 0, 1, 0, 0, 1};
    const float destination_points[9] = {1, 2, 0, 3, 4, 0, 5, 6, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.source_points[i], source_points[i]) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c.destination_points[i], destination_points[i]) << i;
    // Points stay as given, not rounded.
    triangle(0, 0, 0, 1.25f);
    // 1.25 is compared exactly, so any rounding to whole pixels would show here.
    EXPECT_EQ(last_command().destination_points[0], 1.25f);
    EXPECT_EQ(last_command().destination, hardware_layer);
}

TEST_F(HardwareTriangles, ThreeDimensionalTrianglesCarryDepthCullAndTheTargetsDepthMode) {
    // Each of the flag bits 4, 8 and 16 alone selects a 3D command, which keeps the depths 7, 8, 9
    // at indices 2, 5 and 8.
    for (const int32_t flag : {4, 8, 16}) {
        triangle(0, flag, 2);
        const hgc_record c = last_command();
        EXPECT_EQ(c.kind, hgc_triangle_3d) << flag;
        EXPECT_EQ(c.destination_points[2], 7.0f);
        EXPECT_EQ(c.destination_points[5], 8.0f);
        EXPECT_EQ(c.destination_points[8], 9.0f);
        EXPECT_EQ(c.cull, 2);
        EXPECT_EQ(c.depth, 1) << "the layers start with their depth buffers on";
    }
    // Cull values 1 and 2 are queued as given; 0, 3 and -1 all queue 0.
    const struct { int32_t cull, queued; } culls[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& k : culls) {
        triangle(0, triangle_3d, k.cull);
        EXPECT_EQ(last_command().cull, k.queued) << k.cull;
    }
    // Seamless is for 3D triangles only.
    triangle(0, triangle_3d | triangle_seamless);
    EXPECT_EQ(take_error(), 0u);
    // Seamless without the 3D flag raises error 5, and the unchanged count shows nothing was
    // queued.
    const uint64_t before = queued();
    triangle(0, triangle_seamless);
    EXPECT_EQ(take_error(), 5u);
    EXPECT_EQ(queued(), before);
}

// A depth_buffer call with no target given acts on layer 0, target 1 on the second layer, and an
// image handle on that image's own depth_mode. Each later 3D triangle carries the mode of its
// destination at the time it is queued.
TEST_F(HardwareTriangles, DepthBufferModesFollowTheirTarget) {
    // Kind 3 locks, 2 turns off, anything else but 4 turns on.
    depth_buffer(depth_buffer_locked, 1, depth_target_given);
    // Locking layer 1 gives it mode 2 and leaves layer 0 at its starting mode 1.
    EXPECT_EQ(hardware_images.layer_depth_mode[1], 2);
    EXPECT_EQ(hardware_images.layer_depth_mode[0], 1);
    triangle(1, triangle_3d);
    EXPECT_EQ(last_command().depth, 2);
    depth_buffer(depth_buffer_off, 0, 0);  // no target given: the hardware layer
    EXPECT_EQ(hardware_images.layer_depth_mode[0], 0);
    triangle(0, triangle_3d);
    EXPECT_EQ(last_command().depth, 0);
    // An image's mode is read under the hardware lock, because record() reaches into the hardware
    // list.
    depth_buffer(depth_buffer_off, target, depth_target_given);
    {
        std::lock_guard lock(hardware_images.hardware_lock);
        EXPECT_EQ(record(target).depth_mode, 0);
    }
    triangle(target, triangle_3d);
    EXPECT_EQ(last_command().depth, 0);
    EXPECT_EQ(last_command().destination, target - hardware_handle_base);
    // Kind 9 is none of the special kinds, so layer 0 goes back to mode 1 without an error.
    depth_buffer(9, 0, 0);
    EXPECT_EQ(hardware_images.layer_depth_mode[0], 1);
    EXPECT_EQ(take_error(), 0u);
}

// A clear queues an hgc_clear_depth command stamped with the current frame order and aimed at the
// layer or image given; the layer modes stay as they were.
TEST_F(HardwareTriangles, DepthBufferClearQueuesKindSix) {
    frame_producer.frame_order.store(5);
    depth_buffer(depth_buffer_clear, 0, 0);
    hgc_record c = last_command();
    EXPECT_EQ(c.kind, hgc_clear_depth);
    EXPECT_EQ(c.destination, hardware_layer);
    EXPECT_EQ(c.order, 5);
    depth_buffer(depth_buffer_clear, 1, depth_target_given);
    EXPECT_EQ(last_command().destination, second_hardware_layer);
    depth_buffer(depth_buffer_clear, target, depth_target_given);
    EXPECT_EQ(last_command().destination, target - hardware_handle_base);
    EXPECT_EQ(hardware_images.layer_depth_mode[0], 1) << "clearing changes no mode";
    EXPECT_EQ(take_error(), 0u);
}

// Blending is 0 when the destination image or the source has blending off; the layers themselves
// never turn it off, so a layer destination blends until the source is switched off too.
TEST_F(HardwareTriangles, BlendingIsOffWhenEitherImageHasItOff) {
    blend_off(target, 1);
    triangle(target, 0);
    EXPECT_EQ(last_command().blend, 0);
    triangle(0, 0);
    EXPECT_EQ(last_command().blend, 1) << "the layers do not blend off";
    blend_off(source, 1);
    triangle(0, 0);
    EXPECT_EQ(last_command().blend, 0);
}

// Layer 2 raises error 5, while a freed handle, one never made and a software image handle all
// raise 258. None of these, nor the non-numeric points below, adds to the queue count taken at the
// start.
TEST_F(HardwareTriangles, BadTargetsAndPointsQueueNothing) {
    const int32_t freed = target;
    hardware_image_free(freed);
    const int32_t software = new_image(4, 4, 32, 1);
    const uint64_t before = queued();
    struct bad {
        const char* name;
        int32_t destination;
        uint32_t error;
    } cases[] = {
        {"layer 2", 2, 5},
        {"freed image", freed, 258},
        {"never made", hardware_handle_base + 4000, 258},
        {"a software image", software, 258},
    };
    for (const bad& b : cases) {
        triangle(b.destination, triangle_3d);
        EXPECT_EQ(take_error(), b.error) << b.name;
    }
    // Target 2 is refused with 5 and -5 with 258, both by clear and by on.
    for (const int32_t t : {2, -5}) {
        depth_buffer(depth_buffer_clear, t, depth_target_given);
        EXPECT_EQ(take_error(), t == 2 ? 5u : 258u);
        depth_buffer(depth_buffer_on, t, depth_target_given);
        EXPECT_EQ(take_error(), t == 2 ? 5u : 258u);
    }
    // Points that are no numbers: nothing to draw.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN or infinite point is dropped silently: no error, and no command queued.
    triangle(0, 0, 0, nan);
    triangle(0, triangle_3d, 0, std::numeric_limits<float>::infinity());
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(queued(), before);
    // A freed source is no hardware image any more: as a software handle it names nothing.
    hardware_image_free(source);
    triangle(0, 0);
    EXPECT_EQ(take_error(), 258u);
}

}  // namespace

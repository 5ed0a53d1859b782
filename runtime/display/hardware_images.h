// hardware_images.h — images that live on the graphics card and the queue of
// drawing commands (HGC) the program thread leaves for the window thread.
//
// The program thread never calls OpenGL: it creates records without textures
// and queues commands stamped with the current frame_producer.frame_order. The presenter
// executes the commands of the frame it renders on the window thread, where
// the GL context lives, and uploads textures on first use.
//
// One mutex, hardware_images.hardware_lock, guards both lists and the queue state: the
// program thread holds it around each enqueue (with its collection) and each
// deferred creation, the presenter around all of its layer drawing.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "runtime/core/object_list.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

enum texture_kind : int32_t {
    texture_exact = 0,      // the texture has the image's size
    texture_padded = 1,     // padded to powers of two
    texture_mipmapped = 2,  // built by the mipmap builder from the image's pixels
};

struct hardware_img {
    int32_t width, height;
    uint32_t texture;          // GL texture name; 0 until uploaded
    uint32_t framebuffer;      // GL framebuffer object once drawn into; else 0
    uint32_t depth_texture;    // GL depth texture once a 3D target; else 0
    uint32_t* pending_pixels;  // pixels waiting for upload, owned by the record
    int32_t no_blend;          // 1 after blend_off: its commands are queued without blending
    int32_t depth_mode;        // 0 off, 1 on, 2 locked
    int32_t valid;             // 0 once the program has asked to free it
    int32_t mag_filter, min_filter, wrap;   // last set on the texture; -1 = not set
    int32_t kind;                           // texture_kind
    int32_t texture_width, texture_height;  // the texture's real size when kind != 0
};

enum hgc_kind : int64_t {
    hgc_put_image = 1,
    hgc_free_request = 2,
    hgc_free_texture = 3,
    hgc_triangle_2d = 4,
    hgc_triangle_3d = 5,
    hgc_clear_depth = 6,
};

// Destinations of a command besides hardware image indices (> 0).
constexpr int32_t hardware_layer = 0;
constexpr int32_t second_hardware_layer = -1;
// A command-pass target that names no layer: only image-targeted work runs.
constexpr int32_t no_layer = -2;

struct hgc_record {
    int64_t order;                // frame_producer.frame_order when queued
    int32_t next;                 // next command in queue order, 0 = none
    int64_t kind;                 // hgc_kind
    int32_t source;               // hardware image index
    int32_t destination;          // > 0 image index, or one of the two layers
    float source_points[6];       // u, v of up to three points (a rectangle: two)
    float destination_points[9];  // x, y, z of up to three points (a rectangle: x, y of two)
    int32_t filter;               // put: 0 nearest, 1 linear; triangles: 0-3
    int32_t cull;                 // 0 none, 1 clockwise front faces, 2 counter-clockwise
    int32_t depth;                // 0 no test, 1 test and write, 2 test only
    int32_t blend;
    int32_t executed;  // set by the presenter
};

// Queue state; all guarded by hardware_images.hardware_lock.
struct hgc_queue_state {
    int32_t head = 0;  // first command ever queued
    int32_t tail = 0;  // last queued
    int32_t last_executed = 0;
    int32_t first_retained = 0;
};

// The hardware images and their command queue.
struct hardware_images_state {
    std::mutex hardware_lock;
    object_list* hardware_img_list = nullptr;  // records of hardware_img, with locks
    object_list* hgc_list = nullptr;           // records of hgc_record
    hgc_queue_state hgc_queue;
    // Commands queued so far, counted without the lock: the presenter compares it
    // with the count it has rendered to tell whether the queue holds news.
    std::atomic<uint64_t> hgc_queued_count{0};
    // Depth-buffer modes of the two layers (images keep their own).
    int32_t layer_depth_mode[2] = {1, 1};  // [0] hardware layer, [1] second hardware layer
};
extern hardware_images_state hardware_images;

// Start-up: the two lists and an empty queue.
void init_hardware_lists();

// The record of a live index, or null. Caller holds hardware_images.hardware_lock.
hardware_img* hardware_img_at(int32_t index);
hgc_record* hgc_at(int32_t index);
// Index of a handle that names a live, valid hardware image, else 0.
// Caller holds hardware_images.hardware_lock.
int32_t hardware_index_of(int32_t handle);

// Flags of create_hardware_img.
constexpr int32_t create_deferred = 1;     // no GL call: pixels wait for the first use
constexpr int32_t create_copy_pixels = 2;  // with deferred: copy them (else taken over, malloc'd)

// A new record; its index, 0 on failure. Without create_deferred the texture
// is made at once (window thread only). Caller holds hardware_images.hardware_lock.
int32_t create_hardware_img(int32_t width, int32_t height, uint32_t* pixels, int32_t flags);

// Program thread, caller holds hardware_images.hardware_lock: collects executed commands and
// appends a copy of the command, stamped with the current frame_producer.frame_order.
// Returns the command's index (0 when no record could be had).
int32_t enqueue_hgc(const hgc_record& command);
void collect_hgc();

// What executing a command means on the window thread; replaceable so the
// queue logic can be tested without a GL context.
struct hgc_executor {
    void (*draw)(const hgc_record& command);   // kinds 1, 4, 5
    void (*clear_depth)(int32_t destination);  // kind 6
    void (*free_texture)(int32_t image);       // kind 3
    void (*flush)();
};
extern hgc_executor gl_hgc_executor;

// Window thread, caller holds hardware_images.hardware_lock: runs the queue for frame F and
// layer target T (hardware_layer, second_hardware_layer or no_layer). The first pass of a render
// also catches up on the image-targeted commands of skipped frames and frees textures.
void command_pass(int64_t frame, int32_t target, bool first_pass,
                  const hgc_executor& executor = gl_hgc_executor);
// Marks the start of a render: its next command_pass is the first pass.
void begin_command_passes();
bool command_pass_done_this_render();

// Window thread (GL): texture of a record from its pending pixels, deletion
// of its GL objects and record, and a depth texture on its framebuffer.
void upload_hardware_img(int32_t index);
// The texture of a record from the given pixels (its size), with the
// power-of-two and mipmap fallbacks.
void make_texture(hardware_img& image, const uint32_t* pixels);
// Replaces the pixels of an image's texture, of the image's own size, in
// place; false when the image has no texture that can take them so (none
// yet, or one built as mipmaps). Window thread, caller holds hardware_images.hardware_lock.
bool replace_texture_pixels(int32_t index, const uint32_t* pixels);
void free_hardware_img(int32_t index);
void attach_depth_texture(int32_t index);

// Power-of-two padding used when the card refuses a texture of the image's
// size. The padded picture repeats the last pixel of each row once to its
// right and the last row once below it (width + 1 pixels), so filtering at
// the image's edges does not reach into undefined texels.
int32_t next_power_of_two(int32_t n);
void pad_pixels(const uint32_t* pixels, int32_t width, int32_t height, uint32_t* padded,
                int32_t padded_width, int32_t padded_height);

// Program thread, caller holds hardware_images.hardware_lock. The command
// destination of a put or triangle's destination handle (0 the hardware
// layer, 1 the second layer, a negative handle a live hardware image); false
// after raising error 5 (2 and up) or 258 (no live hardware image).
bool hardware_target_of(int32_t destination, int32_t& target);
// Queues a put of the source image's rectangle (x1, y1, x2, y2, inclusive
// pixels) onto the target's, blending unless either image has no_blend set.
void queue_hardware_put(int32_t source_index, int32_t target, const float destination[4],
                        const float source[4], int32_t smooth);

// The image statements on hardware handles (program thread). Each raises
// error 258 for a handle that names no live hardware image.
// The image's own no-blend flag (1 = its draws are queued without blending).
void hardware_image_set_no_blend(int32_t handle, int32_t no_blend);
// Width or height; 0 after an error.
int32_t hardware_image_width(int32_t handle);
int32_t hardware_image_height(int32_t handle);

}  // namespace basic_runtime

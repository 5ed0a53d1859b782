// gl_drawing.cpp — render targets, draw modes, the GL state cache and the
// triangle batch, and the drawing primitives built on them (window thread).
//
// Every state change first flushes the batch, and a setting is changed only
// when it differs from the cached value; so consecutive draws from the same
// texture with the same state become a single draw call.
#include "runtime/display/gl_drawing.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <utility>
#include <vector>

#include "runtime/display/hardware_images.h"
#include "runtime/display/window.h"

namespace basic_runtime {

namespace {

// Mirrors the GL settings last applied, so each setter can skip calls that change nothing. A value
// of -1 in target, bound_image, blend, depth or cull means "not known" and makes the next setter
// apply its value. The window size and mapping survive reset_gl_state_cache.
struct gl_state_cache {
    int32_t target = -1;  // render target; -1 not set
    int32_t mode = draw_mode_unset;
    int32_t bound_image = -1;
    int32_t blend = -1, depth = -1, cull = -1;
    int32_t window_width = 640, window_height = 400;
    view_mapping mapping;
    // The batch: triangles of 2- or 3-component vertices with 2D texture coordinates.
    std::vector<float> vertices;
    std::vector<float> texture_coordinates;
    // Vertex width of the triangles now in the batch. append_vertex flushes before switching
    // between 2 and 3, so one glVertexPointer size fits every vertex of a draw call.
    int32_t components = 2;
};

gl_state_cache cache;

constexpr int32_t wrap_clamp = 0;
constexpr int32_t wrap_repeat = 1;

// The batch is flushed before the change, so triangles already queued are drawn with the blending
// they were queued under.
void set_blend(int32_t blend) {
    if (cache.blend == blend) return;
    flush_batch();
    if (blend) {
        glEnable(GL_BLEND);
        // Alpha adds up, so that images drawn into keep their coverage.
        if (main_window.fbo_available.load(std::memory_order_relaxed) && glBlendFuncSeparate)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    cache.blend = blend;
}

// Depth values: 1 tests and writes depth and drops fragments with alpha at or below 0.001, so
// fully transparent texels leave no depth. 2 tests without writing. Any other value turns the test
// off.
void set_depth(int32_t depth) {
    if (cache.depth == depth) return;
    flush_batch();
    switch (depth) {
        case 1:
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.001f);
            break;
        case 2:
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glAlphaFunc(GL_ALWAYS, 0.0f);
            break;
        default:
            glDisable(GL_DEPTH_TEST);
            glAlphaFunc(GL_ALWAYS, 0.0f);
            break;
    }
    cache.depth = depth;
}

// 0 turns culling off. 1 makes clockwise triangles the front faces, and any other value makes
// counterclockwise ones the front; set_draw_mode sets glCullFace(GL_BACK).
void set_cull(int32_t cull) {
    if (cache.cull == cull) return;
    flush_batch();
    if (cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glFrontFace(cull == 1 ? GL_CW : GL_CCW);
        glEnable(GL_CULL_FACE);
    }
    cache.cull = cull;
}

// Binds the image's texture, uploading it on first use; null when the image is gone.
hardware_img* bind_image(int32_t index) {
    hardware_img* image = hardware_img_at(index);
    if (!image) return nullptr;
    // A texture name of 0 means there is no texture yet, so the cached index alone does not skip
    // the upload.
    if (cache.bound_image == index && image->texture != 0) return image;
    flush_batch();
    if (image->texture == 0) {
        upload_hardware_img(index);
        // The image is looked up again after the upload, so the texture name bound next is read
        // from the record as it stands after the upload.
        image = hardware_img_at(index);
    }
    glBindTexture(GL_TEXTURE_2D, image->texture);
    cache.bound_image = index;
    return image;
}

void set_filters(hardware_img& image, GLint mag, GLint min) {
    // Filters are cached per image because texture parameters belong to the bound texture. The
    // caller must have bound the image (bind_image), since glTexParameteri acts on the current
    // binding.
    if (image.mag_filter == mag && image.min_filter == min) return;
    flush_batch();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    image.mag_filter = mag;
    image.min_filter = min;
}

// Filter values of triangles: 0 nearest, 1 linear, 2 linear minification only,
// 3 linear magnification only. A mipmapped texture is always filtered.
void set_filter_value(hardware_img& image, int32_t filter) {
    // Example: filter 2 on a plain texture gives NEAREST magnification and LINEAR minification.
    // Filter 0 on a mipmapped texture becomes 1, so both are LINEAR.
    if (image.kind == texture_mipmapped) filter = 1;
    const GLint mag = (filter == 1 || filter == 3) ? GL_LINEAR : GL_NEAREST;
    const GLint min = (filter == 1 || filter == 2) ? GL_LINEAR : GL_NEAREST;
    set_filters(image, mag, min);
}

void set_wrap(hardware_img& image, int32_t wrap) {
    if (image.wrap == wrap) return;
    flush_batch();
    // Any wrap value other than wrap_repeat clamps to the edge.
    const GLint mode = wrap == wrap_repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
    image.wrap = wrap;
}

// Texture coordinates are divided by this size. An exact texture uses the image width, otherwise
// texture_width is used; with width 100 and texture_width 128, the right edge of pixel 99 lands at
// u = 100/128.
float texture_size_x(const hardware_img& image) {
    return static_cast<float>(image.kind == texture_exact ? image.width : image.texture_width);
}
float texture_size_y(const hardware_img& image) {
    return static_cast<float>(image.kind == texture_exact ? image.height : image.texture_height);
}

// z is stored only for 3-component vertices, while texture coordinates always take two floats per
// vertex; flush_batch counts vertices from those coordinates.
void append_vertex(float x, float y, float z, int32_t components, float u, float v) {
    if (!cache.vertices.empty() && cache.components != components) flush_batch();
    cache.components = components;
    cache.vertices.push_back(x);
    cache.vertices.push_back(y);
    if (components == 3) cache.vertices.push_back(z);
    cache.texture_coordinates.push_back(u);
    cache.texture_coordinates.push_back(v);
}

// Window-relative or image target of a draw.
int32_t render_target_of(int32_t target) { return target > 0 ? target : window_target; }

// Sets up a pixel projection with the origin at the top left. The y scale by -1 and the shift by
// -height map a vertex y to height - y, so y 0 is the top row.
void load_window_2d_projection() {
    glViewport(0, 0, cache.window_width, cache.window_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, cache.window_width, 0, cache.window_height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // y grows downward, as in the frame.
    glScalef(1, -1, 1);
    glTranslatef(0, static_cast<GLfloat>(-cache.window_height), 0);
}

// Widens one axis of a triangle so that its bounding box covers whole pixels.
void widen_axis(float* c0, float* c1, float* c2, bool on_window, float scale, int32_t offset) {
    // Example: coordinates 2, 5.5 and 7 give lo 2, hi 7 and factor 6/5. Then 7 becomes 2 + 5·1.2 =
    // 8 and 5.5 becomes 6.2, so pixel 7 is covered whole. When all three share one floor, the
    // factor stays 1.
    const float lo_f = std::floor(std::fmin(*c0, std::fmin(*c1, *c2)));
    const float hi_f = std::floor(std::fmax(*c0, std::fmax(*c1, *c2)));
    const float factor = hi_f == lo_f ? 1.0f : (hi_f - lo_f + 1.0f) / (hi_f - lo_f);
    for (float* c : {c0, c1, c2}) {
        const float widened = (*c - lo_f) * factor;
        // On the window, the low edge and the widened span are each scaled and rounded to window
        // pixels on their own, and the mapping offset is added to the edge.
        if (on_window)
            *c = std::nearbyint(lo_f * scale + static_cast<float>(offset)) +
                 std::nearbyint(widened * scale);
        else
            *c = lo_f + widened;
    }
}

}  // namespace

void reset_gl_state_cache() {
    // Assigning a fresh cache also empties the vertex lists, so queued triangles are dropped;
    // set_draw_mode flushes before it calls this.
    const int32_t width = cache.window_width, height = cache.window_height;
    const view_mapping mapping = cache.mapping;
    cache = gl_state_cache{};
    cache.window_width = width;
    cache.window_height = height;
    cache.mapping = mapping;
}

void set_window_geometry(int32_t width, int32_t height, const view_mapping& mapping) {
    // Queued vertices were placed for the old size, so they are drawn first. With the window as
    // target, the mode is unset so the next draw reloads the viewport and projection. A mapping
    // change alone updates only the cache.
    if (width != cache.window_width || height != cache.window_height) {
        flush_batch();
        cache.window_width = width;
        cache.window_height = height;
        if (cache.target == window_target) cache.mode = draw_mode_unset;
    }
    cache.mapping = mapping;
}

void forget_bound_image() { cache.bound_image = -1; }

// Clears any reference to the index, so that an image later given the same index is not taken as
// already bound or already the target.
void forget_image_state(int32_t index) {
    if (cache.bound_image == index) cache.bound_image = -1;
    if (cache.target == index) {
        cache.target = -1;
        cache.mode = draw_mode_unset;
    }
}

// Draws everything queued in one glDrawArrays call. The vertex count is the number of texture
// coordinates divided by 2, so two quads give 12 vertices from 24 floats. The client arrays
// enabled by set_draw_mode must be on.
void flush_batch() {
    if (cache.vertices.empty()) return;
    glVertexPointer(cache.components, GL_FLOAT, 0, cache.vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, cache.texture_coordinates.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(cache.texture_coordinates.size() / 2));
    cache.vertices.clear();
    cache.texture_coordinates.clear();
}

void select_render_target(int32_t target) {
    // A new target flushes and unsets the mode, so the next draw builds the viewport and
    // projection for it. If the image is missing or framebuffers are unavailable, cache.target
    // stays as it was, and callers detect this by comparing it afterwards.
    if (cache.target == target) return;
    flush_batch();
    cache.mode = draw_mode_unset;
    if (target == window_target) {
        if (main_window.fbo_available.load(std::memory_order_relaxed))
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        cache.target = target;
        return;
    }
    hardware_img* image = hardware_img_at(target);
    if (!image || !main_window.fbo_available.load(std::memory_order_relaxed)) return;
    if (image->texture == 0) {
        upload_hardware_img(target);
        image = hardware_img_at(target);
    }
    // The framebuffer is created the first time the image becomes a target and is kept on the
    // image; later selections only bind it.
    if (image->framebuffer == 0) {
        GLuint framebuffer = 0;
        glGenFramebuffersEXT(1, &framebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                  image->texture, 0);
        image->framebuffer = framebuffer;
        glColor4f(1, 1, 1, 1);
        forget_bound_image();
    } else {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, image->framebuffer);
    }
    cache.target = target;
}

void set_draw_mode(int32_t mode) {
    // Unset only marks the cache: no GL call and no flush, so the next 2D or 3D request rebuilds
    // everything.
    if (mode == draw_mode_unset) {
        cache.mode = draw_mode_unset;
        return;
    }
    if (mode == cache.mode) return;
    flush_batch();
    // Reset turns every feature this file uses off, unbinds the framebuffer and texture, clears
    // depth and the matrices, and then forgets the whole cache.
    if (mode == draw_mode_reset) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDepthMask(GL_TRUE);
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glAlphaFunc(GL_ALWAYS, 0.0f);
        if (main_window.fbo_available.load(std::memory_order_relaxed))
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        reset_gl_state_cache();
        return;
    }

    glColor4f(1, 1, 1, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    // Blend is marked unknown so the next set_blend issues its calls again. The depth and cull
    // caches are kept.
    cache.blend = -1;
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glCullFace(GL_BACK);

    // Only a positive cached target is an image; the window case uses the cached window size.
    const hardware_img* image = cache.target > 0 ? hardware_img_at(cache.target) : nullptr;
    if (mode == draw_mode_2d) {
        if (image) {
            glViewport(0, 0, image->width, image->height);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, image->width, 0, image->height, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        } else {
            load_window_2d_projection();
        }
    } else {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (image) {
            glViewport(0, 0, image->width, image->height);
            // Images are drawn upside down relative to the window.
            glScalef(1, -1, 1);
            const double w = image->width, h = image->height;
            // Example: a 256×128 image gives a vertical field of 128/256·90 = 45 degrees with
            // aspect 2. Square or taller images get 90 degrees.
            gluPerspective(h < w ? h / w * 90.0 : 90.0, w / h, 0.1, 10000.0);
        } else {
            const double ww = cache.window_width, wh = cache.window_height;
            const double vw = cache.mapping.view_width, vh = cache.mapping.view_height;
            glViewport(0, 0, cache.window_width, cache.window_height);
            // Example: a 1280×800 window with a 640×400 view gives 800/1280 · (1280/640 · 90) =
            // 112.5 degrees. When the view is at least as tall as it is wide, the field is 800/vh
            // · 90.
            const double fov = vh < vw ? wh / ww * (ww / vw * 90.0) : wh / vh * 90.0;
            gluPerspective(fov, ww / wh, 0.1, 10000.0);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    cache.mode = mode;
}

void put_hardware_image(float dx1, float dy1, float dx2, float dy2, int32_t source, int32_t target,
                        float sx1, float sy1, float sx2, float sy2, int32_t blend, int32_t smooth) {
    // Swapping the source along with the destination keeps the pixel mapping. Destination 10..0
    // over source 0..9 becomes destination 0..10 over source 9..0, and the edges lambda then sees
    // s2 < s1.
    if (dx2 < dx1) {
        std::swap(dx1, dx2);
        std::swap(sx1, sx2);
    }
    if (dy2 < dy1) {
        std::swap(dy1, dy2);
        std::swap(sy1, sy2);
    }
    const int32_t render_target = render_target_of(target);
    select_render_target(render_target);
    if (cache.target != render_target) return;  // the image cannot be drawn into
    set_draw_mode(draw_mode_2d);
    // Inclusive destination pixels end one past x2 and y2, so destination 0..9 spans coordinates 0
    // to 10. Window rectangles are converted through the mapping first.
    float x1 = dx1, y1 = dy1, x2 = dx2 + 1, y2 = dy2 + 1;
    if (render_target == window_target) {
        const pixel_rect r = frame_to_window(cache.mapping, dx1, dy1, dx2, dy2);
        x1 = static_cast<float>(r.x1);
        y1 = static_cast<float>(r.y1);
        x2 = static_cast<float>(r.x2 + 1);
        y2 = static_cast<float>(r.y2 + 1);
    }

    hardware_img* image = bind_image(source);
    if (!image) return;
    if (smooth || image->kind == texture_mipmapped)
        set_filters(*image, GL_LINEAR, GL_LINEAR);
    else
        set_filters(*image, GL_NEAREST, GL_NEAREST);
    set_blend(blend);
    set_depth(0);
    set_cull(0);
    set_wrap(*image, wrap_clamp);

    // Cover the source pixels inclusively without sampling their neighbours.
    const auto edges = [](float s1, float s2, float size, float* t1, float* t2) {
        // Example: source 0..9 in a 16-wide texture gives u1 = 0.01/16 and u2 = 9.99/16, just
        // inside the outer edges of pixels 0 and 9. In reverse order, the 0.99 goes on the first
        // coordinate.
        if (s2 < s1) {
            *t1 = (s1 + 0.99f) / size;
            *t2 = (s2 + 0.01f) / size;
        } else {
            *t1 = (s1 + 0.01f) / size;
            *t2 = (s2 + 0.99f) / size;
        }
    };
    float u1, u2, v1, v2;
    edges(sx1, sx2, texture_size_x(*image), &u1, &u2);
    edges(sy1, sy2, texture_size_y(*image), &v1, &v2);

    // Two triangles, (x1,y1)(x2,y1)(x1,y2) and (x1,y2)(x2,y1)(x2,y2), make the quad. They only
    // join the batch and are drawn at the next flush.
    append_vertex(x1, y1, 0, 2, u1, v1);
    append_vertex(x2, y1, 0, 2, u2, v1);
    append_vertex(x1, y2, 0, 2, u1, v2);
    append_vertex(x1, y2, 0, 2, u1, v2);
    append_vertex(x2, y1, 0, 2, u2, v1);
    append_vertex(x2, y2, 0, 2, u2, v2);
}

void map_triangle_2d(const float* destination_xy, int32_t source, int32_t target,
                     const float* source_uv, int32_t blend, int32_t filter) {
    const int32_t render_target = render_target_of(target);
    select_render_target(render_target);
    if (cache.target != render_target) return;
    set_draw_mode(draw_mode_2d);
    hardware_img* image = bind_image(source);
    if (!image) return;
    set_filter_value(*image, filter);
    set_wrap(*image, wrap_repeat);
    set_blend(blend);
    set_depth(0);
    set_cull(0);

    // Destination points come as interleaved x,y pairs; they are split by axis for widen_axis.
    float x[3] = {destination_xy[0], destination_xy[2], destination_xy[4]};
    float y[3] = {destination_xy[1], destination_xy[3], destination_xy[5]};
    const bool on_window = render_target == window_target;
    widen_axis(&x[0], &x[1], &x[2], on_window, cache.mapping.scale_x, cache.mapping.x1);
    widen_axis(&y[0], &y[1], &y[2], on_window, cache.mapping.scale_y, cache.mapping.y1);
    const float tw = texture_size_x(*image), th = texture_size_y(*image);
    // Adding 0.5 samples at pixel centres: u 3 in a 16-wide texture becomes 3.5/16.
    for (int i = 0; i < 3; ++i)
        append_vertex(x[i], y[i], 0, 2, (source_uv[2 * i] + 0.5f) / tw,
                      (source_uv[2 * i + 1] + 0.5f) / th);
}

void map_triangle_3d(const float* destination_xyz, int32_t source, int32_t target,
                     const float* source_uv, int32_t blend, int32_t filter, int32_t cull,
                     int32_t depth) {
    const int32_t render_target = render_target_of(target);
    select_render_target(render_target);
    if (cache.target != render_target) return;
    set_draw_mode(draw_mode_3d);
    // An image target gets its depth texture attached before drawing. The batch is flushed first,
    // because the attachment changes the framebuffer the queued triangles would go to.
    if (render_target != window_target) {
        flush_batch();
        attach_depth_texture(render_target);
        cache.depth = -1;  // attaching cleared with depth writes on
        // An image's projection is flipped, which turns the winding around.
        if (cull == 1)
            cull = 2;
        else if (cull == 2)
            cull = 1;
    }
    hardware_img* image = bind_image(source);
    if (!image) return;
    set_filter_value(*image, filter);
    set_wrap(*image, wrap_repeat);
    set_blend(blend);
    set_depth(depth);
    set_cull(cull);
    const float tw = texture_size_x(*image), th = texture_size_y(*image);
    for (int i = 0; i < 3; ++i)
        append_vertex(destination_xyz[3 * i], destination_xyz[3 * i + 1],
                      destination_xyz[3 * i + 2], 3, (source_uv[2 * i] + 0.5f) / tw,
                      (source_uv[2 * i + 1] + 0.5f) / th);
}

void clear_target_depth(int32_t target) {
    // The flush comes first, so triangles queued before the clear are depth-tested against the old
    // depth.
    flush_batch();
    const int32_t render_target = render_target_of(target);
    select_render_target(render_target);
    if (cache.target != render_target) return;
    if (render_target != window_target) attach_depth_texture(render_target);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Depth writes were forced on, so the cached depth setting is no longer known.
    cache.depth = -1;
}

namespace {

void execute_draw(const hgc_record& c) {
    // A destination of 0 or below becomes -1, the window. Destination points are stored as x,y,z
    // triples, so the 2D cases take entries 0, 1, 3, 4 (and 6, 7), and put uses the first two
    // points as its corners.
    const int32_t target = c.destination > 0 ? c.destination : -1;
    const float* d = c.destination_points;
    const float* s = c.source_points;
    switch (c.kind) {
        case hgc_put_image:
            put_hardware_image(d[0], d[1], d[3], d[4], c.source, target, s[0], s[1], s[2], s[3],
                               c.blend, c.filter);
            break;
        case hgc_triangle_2d: {
            const float xy[6] = {d[0], d[1], d[3], d[4], d[6], d[7]};
            map_triangle_2d(xy, c.source, target, s, c.blend, c.filter);
            break;
        }
        case hgc_triangle_3d:
            map_triangle_3d(d, c.source, target, s, c.blend, c.filter, c.cull, c.depth);
            break;
        default: break;
    }
}

void execute_clear_depth(int32_t destination) {
    clear_target_depth(destination > 0 ? destination : -1);
}

}  // namespace

// Gives the command passes their GL operations; command_pass calls flush at the end of every pass,
// so a layer's triangles reach GL before the next layer.
hgc_executor gl_hgc_executor{execute_draw, execute_clear_depth, free_hardware_img, flush_batch};

void clear_window() {
    // The mode is unset so the next draw reloads its projection. The depth cache is set to unknown
    // because the depth mask is forced on for the clear.
    select_render_target(window_target);
    set_draw_mode(draw_mode_unset);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cache.depth = -1;
}

}  // namespace basic_runtime

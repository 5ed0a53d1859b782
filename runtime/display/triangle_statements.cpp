// triangle_statements.cpp — the triangle-mapping statement and the depth
// buffer: software images are drawn on at once, a hardware source queues a
// 2D or 3D triangle command for the window thread.
#include <cmath>
#include <mutex>

#include "runtime/api/errors.h"
#include "runtime/api/triangles.h"
#include "runtime/display/hardware_images.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/texture_triangle.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// The command destination of a hardware target handle: 0 the hardware layer,
// 1 the second hardware layer, a negative handle a live hardware image.
// Raises error 5 or 258 and answers false for anything else.
// Caller holds hardware_images.hardware_lock.
bool hardware_target(int32_t handle, int32_t* destination) {
    if (handle == 0) {
        *destination = hardware_layer;
    } else if (handle == 1) {
        *destination = second_hardware_layer;
    } else if (handle > 1) {
        raise_error(error_code::illegal_function_call);
        return false;
    } else {
        *destination = hardware_index_of(handle);
        if (*destination == 0) {
            raise_error(error_code::invalid_handle);
            return false;
        }
    }
    return true;
}

// The depth-buffer mode of a command destination. Caller holds the lock.
int32_t& depth_mode_of(int32_t destination) {
    if (destination > 0) return hardware_img_at(destination)->depth_mode;
    return hardware_images.layer_depth_mode[destination == hardware_layer ? 0 : 1];
}

struct triangle_arguments {
    int32_t cull;
    float su[3], sv[3];
    float dx[3], dy[3], dz[3];
    int32_t destination;
    int32_t filter;
    int32_t flags;
};

// Queues the triangle of a live hardware source. Caller holds the lock.
void queue_hardware_triangle(int32_t source_index, const triangle_arguments& a) {
    int32_t target = 0;
    if (!hardware_target(a.destination, &target)) return;
    const bool three_d = (a.flags & triangle_3d) != 0;
    if ((a.flags & triangle_seamless) && !three_d) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    hgc_record c{};
    for (int i = 0; i < 3; ++i) {
        c.source_points[2 * i] = a.su[i];
        c.source_points[2 * i + 1] = a.sv[i];
        c.destination_points[3 * i] = a.dx[i];
        c.destination_points[3 * i + 1] = a.dy[i];
        c.destination_points[3 * i + 2] = three_d ? a.dz[i] : 0.0f;
    }
    // Points that are no numbers at all give the graphics card nothing it
    // could draw: the triangle is left out.
    for (const float p : c.source_points)
        if (!std::isfinite(p)) return;
    for (const float p : c.destination_points)
        if (!std::isfinite(p)) return;
    c.kind = three_d ? hgc_triangle_3d : hgc_triangle_2d;
    c.source = source_index;
    c.destination = target;
    c.filter = a.filter;
    if (three_d) {
        c.cull = a.cull == 1 || a.cull == 2 ? a.cull : 0;
        c.depth = depth_mode_of(target);
    }
    const bool no_blend = hardware_img_at(source_index)->no_blend != 0 ||
                          (target > 0 && hardware_img_at(target)->no_blend != 0);
    c.blend = no_blend ? 0 : 1;
    enqueue_hgc(c);
}

void draw_software_triangle(int32_t source, const triangle_arguments& a) {
    if (a.flags & triangle_3d) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    const int32_t source_slot =
        (a.flags & triangle_source_given) ? resolve_handle(source) : image_table.source_slot;
    if (source_slot == 0) return;
    const int32_t destination_slot = (a.flags & triangle_destination_given)
                                         ? resolve_handle(a.destination)
                                         : image_table.destination_slot;
    if (destination_slot == 0) return;
    // Resolving may have created a screen page and moved the table: the
    // records are taken only now.
    texture_triangle t{};
    for (int i = 0; i < 3; ++i) {
        t.su[i] = a.su[i];
        t.sv[i] = a.sv[i];
        t.dx[i] = a.dx[i];
        t.dy[i] = a.dy[i];
    }
    draw_texture_triangle(*image_at(source_slot), *image_at(destination_slot), t,
                          (a.flags & triangle_seamless) != 0);
}

}  // namespace

void map_triangle(int32_t cull, float su1, float sv1, float su2, float sv2, float su3, float sv3,
                  int32_t source, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                  float dz1, float dz2, float dz3, int32_t destination, int32_t filter,
                  int32_t flags) {
    if (error_pending()) return;
    triangle_arguments a{
        cull,
        {su1, su2, su3},
        {sv1, sv2, sv3},
        {dx1, dx2, dx3},
        {dy1, dy2, dy3},
        {dz1, dz2, dz3},
        (flags & triangle_destination_given) ? destination : -image_table.destination_slot,
        filter,
        flags};
    const int32_t source_handle =
        (flags & triangle_source_given) ? source : -image_table.source_slot;
    if (is_hardware_handle(source_handle)) {
        std::lock_guard lock(hardware_images.hardware_lock);
        const int32_t source_index = hardware_index_of(source_handle);
        if (source_index != 0) {
            queue_hardware_triangle(source_index, a);
            return;
        }
    }
    draw_software_triangle(source, a);
}

void depth_buffer(int32_t kind, int32_t target, int32_t flags) {
    if (error_pending()) return;
    if (!(flags & depth_target_given)) target = 0;
    std::lock_guard lock(hardware_images.hardware_lock);
    int32_t destination = 0;
    if (!hardware_target(target, &destination)) return;
    if (kind == depth_buffer_clear) {
        hgc_record clear{};
        clear.kind = hgc_clear_depth;
        clear.destination = destination;
        enqueue_hgc(clear);
        return;
    }
    depth_mode_of(destination) = kind == depth_buffer_locked ? 2 : kind == depth_buffer_off ? 0 : 1;
}

}  // namespace basic_runtime

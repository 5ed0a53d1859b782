// image_transfer.cpp — put_image between software images: a rectangle of one
// image copied one to one, stretched or mirrored onto a rectangle of another.
//
// Each axis is planned on its own: the destination pixels that remain after
// clipping against both images, and the source pixel each of them takes. The
// copy then walks only those pixels, so a rectangle reaching far off either
// image costs no more than the part that lands.
#include "runtime/graphics/image_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// Mapped corners farther off than this many pixels are taken as this far:
// every sum and difference of them stays exact and far inside 64 bits.
constexpr double coordinate_limit = 1 << 30;

// The destination pixels of one axis that are drawn, and the source pixel
// each takes: one to one, counting up or down from a first source pixel, or
// looked up per pixel when stretched.
enum class axis_walk { up, down, table };
struct axis_plan {
    int32_t first = 0;  // first destination pixel
    int32_t count = 0;  // 0: nothing drawn
    axis_walk walk = axis_walk::up;
    int32_t source_first = 0;     // up and down: the source pixel of the first destination pixel
    std::vector<int32_t> source;  // table: the source pixel of each destination pixel
    int32_t source_of(int32_t i) const {
        switch (walk) {
            case axis_walk::up: return source_first + i;
            case axis_walk::down: return source_first - i;
            default: return source[static_cast<size_t>(i)];
        }
    }
};

// One to one: both ranges have the same extent. Clipping moves the matching
// end of the other range, the far end when mirrored.
axis_plan one_to_one_axis(int64_t d1, int64_t d2, int64_t s1, int64_t s2, bool mirror,
                          int32_t destination_size, int32_t source_size) {
    if (d1 < 0) {
        if (mirror)
            s2 += d1;
        else
            s1 -= d1;
        d1 = 0;
    }
    if (d2 > destination_size - 1) {
        const int64_t excess = d2 - (destination_size - 1);
        if (mirror)
            s1 += excess;
        else
            s2 -= excess;
        d2 = destination_size - 1;
    }
    if (s1 < 0) {
        if (mirror)
            d2 += s1;
        else
            d1 -= s1;
        s1 = 0;
    }
    if (s2 > source_size - 1) {
        const int64_t excess = s2 - (source_size - 1);
        if (mirror)
            d1 += excess;
        else
            d2 -= excess;
        s2 = source_size - 1;
    }
    axis_plan plan;
    if (d1 > d2 || s1 > s2) return plan;
    plan.first = static_cast<int32_t>(d1);
    plan.count = static_cast<int32_t>(d2 - d1 + 1);
    plan.walk = mirror ? axis_walk::down : axis_walk::up;
    plan.source_first = static_cast<int32_t>(mirror ? s2 : s1);
    return plan;
}

// Stretched or shrunk: the source range, widened by just under half a pixel
// at both ends, is sampled at even steps, one per destination pixel, each
// sample taking the nearest source pixel (ties to even). Clipping drops
// destination pixels and moves the sampled range with them.
axis_plan scaled_axis(double d1, double d2, double s1, double s2, bool mirror,
                      int32_t destination_size, int32_t source_size) {
    double start = s1 - 0.499999, end = s2 + 0.499999;
    const double step = d2 == d1 ? 0.0 : (end - start) / (d2 - d1);
    if (d1 < 0) {
        if (mirror)
            end -= -d1 * step;
        else
            start += -d1 * step;
        d1 = 0;
    }
    if (d2 >= destination_size) {
        const double pulled = (d2 - destination_size + 1) * step;
        if (mirror)
            start += pulled;
        else
            end -= pulled;
        d2 = destination_size - 1;
    }
    axis_plan plan;
    if (d1 > d2) return plan;
    const double lowest = -0.4999999, highest = source_size - 0.5000001;
    if (step == 0.0) {
        // One destination pixel: only the start is sampled.
        if (start < lowest || start > highest) return plan;
    } else {
        if (start < lowest) {
            const double n = std::trunc((-start - 0.499999) / step + 1);
            if (mirror)
                d2 -= n;
            else
                d1 += n;
            start += n * step;
        }
        if (end > highest) {
            const double n = std::trunc((end - (source_size - 0.500001)) / step + 1);
            if (mirror)
                d1 += n;
            else
                d2 -= n;
            end -= n * step;
        }
        if (d1 > d2) return plan;
    }
    plan.first = static_cast<int32_t>(d1);
    plan.count = static_cast<int32_t>(d2 - d1 + 1);
    plan.walk = axis_walk::table;
    const auto count = static_cast<size_t>(plan.count);
    plan.source.resize(count);
    double position = start;
    for (size_t k = 0; k < count; ++k) {
        // The clipping above keeps every sample inside the source; the clamp
        // only guards against rounding in the running sum.
        const auto pixel = std::clamp(std::nearbyint(position), 0.0, source_size - 1.0);
        plan.source[mirror ? count - 1 - k : k] = static_cast<int32_t>(pixel);
        position += step;
    }
    return plan;
}

template <typename T>
T* row_of(const image_record& image, int32_t y) {
    return reinterpret_cast<T*>(image.pixels) + static_cast<size_t>(y) * image.width;
}

// Runs row(destination row, count, source of pixel i) over the planned rows.
template <typename Source, typename Destination, typename Row>
void transfer_rows(const image_record& source, image_record& destination, const axis_plan& x,
                   const axis_plan& y, Row row) {
    const auto count = static_cast<size_t>(x.count);
    for (int32_t r = 0; r < y.count; ++r) {
        const Source* from = row_of<const Source>(source, y.source_of(r));
        Destination* to = row_of<Destination>(destination, y.first + r) + x.first;
        switch (x.walk) {
            case axis_walk::up:
                from += x.source_first;
                row(to, count, [from](size_t i) { return from[i]; });
                break;
            case axis_walk::down:
                from += x.source_first;
                row(to, count, [from](size_t i) { return *(from - i); });
                break;
            case axis_walk::table:
                row(to, count, [from, &x](size_t i) { return from[x.source[i]]; });
                break;
        }
    }
}

// Runs store(destination pixel, source pixel) over the planned pixels.
template <typename Source, typename Destination, typename Store>
void transfer(const image_record& source, image_record& destination, const axis_plan& x,
              const axis_plan& y, Store store) {
    transfer_rows<Source, Destination>(source, destination, x, y,
                                       [store](Destination* to, size_t count, auto at) {
                                           for (size_t i = 0; i < count; ++i) store(to[i], at(i));
                                       });
}

// A row of 32-bit pixels blended in: opaque ones are stored and clear ones
// left in a first pass free of branches (from pixel `done` on: the ones
// before it have had it); the partly transparent ones, if any, are blended
// in a second.
template <typename Source>
void blend_row(uint32_t* to, size_t count, Source at, size_t done = 0, bool partial = false) {
    for (size_t i = done; i < count; ++i) {
        const uint32_t s = at(i);
        const uint32_t alpha = s >> 24;
        to[i] = alpha == 255 ? s : to[i];
        partial |= alpha - 1 < 254;
    }
    if (!partial) return;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t s = at(i);
        if ((s >> 24) - 1 < 254) to[i] = blend_colours(s, to[i]);
    }
}

// The same for a source row read forwards or backwards, four pixels a step.
template <bool Backwards>
void blend_row_straight(uint32_t* to, const uint32_t* from, size_t count) {
    size_t i = 0;
    bool partial = false;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    __m128i partly = zero;
    for (; i + 4 <= count; i += 4) {
        __m128i s;
        if constexpr (Backwards)
            s = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from - i - 3)),
                                  _MM_SHUFFLE(0, 1, 2, 3));
        else
            s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const __m128i is_opaque = _mm_cmpeq_epi32(alpha, opaque);
        const __m128i is_clear = _mm_cmpeq_epi32(alpha, zero);
        auto* d = reinterpret_cast<__m128i*>(to + i);
        _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(is_opaque, s),
                                         _mm_andnot_si128(is_opaque, _mm_loadu_si128(d))));
        partly = _mm_or_si128(partly, _mm_cmpeq_epi32(_mm_or_si128(is_opaque, is_clear), zero));
    }
    partial = _mm_movemask_epi8(partly) != 0;
#endif
    if constexpr (Backwards)
        blend_row(
            to, count, [from](size_t k) { return *(from - k); }, i, partial);
    else
        blend_row(
            to, count, [from](size_t k) { return from[k]; }, i, partial);
}

void blend_rows(const image_record& source, image_record& destination, const axis_plan& x,
                const axis_plan& y) {
    const auto count = static_cast<size_t>(x.count);
    for (int32_t r = 0; r < y.count; ++r) {
        const uint32_t* from = row_of<const uint32_t>(source, y.source_of(r));
        uint32_t* to = row_of<uint32_t>(destination, y.first + r) + x.first;
        switch (x.walk) {
            case axis_walk::up: blend_row_straight<false>(to, from + x.source_first, count); break;
            case axis_walk::down: blend_row_straight<true>(to, from + x.source_first, count); break;
            case axis_walk::table:
                blend_row(to, count, [from, &x](size_t i) { return from[x.source[i]]; });
                break;
        }
    }
}

// Whole rows: same depth, one to one, not mirrored, every pixel stored.
template <typename T>
void copy_rows(const image_record& source, image_record& destination, const axis_plan& x,
               const axis_plan& y) {
    const size_t bytes = static_cast<size_t>(x.count) * sizeof(T);
    for (int32_t r = 0; r < y.count; ++r)
        std::memcpy(row_of<T>(destination, y.first + r) + x.first,
                    row_of<const T>(source, y.source_of(r)) + x.source_first, bytes);
}

// A row of indices read forwards or backwards, sixteen a step; pixels of
// the clear colour (0-255) are left, -1 stores every one.
template <bool Backwards>
void index_row_straight(uint8_t* to, const uint8_t* from, size_t count, int32_t clear) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i clear_bytes = _mm_set1_epi8(static_cast<char>(clear));
    for (; i + 16 <= count; i += 16) {
        __m128i s;
        if constexpr (Backwards) {
            // Sixteen bytes reversed: the dwords, the words in each, the bytes in each.
            s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from - i - 15));
            s = _mm_shuffle_epi32(s, _MM_SHUFFLE(0, 1, 2, 3));
            s = _mm_shufflelo_epi16(s, _MM_SHUFFLE(2, 3, 0, 1));
            s = _mm_shufflehi_epi16(s, _MM_SHUFFLE(2, 3, 0, 1));
            s = _mm_or_si128(_mm_slli_epi16(s, 8), _mm_srli_epi16(s, 8));
        } else {
            s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        }
        auto* d = reinterpret_cast<__m128i*>(to + i);
        if (clear != -1) {
            const __m128i keep = _mm_cmpeq_epi8(s, clear_bytes);
            s = _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(d)), _mm_andnot_si128(keep, s));
        }
        _mm_storeu_si128(d, s);
    }
#endif
    for (; i < count; ++i) {
        const uint8_t s = Backwards ? *(from - i) : from[i];
        if (s != clear) to[i] = s;
    }
}

void index_rows(const image_record& source, image_record& destination, const axis_plan& x,
                const axis_plan& y, int32_t clear) {
    const auto count = static_cast<size_t>(x.count);
    for (int32_t r = 0; r < y.count; ++r) {
        const uint8_t* from = row_of<const uint8_t>(source, y.source_of(r));
        uint8_t* to = row_of<uint8_t>(destination, y.first + r) + x.first;
        switch (x.walk) {
            case axis_walk::up:
                index_row_straight<false>(to, from + x.source_first, count, clear);
                break;
            case axis_walk::down:
                index_row_straight<true>(to, from + x.source_first, count, clear);
                break;
            case axis_walk::table:
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t s = from[x.source[i]];
                    if (s != clear) to[i] = s;
                }
                break;
        }
    }
}

void copy_pixels(const image_record& source, image_record& destination, const axis_plan& x,
                 const axis_plan& y) {
    const int32_t clear = source.clear_colour;
    if (source.bytes_per_pixel == 1 && destination.bytes_per_pixel == 1) {
        if (clear == -1 && x.walk == axis_walk::up)
            return copy_rows<uint8_t>(source, destination, x, y);
        return index_rows(source, destination, x, y, clear);
    }
    if (source.bytes_per_pixel == 1) {
        // Palette colours; an index turned into a colour is opaque.
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = source.palette[i] | 0xFF000000u;
        return transfer<uint8_t, uint32_t>(source, destination, x, y,
                                           [&colours, clear](uint32_t& d, uint8_t s) {
                                               if (s != clear) d = colours[s];
                                           });
    }
    if (source.no_blend || destination.no_blend) {
        if (x.walk == axis_walk::up) return copy_rows<uint32_t>(source, destination, x, y);
        return transfer<uint32_t, uint32_t>(source, destination, x, y,
                                            [](uint32_t& d, uint32_t s) { d = s; });
    }
    blend_rows(source, destination, x, y);
}

// Single precision, infinite values and those beyond its range taken as its
// largest; NaN stays NaN.
float single(double v) {
    constexpr double largest = std::numeric_limits<float>::max();
    return std::isnan(v) ? std::numeric_limits<float>::quiet_NaN()
                         : static_cast<float>(std::clamp(v, -largest, largest));
}

// A mapped coordinate limited to coordinate_limit; NaN stays NaN.
double limited(double v) {
    return std::isnan(v) ? v : std::clamp(v, -coordinate_limit, coordinate_limit);
}

}  // namespace

bool complete_rectangles(transfer_rectangles& r, int32_t flags, int32_t source_width,
                         int32_t source_height, int32_t destination_width,
                         int32_t destination_height) {
    const bool destination1 = flags & put_destination1_given;
    const bool destination2 = flags & put_destination2_given;
    const bool source1 = flags & put_source1_given;
    const bool source2 = flags & put_source2_given;
    if (destination2 && source2) return true;
    if (destination2) {
        if (source1) {
            r.sx2 = r.sx1 + std::fabs(r.dx2 - r.dx1);
            r.sy2 = r.sy1 + std::fabs(r.dy2 - r.dy1);
        } else {
            r.sx1 = r.sy1 = 0;
            r.sx2 = source_width - 1;
            r.sy2 = source_height - 1;
        }
        return true;
    }
    if (source2) {
        if (destination1) {
            r.dx2 = r.dx1 + std::fabs(r.sx2 - r.sx1);
            r.dy2 = r.dy1 + std::fabs(r.sy2 - r.sy1);
        } else {
            r.dx1 = r.dy1 = 0;
            r.dx2 = destination_width - 1;
            r.dy2 = destination_height - 1;
        }
        return true;
    }
    if (source1) return false;
    r.sx1 = r.sy1 = 0;
    r.sx2 = source_width - 1;
    r.sy2 = source_height - 1;
    if (destination1) {
        r.dx2 = r.dx1 + (source_width - 1);
        r.dy2 = r.dy1 + (source_height - 1);
    } else {
        r.dx1 = r.dy1 = 0;
        r.dx2 = destination_width - 1;
        r.dy2 = destination_height - 1;
    }
    return true;
}

void put_software_image(double dx1, double dy1, double dx2, double dy2, int32_t source,
                        int32_t destination, double sx1, double sy1, double sx2, double sy2,
                        int32_t flags) {
    if (error_pending()) return;
    const int32_t source_slot =
        flags & put_source_handle_given ? resolve_handle(source) : image_table.source_slot;
    if (source_slot == 0) return;
    const int32_t destination_slot = flags & put_destination_handle_given
                                         ? resolve_handle(destination)
                                         : image_table.destination_slot;
    if (destination_slot == 0) return;
    // Resolving a page may have moved the table: take the records only now.
    const image_record& from = *image_at(source_slot);
    image_record& to = *image_at(destination_slot);
    const bool source1 = flags & put_source1_given, source2 = flags & put_source2_given;
    const bool destination1 = flags & put_destination1_given;
    const bool destination2 = flags & put_destination2_given;
    if (from.is_text || to.is_text || (from.bytes_per_pixel == 4 && to.bytes_per_pixel == 1) ||
        source_slot == destination_slot || (source1 && !source2 && !destination2))
        return raise_error(error_code::illegal_function_call);

    // Relative corners, then the cursors, in each image's own units.
    if (!destination1) dx1 = dy1 = 0;
    if (!destination2) dx2 = dy2 = 0;
    if (!source1) sx1 = sy1 = 0;
    if (!source2) sx2 = sy2 = 0;
    if (destination1 && (flags & put_destination1_step)) {
        dx1 += to.gfx.gfx_x;
        dy1 += to.gfx.gfx_y;
    }
    if (destination2 && (flags & put_destination2_step)) {
        dx2 += dx1;
        dy2 += dy1;
    }
    if (source1 && (flags & put_source1_step)) {
        sx1 += from.gfx.gfx_x;
        sy1 += from.gfx.gfx_y;
    }
    if (source2 && (flags & put_source2_step)) {
        sx2 += sx1;
        sy2 += sy1;
    }
    const double sw = from.width, sh = from.height, dw = to.width, dh = to.height;
    double cursor_x = dw, cursor_y = dh;
    if (destination2) {
        cursor_x = dx2;
        cursor_y = dy2;
    } else if (destination1) {
        cursor_x = dx1 + (source2 ? std::fabs(sx2 - sx1) : std::fabs(sw - sx1));
        cursor_y = dy1 + (source2 ? std::fabs(sy2 - sy1) : std::fabs(sh - sy1));
    }
    to.gfx.gfx_x = single(cursor_x);
    to.gfx.gfx_y = single(cursor_y);
    image_record& source_cursor = *image_at(source_slot);
    source_cursor.gfx.gfx_x = single(source2 ? sx2 : sw);
    source_cursor.gfx.gfx_y = single(source2 ? sy2 : sh);

    // Corners to whole pixels, each through its own image's view and window.
    transfer_rectangles r{};
    const auto map = [](const image_record& image, double x, double y, double& px, double& py) {
        const wide_point p = map_point_wide(&image, single(x), single(y));
        px = limited(p.x);
        py = limited(p.y);
    };
    if (destination1) map(to, dx1, dy1, r.dx1, r.dy1);
    if (destination2) map(to, dx2, dy2, r.dx2, r.dy2);
    if (source1) map(from, sx1, sy1, r.sx1, r.sy1);
    if (source2) map(from, sx2, sy2, r.sx2, r.sy2);
    for (double v : {r.dx1, r.dy1, r.dx2, r.dy2, r.sx1, r.sy1, r.sx2, r.sy2})
        if (std::isnan(v)) return;  // a corner that is no number: nothing to draw
    complete_rectangles(r, flags, from.width, from.height, to.width, to.height);

    const bool mirror_x = (r.dx2 < r.dx1 && r.sx1 < r.sx2) || (r.sx2 < r.sx1 && r.dx1 < r.dx2);
    const bool mirror_y = (r.dy2 < r.dy1 && r.sy1 < r.sy2) || (r.sy2 < r.sy1 && r.dy1 < r.dy2);
    const bool one_to_one = std::fabs(r.dx2 - r.dx1) == std::fabs(r.sx2 - r.sx1) &&
                            std::fabs(r.dy2 - r.dy1) == std::fabs(r.sy2 - r.sy1);
    if (r.dx2 < r.dx1) std::swap(r.dx1, r.dx2);
    if (r.dy2 < r.dy1) std::swap(r.dy1, r.dy2);
    if (r.sx2 < r.sx1) std::swap(r.sx1, r.sx2);
    if (r.sy2 < r.sy1) std::swap(r.sy1, r.sy2);

    axis_plan x, y;
    if (one_to_one) {
        const auto whole = [](double v) { return static_cast<int64_t>(v); };
        x = one_to_one_axis(whole(r.dx1), whole(r.dx2), whole(r.sx1), whole(r.sx2), mirror_x,
                            to.width, from.width);
        y = one_to_one_axis(whole(r.dy1), whole(r.dy2), whole(r.sy1), whole(r.sy2), mirror_y,
                            to.height, from.height);
    } else {
        x = scaled_axis(r.dx1, r.dx2, r.sx1, r.sx2, mirror_x, to.width, from.width);
        y = scaled_axis(r.dy1, r.dy2, r.sy1, r.sy2, mirror_y, to.height, from.height);
    }
    if (x.count == 0 || y.count == 0) return;
    copy_pixels(from, to, x, y);
}

}  // namespace basic_runtime

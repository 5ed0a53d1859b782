// put_image between software images: one to one with clipping, mirroring,
// stretching and shrinking, every depth pair, transparency, the cursors, the
// errors and absurd coordinates. Expected pictures are worked out by hand or
// by the plain references below.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "image/image_fixture.h"
#include "runtime/api/graphics.h"
#include "runtime/api/images.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

// Short names for the put_image flags that say which corners a call supplies; handles marks the
// source and destination arguments as image handles, and the put wrapper below always adds it.
constexpr int32_t d1 = put_destination1_given, d2 = put_destination2_given;
constexpr int32_t s1 = put_source1_given, s2 = put_source2_given;
constexpr int32_t handles = put_source_handle_given | put_destination_handle_given;

// Tests build their images through these helpers. Every picture check reads raw bytes, so bytes_of
// is used only on one-byte images such as mode 13.
class ImageTransfer : public ImageFixture {
  protected:
    // A 256-colour image whose pixel (x, y) holds 1 + x + 10 y.
    static int32_t numbered_image(int32_t width, int32_t height) {
        // Pixel values stay distinct and non-zero for the small images used here; for example, (2,
        // 1) holds 13. A copied pixel therefore never looks like the 0 of an untouched destination
        // pixel. The uint8_t cast wraps once 1 + x + 10 y passes 255.
        const int32_t handle = new_image(width, height, 13, 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                byte_at(record(handle), x, y) = static_cast<uint8_t>(1 + x + 10 * y);
        return handle;
    }
    // The expectations below fill untouched pixels with 0, so they rely on a new image starting
    // with every byte at 0.
    static int32_t blank_image(int32_t width, int32_t height) {
        return new_image(width, height, 13, 1);
    }
    // Copies width * height bytes, one per pixel, so it sees whole 256-colour images only.
    static std::vector<uint8_t> bytes_of(int32_t handle) {
        const image_record& r = record(handle);
        return {r.pixels, r.pixels + static_cast<size_t>(r.width) * r.height};
    }
    // Reorders the arguments into put_image's order (destination corners, source handle,
    // destination handle, source corners, flags) so the tests can name the destination first.
    static void put(int32_t destination, int32_t source, double x1, double y1, double x2, double y2,
                    double u1, double v1, double u2, double v2, int32_t flags) {
        put_image(x1, y1, x2, y2, source, destination, u1, v1, u2, v2, flags | handles);
    }
};

// The one-to-one rule stated plainly: destination pixel (x1 + i, y1 + j)
// takes source pixel (u1 + i, v1 + j), or counted from the far end of a
// mirrored axis, whenever both lie inside their images.
std::vector<uint8_t> one_to_one_reference(const std::vector<uint8_t>& source, int sw, int sh,
                                          int dw, int dh, int x1, int y1, int u1, int v1, int width,
                                          int height, bool mirror_x, bool mirror_y) {
    // Starts from zeros, matching a blank destination, so every pixel the loop skips stays 0.
    std::vector<uint8_t> out(static_cast<size_t>(dw * dh), 0);
    // Walks the whole requested rectangle and clips each pixel separately. A pixel lands only when
    // its destination position and its source position are both inside their images, so clipping
    // on one side never shifts the other.
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const int x = x1 + i, y = y1 + j;
            // Mirroring counts from the far end. With width 3, i = 0 reads u1 + 2 and i = 2 reads
            // u1.
            const int u = u1 + (mirror_x ? width - 1 - i : i);
            const int v = v1 + (mirror_y ? height - 1 - j : j);
            if (x < 0 || y < 0 || x >= dw || y >= dh || u < 0 || v < 0 || u >= sw || v >= sh)
                continue;
            out[static_cast<size_t>(y * dw + x)] = source[static_cast<size_t>(v * sw + u)];
        }
    return out;
}

// Only destination corner 1 is given, so the copy is one to one and its size comes from the source
// rectangle.
struct clip_case {
    const char* name;
    int x1, y1;          // destination corner 1
    int u1, v1, u2, v2;  // source rectangle
};

// In "off the left", the 4 x 3 source rectangle (0, 0)-(3, 2) lands at x -2 to 1. Only source
// columns 2 and 3 arrive, at x 0 and 1. In "source off the left", columns -2 and -1 are skipped,
// so the destination's x 2 and 3 stay 0 and x 4 and 5 get columns 0 and 1.
TEST_F(ImageTransfer, OneToOneCopiesAreClippedAtEveryEdge) {
    const clip_case cases[] = {
        {"inside", 2, 1, 0, 0, 3, 2},
        {"off the left", -2, 1, 0, 0, 3, 2},
        {"off the top", 2, -2, 0, 0, 3, 2},
        {"off the right", 6, 1, 0, 0, 3, 2},
        {"off the bottom", 2, 4, 0, 0, 3, 2},
        {"off every edge", -1, -1, 0, 0, 9, 7},
        {"wholly off", 9, 0, 0, 0, 3, 2},
        {"source off the left", 2, 1, -2, 0, 1, 2},
        {"source off the top", 2, 1, 0, -1, 3, 1},
        {"source off the right", 2, 1, 2, 0, 5, 2},
        {"source off the bottom", 2, 1, 0, 1, 3, 4},
        {"source wholly off", 2, 1, 5, 0, 7, 2},
    };
    for (const clip_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image table for each case, so handles, cursors and pixels do not carry over
        // between cases.
        init_images();
        const int32_t source = numbered_image(4, 3), destination = blank_image(8, 6);
        put(destination, source, c.x1, c.y1, 0, 0, c.u1, c.v1, c.u2, c.v2, d1 | s1 | s2);
        // Clipping, even to nothing, is not an error.
        EXPECT_EQ(take_error(), 0u);
        EXPECT_EQ(bytes_of(destination),
                  one_to_one_reference(bytes_of(source), 4, 3, 8, 6, c.x1, c.y1, c.u1, c.v1,
                                       c.u2 - c.u1 + 1, c.v2 - c.v1 + 1, false, false));
    }
}

// The source is as wide and as tall as the destination rectangle, so no scaling mixes with the
// mirroring. The corner order alone decides which axes flip.
TEST_F(ImageTransfer, CornersInOppositeOrdersMirror) {
    // Source 3 x 2:  1 2 3 / 11 12 13, put at (1, 1) on a 5 x 4 image.
    struct mirror_case {
        double x1, y1, x2, y2;
        uint8_t rows[2][3];
    } cases[] = {
        {1, 1, 3, 2, {{1, 2, 3}, {11, 12, 13}}},
        {3, 1, 1, 2, {{3, 2, 1}, {13, 12, 11}}},
        {1, 2, 3, 1, {{11, 12, 13}, {1, 2, 3}}},
        {3, 2, 1, 1, {{13, 12, 11}, {3, 2, 1}}},
    };
    for (const mirror_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        init_images();
        const int32_t source = numbered_image(3, 2), destination = blank_image(5, 4);
        put(destination, source, c.x1, c.y1, c.x2, c.y2, 0, 0, 0, 0, d1 | d2);
        std::vector<uint8_t> expected(20, 0);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                expected[static_cast<size_t>((1 + j) * 5 + 1 + i)] = c.rows[j][i];
        EXPECT_EQ(bytes_of(destination), expected);
    }
    // Reversing the source corners instead mirrors as well; reversing both does not.
    init_images();
    const int32_t source = numbered_image(3, 2), destination = blank_image(5, 4);
    // Destination left to right, source from x 2 down to 0: destination x 0 takes source x 2,
    // which holds 3.
    put(destination, source, 0, 0, 2, 0, 2, 0, 0, 0, d1 | d2 | s1 | s2);
    EXPECT_EQ(byte_at(record(destination), 0, 0), 3);
    EXPECT_EQ(byte_at(record(destination), 2, 0), 1);
    // Both pairs reversed cancel out, so row 1 receives the source's top row in its own order.
    put(destination, source, 2, 1, 0, 1, 2, 0, 0, 0, d1 | d2 | s1 | s2);
    EXPECT_EQ(byte_at(record(destination), 0, 1), 1);
    EXPECT_EQ(byte_at(record(destination), 2, 1), 3);
}

// Corner 1 (1, 7) takes source (0, 0), and both axes run backwards. Only row 5 lies inside the
// 6-row image, and it takes source row 2. Only x 0 and 1 land: (0, 5) gets source (1, 2), which is
// 22, and (1, 5) gets source (0, 2), which is 21.
TEST_F(ImageTransfer, MirroredCopiesAreClippedFromTheFarEnd) {
    const int32_t source = numbered_image(4, 3), destination = blank_image(8, 6);
    // (-2, 4)-(... reversed): destination x from 1 down to -2, y from 5 up to 7.
    put(destination, source, 1, 7, -2, 5, 0, 0, 3, 2, d1 | d2 | s1 | s2);
    EXPECT_EQ(bytes_of(destination),
              one_to_one_reference(bytes_of(source), 4, 3, 8, 6, -2, 5, 0, 0, 4, 3, true, true));
}

TEST_F(ImageTransfer, ReversedCornersOfTheEdgeCaseMirrorLeftToRight) {
    // Pixel (x, y) holds x + y. The largest value, 100 + 99, still fits in a byte.
    const int32_t source = new_image(101, 100, 13, 1), destination = blank_image(101, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 101; ++x) byte_at(record(source), x, y) = static_cast<uint8_t>(x + y);
    // Same size with only x reversed, so destination (x, y) takes source (100 - x, y). That pixel
    // holds 100 - x + y.
    put(destination, source, 100, 0, 0, 99, 0, 0, 0, 0, d1 | d2);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 101; ++x)
            ASSERT_EQ(byte_at(record(destination), x, y), static_cast<uint8_t>(100 - x + y))
                << x << "," << y;
}

// The stretching rule stated plainly for a whole source over a rectangle
// inside the destination: per axis the sampled range runs from 0.499999
// before the first source pixel to 0.499999 past the last, in even steps
// added up one destination pixel at a time, each rounded to the nearest
// pixel, ties to even.
std::vector<int> samples(int source_size, int destination_size) {
    // The range spreads over destination_size - 1 gaps, so the first sample falls on the start and
    // the last on the end. For samples(2, 4), the step is 1.999998 / 3, the positions are
    // -0.499999, 0.166667, 0.833333 and 1.499999, and the samples are 0 0 1 1.
    const double start = -0.499999, end = source_size - 1 + 0.499999;
    const double step = (end - start) / (destination_size - 1);
    std::vector<int> out;
    double position = start;
    for (int k = 0; k < destination_size; ++k, position += step)
        out.push_back(static_cast<int>(std::nearbyint(position)));
    return out;
}

TEST_F(ImageTransfer, ScaledCopiesFollowTheSteps) {
    struct scale_case {
        int sw, sh, dw, dh;
    } cases[] = {{2, 2, 4, 4}, {4, 3, 8, 6}, {4, 4, 2, 2},
                 {8, 6, 4, 3}, {3, 5, 7, 2}, {5, 1, 9, 4}};
    for (const scale_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        init_images();
        const int32_t source = numbered_image(c.sw, c.sh), destination = blank_image(c.dw, c.dh);
        // No corner flags: the whole source is stretched over the whole destination, so put_image
        // is called without the wrapper's corner arguments.
        put_image(0, 0, 0, 0, source, destination, 0, 0, 0, 0, handles);
        const std::vector<int> columns = samples(c.sw, c.dw), rows = samples(c.sh, c.dh);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                EXPECT_EQ(byte_at(record(destination), x, y),
                          1 + columns[static_cast<size_t>(x)] + 10 * rows[static_cast<size_t>(y)])
                    << x << "," << y;
    }
}

TEST_F(ImageTransfer, DoublingAndHalvingByHand) {
    // 2 x 2 over 4 x 4: every source pixel covers exactly two by two.
    int32_t source = numbered_image(2, 2), destination = blank_image(4, 4);
    put(destination, source, 0, 0, 3, 3, 0, 0, 0, 0, d1 | d2);
    const uint8_t doubled[16] = {1, 1, 2, 2, 1, 1, 2, 2, 11, 11, 12, 12, 11, 11, 12, 12};
    EXPECT_EQ(bytes_of(destination), std::vector<uint8_t>(doubled, doubled + 16));
    // 4 x 4 onto 2 x 2: the samples fall on the outer pixels, 0 and 3.
    init_images();
    source = numbered_image(4, 4);
    destination = blank_image(2, 2);
    put(destination, source, 0, 0, 1, 1, 0, 0, 0, 0, d1 | d2);
    // samples(4, 2) falls at -0.499999 and 3.499999, which round to 0 and 3. That picks source
    // pixels (0, 0), (3, 0), (0, 3) and (3, 3), which hold 1, 4, 31 and 34.
    EXPECT_EQ(bytes_of(destination), (std::vector<uint8_t>{1, 4, 31, 34}));
}

TEST_F(ImageTransfer, ScaledCopiesAreClippedOnBothSides) {
    // 2 x 2 over (-2, -2)-(5, 5) of a 4 x 4 image: eight samples per axis,
    // 0 0 0 0 1 1 1 1, of which the middle four land.
    int32_t source = numbered_image(2, 2), destination = blank_image(4, 4);
    // Destination columns -2 to 5 are eight pixels. samples(2, 8) steps by 1.999998 / 7, and the
    // four that land, at x 0 to 3, are 0 0 1 1. The result is the same doubled picture as the
    // unclipped copy.
    put(destination, source, -2, -2, 5, 5, 0, 0, 0, 0, d1 | d2);
    const uint8_t clipped[16] = {1, 1, 2, 2, 1, 1, 2, 2, 11, 11, 12, 12, 11, 11, 12, 12};
    EXPECT_EQ(bytes_of(destination), std::vector<uint8_t>(clipped, clipped + 16));
    // Source (-1, 0)-(1, 0) (three pixels, the first off the image) over
    // (0, 0)-(5, 0): steps of 0.6 from -1.499999 give the samples
    // -1 -1 0 0 1 1; the first two are dropped.
    init_images();
    source = numbered_image(2, 1);
    destination = blank_image(6, 1);
    put(destination, source, 0, 0, 5, 0, -1, 0, 1, 0, d1 | d2 | s1 | s2);
    EXPECT_EQ(bytes_of(destination), (std::vector<uint8_t>{0, 0, 1, 1, 2, 2}));
    // Mirrored, the same samples run from the right: the two dropped are the last.
    init_images();
    source = numbered_image(2, 1);
    destination = blank_image(6, 1);
    // The mirrored copy starts at x 5, so the two samples of source x -1 fall on x 5 and 4, off
    // the source, and stay 0.
    put(destination, source, 5, 0, 0, 0, -1, 0, 1, 0, d1 | d2 | s1 | s2);
    EXPECT_EQ(bytes_of(destination), (std::vector<uint8_t>{2, 2, 1, 1, 0, 0}));
}

TEST_F(ImageTransfer, WholeImagesWithoutCoordinates) {
    // Equal sizes copy straight.
    int32_t source = numbered_image(3, 2), destination = blank_image(3, 2);
    // Equal sizes give one sample per source pixel, which is a straight copy.
    put_image(0, 0, 0, 0, source, destination, 0, 0, 0, 0, handles);
    EXPECT_EQ(bytes_of(destination), bytes_of(source));
    // The source and destination images by default.
    init_images();
    source = numbered_image(2, 2);
    destination = blank_image(4, 4);
    set_source(source);
    set_destination(destination);
    // Handles 0 and no handle flags: the images chosen with set_source and set_destination are
    // used, and the 2 x 2 source is doubled over the 4 x 4 destination. Destination (3, 3) takes
    // source (1, 1), which holds 12.
    put_image(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(byte_at(record(destination), 3, 3), 12);
    EXPECT_EQ(byte_at(record(destination), 1, 2), 11);
}

TEST_F(ImageTransfer, ThirtyTwoBitSourcesBlendUnlessEitherSideSaysNot) {
    // Alpha 0 red, alpha 128 white, alpha 255 green.
    const uint32_t colours[3] = {0x00FF0000u, 0x80FFFFFFu, 0xFF00FF00u};
    struct blend_case {
        bool source_no_blend, destination_no_blend;
        uint32_t expected[3];
    } cases[] = {
        // Alpha 0 leaves the pixel; 128 halves each channel sum (0xFE >> 1) and
        // combines the alphas to 255; 255 replaces.
        {false, false, {0xFF000000u, 0xFF7F7F7Fu, 0xFF00FF00u}},
        {true, false, {0x00FF0000u, 0x80FFFFFFu, 0xFF00FF00u}},
        {false, true, {0x00FF0000u, 0x80FFFFFFu, 0xFF00FF00u}},
    };
    for (const blend_case& c : cases) {
        init_images();
        const int32_t source = new_image(3, 1, 32, 1), destination = new_image(5, 1, 32, 1);
        for (int x = 0; x < 3; ++x) pixel32_at(record(source), x, 0) = colours[x];
        // The destination is opaque black and one pixel wider on each side of the copy, so x 0 and
        // 4 show that nothing spills past the source's width.
        for (int x = 0; x < 5; ++x) pixel32_at(record(destination), x, 0) = 0xFF000000u;
        // With blending off on either side, all three pixels arrive unchanged, alpha included.
        if (c.source_no_blend) blend_off(source, 1);
        if (c.destination_no_blend) blend_off(destination, 1);
        put(destination, source, 1, 0, 0, 0, 0, 0, 0, 0, d1);
        EXPECT_EQ(pixel32_at(record(destination), 0, 0), 0xFF000000u);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel32_at(record(destination), 1 + x, 0), c.expected[x]) << x;
        EXPECT_EQ(pixel32_at(record(destination), 4, 0), 0xFF000000u);
    }
}

TEST_F(ImageTransfer, LongRowsBlendEveryPixelForwardsAndMirrored) {
    // Alpha 255 replaces, 0 leaves, 128 averages each channel (halves rounded
    // down) and makes an opaque pixel; rows long enough to be taken several
    // pixels at a time.
    const uint32_t alphas[11] = {255, 0, 128, 255, 255, 0, 128, 0, 255, 128, 255};
    const uint32_t background = 0xFF204060u;
    const auto expected = [&](uint32_t s) -> uint32_t {
        const uint32_t alpha = s >> 24;
        if (alpha == 0) return background;
        if (alpha == 255) return s;
        // Masking with 0xFEFEFE drops each channel's low bit before adding, so the halved sum can
        // never carry into the next channel. Against 0x204060, white gives (0x20 + 0xFE) >> 1 =
        // 0x8F for red.
        return 0xFF000000u | (((background & 0xFEFEFEu) + (s & 0xFEFEFEu)) >> 1);
    };
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "forwards");
        init_images();
        const int32_t source = new_image(11, 2, 32, 1), destination = new_image(11, 2, 32, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 11; ++x) {
                pixel32_at(record(source), x, y) =
                    alphas[(x + y) % 11] << 24 | static_cast<uint32_t>(0x0A1B2C * (x + 1) + y);
                pixel32_at(record(destination), x, y) = background;
            }
        // The rectangle is the same size as the source, so there is no scaling. The mirrored case
        // reverses x only.
        put(destination, source, mirrored ? 10 : 0, 0, mirrored ? 0 : 10, 1, 0, 0, 0, 0, d1 | d2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 11; ++x)
                EXPECT_EQ(pixel32_at(record(destination), x, y),
                          expected(pixel32_at(record(source), mirrored ? 10 - x : x, y)))
                    << x << "," << y;
    }
}

TEST_F(ImageTransfer, MirroredAndScaledThirtyTwoBitCopiesBlendEachPixel) {
    const int32_t source = new_image(2, 1, 32, 1), destination = new_image(4, 1, 32, 1);
    pixel32_at(record(source), 0, 0) = 0x00112233u;
    pixel32_at(record(source), 1, 0) = 0xFF445566u;
    for (int x = 0; x < 4; ++x) pixel32_at(record(destination), x, 0) = 0xFF000000u;
    // samples(2, 4) gives 0 0 1 1. Run from x 3 down to 0, source pixel 0 (alpha 0) falls on x 3
    // and 2 and leaves them black, while source pixel 1 (alpha 255) replaces x 1 and 0.
    put(destination, source, 3, 0, 0, 0, 0, 0, 0, 0, d1 | d2);
    EXPECT_EQ(pixel32_at(record(destination), 0, 0), 0xFF445566u);
    EXPECT_EQ(pixel32_at(record(destination), 1, 0), 0xFF445566u);
    EXPECT_EQ(pixel32_at(record(destination), 2, 0), 0xFF000000u);
    EXPECT_EQ(pixel32_at(record(destination), 3, 0), 0xFF000000u);
}

TEST_F(ImageTransfer, IndexedSourcesOnThirtyTwoBitsTakeTheirPaletteColours) {
    const int32_t source = new_image(3, 1, 13, 1), destination = new_image(4, 1, 32, 1);
    byte_at(record(source), 0, 0) = 1;   // 0000AA in the default palette
    byte_at(record(source), 1, 0) = 4;   // AA0000
    byte_at(record(source), 2, 0) = 15;  // FFFFFF
    for (int x = 0; x < 4; ++x) pixel32_at(record(destination), x, 0) = 0x12345678u;
    put(destination, source, 0, 0, 0, 0, 0, 0, 0, 0, d1);
    EXPECT_EQ(pixel32_at(record(destination), 0, 0), 0xFF0000AAu);
    EXPECT_EQ(pixel32_at(record(destination), 1, 0), 0xFFAA0000u);
    EXPECT_EQ(pixel32_at(record(destination), 2, 0), 0xFFFFFFFFu);
    // The source is 3 pixels wide, so x 3 keeps its old colour.
    EXPECT_EQ(pixel32_at(record(destination), 3, 0), 0x12345678u);
    // The clear colour is skipped; palette entries with alpha 0 come out opaque.
    set_clear_colour(4, source, transparent_colour_given | transparent_handle_given);
    set_palette_colour(1, 0x00102030u, source, 1);
    for (int x = 0; x < 4; ++x) pixel32_at(record(destination), x, 0) = 0x12345678u;
    put(destination, source, 1, 0, 0, 0, 0, 0, 0, 0, d1);
    EXPECT_EQ(pixel32_at(record(destination), 0, 0), 0x12345678u);
    EXPECT_EQ(pixel32_at(record(destination), 1, 0), 0xFF102030u);
    EXPECT_EQ(pixel32_at(record(destination), 2, 0), 0x12345678u);
    EXPECT_EQ(pixel32_at(record(destination), 3, 0), 0xFFFFFFFFu);
}

TEST_F(ImageTransfer, ThirtyTwoBitSourcesOnIndexedImagesAreRefused) {
    const int32_t source = new_image(2, 2, 32, 1), destination = numbered_image(3, 3);
    pixel32_at(record(source), 0, 0) = 0xFFFFFFFFu;
    const std::vector<uint8_t> before = bytes_of(destination);
    put(destination, source, 0, 0, 0, 0, 0, 0, 0, 0, d1);
    // The refusal raises illegal function call and leaves the indexed destination unchanged.
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(bytes_of(destination), before);
}

TEST_F(ImageTransfer, TheClearColourIsSkippedOnIndexedImages) {
    screen(13);
    const int32_t page = handle_of_page(0);
    // Marks the first four bytes of page 0 with 9, so skipped pixels show as 9.
    for (int x = 0; x < 4; ++x) byte_at(record(page), x, 0) = 9;
    const int32_t source = numbered_image(4, 1);
    byte_at(record(source), 1, 0) = 0;
    byte_at(record(source), 3, 0) = 0;
    set_clear_colour(0, source, transparent_colour_given | transparent_handle_given);
    put(page, source, 0, 0, 0, 0, 0, 0, 0, 0, d1);
    // Source bytes are 1 0 3 0 with 0 as the clear colour, so positions 1 and 3 keep the 9. Byte 4
    // stays 0 because the copy is only as wide as the source.
    EXPECT_EQ(bytes_of(page)[0], 1);
    EXPECT_EQ(bytes_of(page)[1], 9);
    EXPECT_EQ(bytes_of(page)[2], 3);
    EXPECT_EQ(bytes_of(page)[3], 9);
    EXPECT_EQ(bytes_of(page)[4], 0);
}

TEST_F(ImageTransfer, LongRowsSkipTheClearColourForwardsAndMirrored) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "forwards");
        init_images();
        const int32_t source = new_image(40, 2, 13, 1), destination = new_image(40, 2, 13, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 40; ++x) {
                byte_at(record(source), x, y) =
                    static_cast<uint8_t>((x * 7 + y) % 5 == 0 ? 3 : x + 40 * y);
                byte_at(record(destination), x, y) = 200;
            }
        set_clear_colour(3, source, transparent_colour_given | transparent_handle_given);
        put(destination, source, mirrored ? 39 : 0, 0, mirrored ? 0 : 39, 1, 0, 0, 0, 0, d1 | d2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint8_t s = byte_at(record(source), mirrored ? 39 - x : x, y);
                EXPECT_EQ(byte_at(record(destination), x, y), s == 3 ? 200 : s) << x << "," << y;
            }
    }
}

TEST_F(ImageTransfer, TheCursorsMovePastTheRectangles) {
    const int32_t source = numbered_image(4, 3), destination = blank_image(40, 30);
    // Only destination corner 1: the destination's cursor goes to corner 1
    // plus the source's size, the source's to its size.
    put(destination, source, 10, 10, 0, 0, 0, 0, 0, 0, d1);
    // With only destination corner 1, the destination cursor moves to corner 1 plus the source
    // size, 10 + 4 and 10 + 3. The source cursor moves to its own size.
    EXPECT_EQ(record(destination).gfx.gfx_x, 14.0f);
    EXPECT_EQ(record(destination).gfx.gfx_y, 13.0f);
    EXPECT_EQ(record(source).gfx.gfx_x, 4.0f);
    EXPECT_EQ(record(source).gfx.gfx_y, 3.0f);
    // STEP from that cursor, and corner 2 relative to corner 1.
    put(destination, source, 1, 2, 3, 2, 0, 0, 0, 0,
        d1 | put_destination1_step | d2 | put_destination2_step);
    // STEP puts corner 1 at cursor (14, 13) plus (1, 2), which is (15, 15). Corner 2 is (15, 15)
    // plus (3, 2), which is (18, 17). The rectangle is 4 x 3, the source's size, so it copies one
    // to one: (18, 17) takes source (3, 2), which is 24. The cursor ends on corner 2.
    EXPECT_EQ(record(destination).gfx.gfx_x, 18.0f);
    EXPECT_EQ(record(destination).gfx.gfx_y, 17.0f);
    EXPECT_EQ(byte_at(record(destination), 15, 15), 1);
    EXPECT_EQ(byte_at(record(destination), 18, 17), 24);
    // The source's cursor takes source corner 2; with it and corner 1 the
    // destination's moves by the source extent.
    put(destination, source, 20, 20, 0, 0, 1, 1, 2, 1, d1 | s1 | s2);
    EXPECT_EQ(record(source).gfx.gfx_x, 2.0f);
    EXPECT_EQ(record(source).gfx.gfx_y, 1.0f);
    // The destination cursor moves by the source corners' difference, (2 - 1, 1 - 1), which gives
    // (21, 20).
    EXPECT_EQ(record(destination).gfx.gfx_x, 21.0f);
    EXPECT_EQ(record(destination).gfx.gfx_y, 20.0f);
    // Source corner 1 relative to the source's cursor: (2, 1) + (-1, 0).
    put(destination, source, 0, 0, 1, 1, -1, 0, 0, 0, d1 | d2 | s1 | put_source1_step);
    // Source corner 1 is (1, 1). With no source corner 2, the 2 x 2 destination takes source (1,
    // 1)-(2, 2): (0, 0) gets 12 and (1, 1) gets 23.
    EXPECT_EQ(byte_at(record(destination), 0, 0), 12);
    EXPECT_EQ(byte_at(record(destination), 1, 1), 23);
    // No corners at all: the destination's cursor goes to its size.
    put(destination, source, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Only handles are flagged. The whole source is stretched over the whole destination, and the
    // destination cursor lands on the image size.
    EXPECT_EQ(record(destination).gfx.gfx_x, 40.0f);
    EXPECT_EQ(record(destination).gfx.gfx_y, 30.0f);
}

TEST_F(ImageTransfer, CornersGoThroughEachImagesViewAndWindow) {
    const int32_t source = numbered_image(4, 3), destination = blank_image(20, 20);
    set_destination(destination);
    graphics_view(5, 6, 15, 16, 0, 0, view_coordinates_given);
    graphics_window(0, 0, 100, 100, window_coordinates_given | window_screen_form);
    // (10, 20) in the window is (1, 2) in the view, (6, 8) on the image; not
    // clipped to the view.
    put(destination, source, 10, 20, 0, 0, 0, 0, 0, 0, d1);
    EXPECT_EQ(byte_at(record(destination), 6, 8), 1);
    // The copy keeps the source's 4 x 3 pixel size despite the window. It ends at (6 + 3, 8 + 2),
    // which takes source (3, 2), which is 24.
    EXPECT_EQ(byte_at(record(destination), 9, 10), 24);
    EXPECT_EQ(record(destination).gfx.gfx_x, 14.0f);  // world units
}

TEST_F(ImageTransfer, DestinationCorner2AloneTakesTheSourceFromCorner1) {
    const int32_t source = numbered_image(4, 3), destination = blank_image(6, 6);
    // Source corner 1 (1, 1) plus the destination extent (2, 1).
    put(destination, source, 0, 0, 2, 1, 1, 1, 0, 0, d1 | d2 | s1);
    EXPECT_EQ(bytes_of(destination),
              one_to_one_reference(bytes_of(source), 4, 3, 6, 6, 0, 0, 1, 1, 3, 2, false, false));
}

TEST_F(ImageTransfer, BadHandlesAndImagesAreRefused) {
    const int32_t source = numbered_image(2, 2), destination = blank_image(4, 4);
    const int32_t freed = numbered_image(2, 2);
    // The freed handle stays in a variable so the cases can try to use it after release.
    free_image(freed, 1);
    const int32_t text = handle_of_page(0);  // the text screen start-up leaves
    struct error_case {
        const char* name;
        int32_t source, destination, flags;
        error_code error;
    } cases[] = {
        {"freed source", freed, destination, d1, error_code::invalid_handle},
        {"freed destination", source, freed, d1, error_code::invalid_handle},
        {"never used", -4000, destination, d1, error_code::invalid_handle},
        {"dead hardware handle", hardware_handle_base + 5, destination, d1,
         error_code::invalid_handle},
        {"text source", text, destination, d1, error_code::illegal_function_call},
        {"text destination", source, text, d1, error_code::illegal_function_call},
        {"same image", source, source, d1, error_code::illegal_function_call},
        {"source corner 1 alone", source, destination, d1 | s1, error_code::illegal_function_call},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is checked against a fresh snapshot. Refused calls, including those whose
        // named destination is another image, must leave this one unchanged.
        const std::vector<uint8_t> before = bytes_of(destination);
        put_image(0, 0, 0, 0, c.source, c.destination, 0, 0, 0, 0, c.flags | handles);
        EXPECT_EQ(take_error(), number(c.error));
        EXPECT_EQ(bytes_of(destination), before);
    }
    // Nothing happens while an error is pending.
    pending_error = 5;
    put(destination, source, 0, 0, 0, 0, 0, 0, 0, 0, d1);
    take_error();
    EXPECT_EQ(bytes_of(destination), std::vector<uint8_t>(16, 0));
}

TEST_F(ImageTransfer, AbsurdCoordinatesDrawOnlyInsideTheImages) {
    // 1e30 + 1 equals 1e30 in double precision. So "shrunk from far off" asks for a source range
    // wholly at x 1e30.
    const double huge = 1e30, nan = std::numeric_limits<double>::quiet_NaN();
    struct absurd_case {
        const char* name;
        double x1, y1, x2, y2, u1, v1, u2, v2;
        int32_t flags;
        bool draws;
    } cases[] = {
        {"far right", huge, 0, 0, 0, 0, 0, 0, 0, d1, false},
        {"far left", -huge, 0, 0, 0, 0, 0, 0, 0, d1, false},
        {"no number", nan, 0, 0, 0, 0, 0, 0, 0, d1, false},
        {"no number in the source", 0, 0, 0, 0, 0, 0, nan, 1, s1 | s2, false},
        {"stretched over everything", -huge, -huge, huge, huge, 0, 0, 0, 0, d1 | d2, true},
        {"mirrored over everything", huge, huge, -huge, -huge, 0, 0, 0, 0, d1 | d2, true},
        // The samples of the middle of a range that huge still fall far off.
        {"source far off", 0, 0, 3, 3, -huge, -huge, huge, huge, d1 | d2 | s1 | s2, false},
        {"shrunk from far off", 0, 0, 3, 3, huge, 0, huge + 1, 1, d1 | d2 | s1 | s2, false},
        {"infinite", -INFINITY, 0, INFINITY, 3, 0, 0, 0, 0, d1 | d2, true},
    };
    for (const absurd_case& c : cases) {
        SCOPED_TRACE(c.name);
        init_images();
        const int32_t source = numbered_image(2, 2), destination = blank_image(4, 4);
        put(destination, source, c.x1, c.y1, c.x2, c.y2, c.u1, c.v1, c.u2, c.v2, c.flags);
        // Absurd corners never raise an error. The loop below lets through only 0 or the four
        // source values 1, 2, 11 and 12, and it counts how many pixels were drawn.
        EXPECT_EQ(take_error(), 0u);
        int drawn = 0;
        for (uint8_t v : bytes_of(destination)) {
            EXPECT_TRUE(v == 0 || v == 1 || v == 2 || v == 11 || v == 12) << int{v};
            drawn += v != 0;
        }
        // Some pixel must be drawn exactly when the case expects drawing: the huge and infinite
        // stretches over the whole image draw, and the far-off or NaN cases draw nothing.
        EXPECT_EQ(drawn > 0, c.draws);
    }
}

}  // namespace

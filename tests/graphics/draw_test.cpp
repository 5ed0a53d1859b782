// DRAW: the number reader, every command group, substrings and references,
// errors, and the rotation and scale kept between statements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphics_test_support.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/draw_reader.h"
#include "runtime/legacy/low_memory.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

class DrawTest : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        init_string_storage();
        init_low_string_area();
    }
};

void draw(const std::string& commands) {
    graphics_draw(string_from_bytes(commands.data(), static_cast<int32_t>(commands.size())));
}

// A permanent low-area string holding the bytes; answers the offset of its
// descriptor in the default data segment.
uint16_t low_string(const std::string& bytes) {
    rt_string* s = string_new_low(static_cast<int32_t>(bytes.size()), 0);
    std::memcpy(s->characters, bytes.data(), bytes.size());
    return s->low_descriptor_offset;
}

// Offset in the default data segment of a permanent low-area block of bytes.
uint16_t low_bytes(const void* bytes, size_t size) {
    rt_string* s = string_new_low(static_cast<int32_t>(size), 0);
    std::memcpy(s->characters, bytes, size);
    return static_cast<uint16_t>(s->characters - default_data_segment());
}

// The 3-byte reference {type, offset low, offset high}.
std::string reference(uint8_t type, uint16_t offset) {
    return std::string{static_cast<char>(type), static_cast<char>(offset & 0xFF),
                       static_cast<char>(offset >> 8)};
}

std::string x_of(uint16_t descriptor) { return "X" + reference(3, descriptor); }

// Pixels of a horizontal or vertical run or a 45-degree diagonal, ends included.
std::set<pixel> run(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::set<pixel> out;
    const int32_t n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const int32_t sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    for (int32_t i = 0; i <= n; ++i) out.insert({x1 + i * sx, y1 + i * sy});
    return out;
}

std::set<pixel> joined(std::initializer_list<std::set<pixel>> parts) {
    std::set<pixel> out;
    for (const auto& p : parts) out.insert(p.begin(), p.end());
    return out;
}

struct draw_case {
    int32_t mode;
    std::string commands;
    std::set<pixel> pixels;
    double cursor_x, cursor_y;
};

// Each case on a fresh screen in its mode, cursor at the screen's centre.
void check_cases(const std::vector<draw_case>& cases) {
    for (const auto& c : cases) {
        init_images();
        screen_mode(c.mode, 0, 0, 0, 0, 1);
        draw(c.commands);
        EXPECT_EQ(pending_error, 0) << c.commands;
        pending_error = 0;
        EXPECT_EQ(lit_pixels(), c.pixels) << "mode " << c.mode << ": " << c.commands;
        EXPECT_NEAR(image_table.destination_image->gfx.gfx_x, c.cursor_x, 1e-3) << c.commands;
        EXPECT_NEAR(image_table.destination_image->gfx.gfx_y, c.cursor_y, 1e-3) << c.commands;
    }
}

TEST_F(DrawTest, NumberReaderTakesSpacesSignsFractionsAndStopsAtTheFirstOtherByte) {
    const struct {
        std::string text;
        double value;
        bool digits, incomplete;
        int32_t position;
    } cases[] = {
        {"1 0", 10, true, false, 3},  {" \t42;", 42, true, false, 4}, {"-5", -5, true, false, 2},
        {"--5", 5, true, false, 3},   {"+5", 5, true, false, 2},      {"-", 0, false, true, 1},
        {"+", 0, false, true, 1},     {"5.25", 5.25, true, false, 4}, {".5", 0.5, true, false, 2},
        {"5.", 5, true, true, 2},     {"1.2.3", 1.2, true, false, 3}, {"5-3", 5, true, false, 1},
        {"5+3", 5, true, false, 1},   {"-.", 0, false, true, 2},      {"", 0, false, false, 0},
        {"R", 0, false, false, 0},    {"1=", 0, true, true, 1},       {"-=", 0, false, true, 1},
        {"=\x01", 0, false, true, 2},
    };
    for (const auto& c : cases) {
        draw_text text{reinterpret_cast<const uint8_t*>(c.text.data()),
                       static_cast<int32_t>(c.text.size()), 0};
        const draw_value v = draw_number(text);
        EXPECT_NEAR(v.value, c.value, 1e-12) << c.text;
        EXPECT_EQ(v.digits, c.digits) << c.text;
        EXPECT_EQ(v.incomplete, c.incomplete) << c.text;
        EXPECT_EQ(text.position, c.position) << c.text;
    }
}

TEST_F(DrawTest, NumberReaderReadsEveryNumericReferenceType) {
    const int8_t i8 = -3;
    const uint8_t u8 = 200;
    const int16_t i16 = -300;
    const uint16_t u16 = 60000;
    const int32_t i32 = -70000;
    const uint32_t u32 = 3000000000u;
    const int64_t i64 = -5000000000;
    const uint64_t u64 = 10000000000000000000ull;
    const float f = 2.5f;
    const double d = -1.25;
    // 10.0 as an 80-bit value: significand 0xA000000000000000, exponent 16383 + 3.
    const uint8_t extended[10] = {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x02, 0x40};
    const struct {
        uint8_t type;
        uint16_t offset;
        double value;
    } cases[] = {
        {1, low_bytes(&i8, 1), -3},
        {129, low_bytes(&u8, 1), 200},
        {2, low_bytes(&i16, 2), -300},
        {130, low_bytes(&u16, 2), 60000},
        {20, low_bytes(&i32, 4), -70000},
        {148, low_bytes(&u32, 4), 3000000000.0},
        {5, low_bytes(&i64, 8), -5000000000.0},
        {133, low_bytes(&u64, 8), 1e19},
        {4, low_bytes(&f, 4), 2.5},
        {8, low_bytes(&d, 8), -1.25},
        {6, low_bytes(extended, 10), 10},
    };
    for (const auto& c : cases) {
        // The sign before "=" makes the number incomplete; after it, the
        // referenced value comes back as it is, and the reader stops.
        const std::string text = "=" + reference(c.type, c.offset) + "7";
        draw_text t{reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<int32_t>(text.size()), 0};
        const draw_value v = draw_number(t);
        EXPECT_EQ(v.value, c.value) << int{c.type};
        EXPECT_TRUE(v.digits) << int{c.type};
        EXPECT_FALSE(v.incomplete) << int{c.type};
        EXPECT_EQ(t.position, 4) << int{c.type};
    }
}

TEST_F(DrawTest, UnreadableOrNonFiniteReferencesMakeTheNumberIncomplete) {
    const double nan = std::nan(""), inf = INFINITY;
    const float single_inf = INFINITY;
    const struct {
        std::string reference;
        const char* why;
    } cases[] = {
        {reference(99, 0x200), "unknown type code"},
        {reference(3, 0x200), "a string is no number"},
        {reference(8, 0xFFF9), "a double there reaches past the segment"},
        {reference(6, 0xFFF7), "an extended value there reaches past the segment"},
        {reference(8, low_bytes(&nan, 8)), "NaN"},
        {reference(8, low_bytes(&inf, 8)), "infinity"},
        {reference(4, low_bytes(&single_inf, 4)), "single infinity"},
        {reference(1, 0).substr(0, 2), "fewer than three bytes"},
    };
    for (const auto& c : cases) {
        const std::string text = "=" + c.reference;
        draw_text t{reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<int32_t>(text.size()), 0};
        const draw_value v = draw_number(t);
        EXPECT_TRUE(v.incomplete) << c.why;
        EXPECT_EQ(v.value, 0) << c.why;
    }
    // The last readable double of the segment is read.
    const double seven = 7;
    std::memcpy(default_data_segment() + 0xFFF8, &seven, 8);
    double value = 0;
    EXPECT_TRUE(
        referenced_number(reinterpret_cast<const uint8_t*>(reference(8, 0xFFF8).data()), value));
    EXPECT_EQ(value, 7);
    std::memset(default_data_segment() + 0xFFF8, 0, 8);
}

TEST_F(DrawTest, EightDirectionsMoveFromTheCursor) {
    // Mode 12: 640 x 480, the cursor starts at (320, 240).
    check_cases({
        {12, "C1R10D10L10U10",
         joined({run(320, 240, 330, 240), run(330, 240, 330, 250), run(330, 250, 320, 250),
                 run(320, 250, 320, 240)}),
         320, 240},
        {12, "C1U5", run(320, 240, 320, 235), 320, 235},
        {12, "C1D5", run(320, 240, 320, 245), 320, 245},
        {12, "C1L3", run(320, 240, 317, 240), 317, 240},
        {12, "c1r3", run(320, 240, 323, 240), 323, 240},
        {12, "C1E3", run(320, 240, 323, 237), 323, 237},
        {12, "C1F2", run(320, 240, 322, 242), 322, 242},
        {12, "C1G2", run(320, 240, 318, 242), 318, 242},
        {12, "C1H2", run(320, 240, 318, 238), 318, 238},
        {12, "C1U", run(320, 240, 320, 239), 320, 239},
        {12, "C1U1 0", run(320, 240, 320, 230), 320, 230},
        {12, "C1 ; U\t2", run(320, 240, 320, 238), 320, 238},
        {12, "C1U-3", run(320, 240, 320, 243), 320, 243},
        // 237.5 is drawn to the even 238; the pen keeps 237.5.
        {12, "C1U2.5", run(320, 240, 320, 238), 320, 237.5},
        // S1 is a quarter step: 320.75 draws to 321.
        {12, "C1S1R3", run(320, 240, 321, 240), 320.75, 240},
        {12, "C1S2R10", run(320, 240, 325, 240), 325, 240},
        {12, "C1S8R10", run(320, 240, 340, 240), 340, 240},
    });
}

TEST_F(DrawTest, RotationAndAspectShapeTheSteps) {
    check_cases({
        {12, "C1A1U10", run(320, 240, 310, 240), 310, 240},
        {12, "C1A2R5", run(320, 240, 315, 240), 315, 240},
        {12, "C1A3U4", run(320, 240, 324, 240), 324, 240},
        {12, "C1TA90U10", run(320, 240, 310, 240), 310, 240},
        {12, "C1T A-90U10", run(320, 240, 330, 240), 330, 240},
        // (0, -1) turned 45 degrees: (-0.7071, -0.7071); the end (312.93, 232.93) draws to (313,
        // 233).
        {12, "C1TA45U10", run(320, 240, 313, 233), 320 - 7.0710678, 240 - 7.0710678},
        {12, "C1A1S8U5", run(320, 240, 310, 240), 310, 240},
        // Mode 1 (320 x 200, cursor (160, 100)), aspect 5/6: sideways steps grow by 6/5.
        {1, "C1A1U10", run(160, 100, 148, 100), 148, 100},
        {1, "C1R10", run(160, 100, 170, 100), 170, 100},
        {1, "C1U10", run(160, 100, 160, 90), 160, 90},
        {1, "C1E6", run(160, 100, 166, 94), 166, 94},
        // Mode 2 (640 x 200), aspect 5/12: A1 turns 10 up into 24 left.
        {2, "C1A1U10", run(320, 100, 296, 100), 296, 100},
    });
}

TEST_F(DrawTest, BlankAndNoMovePrefixes) {
    check_cases({
        {12, "C1NU10R5", joined({run(320, 240, 320, 230), run(320, 240, 325, 240)}), 325, 240},
        {12, "C1BR5U3", run(325, 240, 325, 237), 325, 237},
        {12, "C1BNR5U1", run(320, 240, 320, 239), 320, 239},
        // The prefixes hold for the next move only.
        {12, "C1BR2R2", run(322, 240, 324, 240), 324, 240},
        {12, "C1NR2R3", run(320, 240, 323, 240), 323, 240},
        {12, "C1BM100,100", {}, 100, 100},
        {12, "C1NM330,240", run(320, 240, 330, 240), 320, 240},
    });
}

TEST_F(DrawTest, MovesToAbsoluteAndRelativePoints) {
    // M+10,-5: x-major, step -0.5: y 240, 240, 239, 239, ... (halves away from zero).
    const std::set<pixel> slope = {{320, 240}, {321, 240}, {322, 239}, {323, 239},
                                   {324, 238}, {325, 238}, {326, 237}, {327, 237},
                                   {328, 236}, {329, 236}, {330, 235}};
    check_cases({
        {12, "C1M+10,-5", slope, 330, 235},
        {12, "C1M330,240", run(320, 240, 330, 240), 330, 240},
        {12, "C1M 330 , 250", run(320, 240, 330, 250), 330, 250},
        {12, "C1BM10,-5", {}, 10, -5},
        // Turned a quarter, 3 down becomes 3 right.
        {12, "C1A1M+0,3", run(320, 240, 323, 240), 323, 240},
        {12, "C1S8M+2,0", run(320, 240, 324, 240), 324, 240},
    });
}

TEST_F(DrawTest, AbsoluteMovesIgnoreTheViewOriginWhileTheCursorStaysViewRelative) {
    screen(12);
    graphics_view(100, 100, 500, 450, 0, 0, 1);
    // The cursor (320, 240) is the absolute pixel (420, 340).
    draw("C1M+2,+3");
    // Steep line: x grows by 2/3 a row, 420, 420.67 → 421, 421.33 → 421, 422.
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{420, 340}, {421, 341}, {421, 342}, {422, 343}}));
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_x, 322, 1e-4);
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_y, 243, 1e-4);
    draw("BM150,120C2R5");
    EXPECT_EQ(pending_error, 0);
    EXPECT_EQ(byte_at(150, 120), 2);
    EXPECT_EQ(byte_at(155, 120), 2);
    EXPECT_EQ(byte_at(156, 120), 0);
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_x, 55, 1e-4);
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_y, 20, 1e-4);
    // Lines are clipped to the view.
    draw("BM90,200C3R20");
    EXPECT_EQ(byte_at(99, 200), 0);
    EXPECT_EQ(byte_at(100, 200), 3);
    EXPECT_EQ(byte_at(110, 200), 3);
}

TEST_F(DrawTest, WindowCoordinatesGoInAndOutThroughTheWindowMapping) {
    screen(12);
    graphics_view(0, 0, 400, 400, 0, 0, 1);
    // World (0, 0)-(200, 200), SCREEN form: two pixels per unit; the cursor
    // (320, 240) becomes (160, 120).
    graphics_window(0, 0, 200, 200, 3);
    draw("C1R4");
    EXPECT_EQ(lit_pixels(), run(320, 240, 324, 240));
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_x, 162, 1e-4);
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_y, 120, 1e-4);
}

TEST_F(DrawTest, ColourCommandSetsTheColourForThisAndLaterStatements) {
    image_record& image = screen(12);
    draw("C2R1");
    EXPECT_EQ(image.draw_colour, 2);
    draw("R1");
    EXPECT_EQ(byte_at(321, 240), 2);
    EXPECT_EQ(byte_at(322, 240), 2);
    draw("C2.5");
    EXPECT_EQ(pending_error, 5);
    pending_error = 0;
    EXPECT_EQ(image.draw_colour, 2);
}

TEST_F(DrawTest, PaintFillsAShapeFromThePen) {
    screen(12);
    draw("C4BM100,100R10D10L10U10BM105,105P2,4");
    EXPECT_EQ(pending_error, 0);
    page expected(640, 480);
    expected.fill(101, 101, 109, 109, 2);
    for (const auto& [x, y] : joined({run(100, 100, 110, 100), run(110, 100, 110, 110),
                                      run(110, 110, 100, 110), run(100, 110, 100, 100)}))
        expected.set(x, y, 4);
    expect_page(expected);
    // The pen stays where P found it; the colour is the paint colour from there on.
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_x, 105, 1e-4);
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_y, 105, 1e-4);
    draw("BM120,120R2");
    EXPECT_EQ(byte_at(121, 120), 2);
}

TEST_F(DrawTest, SubstringsRunAndResumeTheStringThatCalledThem) {
    screen(12);
    const uint16_t a = low_string("R2");
    const uint16_t b = low_string(x_of(a) + "D2");
    draw("C1" + x_of(b) + "L2");
    EXPECT_EQ(pending_error, 0);
    EXPECT_EQ(lit_pixels(),
              joined({run(320, 240, 322, 240), run(322, 240, 322, 242), run(322, 242, 320, 242)}));
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_x, 320, 1e-4);
    EXPECT_NEAR(image_table.destination_image->gfx.gfx_y, 242, 1e-4);

    // A reference as the number of a command.
    const int16_t three = 3;
    draw("BM0,0C1D=" + reference(2, low_bytes(&three, 2)));
    EXPECT_EQ(pending_error, 0);
    EXPECT_EQ(byte_at(0, 3), 1);
    EXPECT_EQ(byte_at(0, 4), 0);
}

TEST_F(DrawTest, FarTargetsKeepTheDirectionOfTheMove) {
    // Numbers of 1e300 come through double references; each line is worked by
    // hand to where it crosses the edge of the 640 x 480 page. The pen starts
    // at (320, 240).
    auto far = [](double v) { return "=" + reference(8, low_bytes(&v, 8)); };
    const struct {
        std::string commands;
        pixel from, to;
    } cases[] = {
        // Towards (3e300, 1e300) from (0, 0): y = x / 3 leaves at (639, 213).
        {"BM0,0M" + far(3e300) + "," + far(1e300), {0, 0}, {639, 213}},
        // From a pen at (-3e300, -1e300) to (639, 200): the line comes in
        // through the top edge at x = 639 - 3 * 200 = 39.
        {"BM" + far(-3e300) + "," + far(-1e300) + "M639,200", {39, 0}, {639, 200}},
        // Up turned 30 degrees to the left: x falls by tan 30 degrees a row,
        // 240 rows up to the top edge: 320 - 138.56 = 181.44, drawn to 181.
        {"TA30U" + far(1e300), {320, 240}, {181, 0}},
        // Up-right (aspect 1 in mode 12): the diagonal to the top edge.
        {"E" + far(1e300), {320, 240}, {560, 0}},
        {"M" + far(1e300) + ",240", {320, 240}, {639, 240}},
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        draw("C1" + c.commands);
        EXPECT_EQ(pending_error, 0);
        pending_error = 0;
        const std::vector<pixel> line =
            reference_line(c.from.first, c.from.second, c.to.first, c.to.second);
        EXPECT_EQ(lit_pixels(), std::set<pixel>(line.begin(), line.end()))
            << c.from.first << "," << c.from.second << " to " << c.to.first << "," << c.to.second;
    }
}

TEST_F(DrawTest, RecursiveSubstringsEndWithOverflow) {
    screen(12);
    // Each level moves one pixel right, then calls itself at its end: the
    // 8193rd call overflows, the lines drawn until then stay.
    rt_string* self = string_new_low(6, 0);
    const std::string body = "R1" + x_of(self->low_descriptor_offset);
    std::memcpy(self->characters, body.data(), body.size());
    draw("C1" + x_of(self->low_descriptor_offset));
    EXPECT_EQ(pending_error, 6);
    pending_error = 0;
    EXPECT_EQ(lit_pixels(), run(320, 240, 639, 240));
    EXPECT_EQ(image_table.destination_image->gfx.gfx_x, 320);

    // A string that only calls itself.
    rt_string* loop = string_new_low(4, 0);
    const std::string call = x_of(loop->low_descriptor_offset);
    std::memcpy(loop->characters, call.data(), 4);
    draw(call);
    EXPECT_EQ(pending_error, 6);
    pending_error = 0;

    // Strings that call the next one twice, 40 deep: 2^40 calls in all, far
    // beyond what one statement may run.
    uint16_t next = low_string("R0");
    for (int i = 0; i < 40; ++i) next = low_string(x_of(next) + x_of(next));
    draw(x_of(next));
    EXPECT_EQ(pending_error, 6);
}

TEST_F(DrawTest, ErrorsStopTheStatementKeepTheLinesAndLeaveTheCursor) {
    const double nan = std::nan("");
    const uint16_t nan_at = low_bytes(&nan, 8);
    const struct {
        std::string commands;
        int32_t error;
    } cases[] = {
        {"Z", 5},
        {"U-", 5},
        {"U+", 5},
        {"U5.", 5},
        {"M", 5},
        {"M ", 5},
        {"M10", 5},
        {"M10 20", 5},
        {"M10,", 5},
        {"M-,5", 5},
        {"C", 5},
        {"C2.5", 5},
        {"C-", 5},
        {"C4294967296", 6},
        {"S-4", 5},
        {"S", 5},
        {"A4", 5},
        {"A1.5", 5},
        {"A", 5},
        {"T", 5},
        {"TX", 5},
        {"TA", 5},
        {"P1", 5},
        {"P1,", 5},
        {"P1.5,2", 5},
        {"X", 5},
        {std::string("X\x03\x00", 3), 5},
        {"X" + reference(2, 0x100), 5},
        {"X" + reference(3, 0xFFFE), 5},
        {"U=" + reference(99, 0), 5},
        {"U=" + reference(8, nan_at), 5},
        {"TA=" + reference(8, nan_at), 5},
        {"S=" + reference(8, 0xFFFC), 5},
    };
    for (const auto& c : cases) {
        init_images();
        image_record& image = screen(12);
        draw("C1R5" + c.commands);
        EXPECT_EQ(pending_error, c.error) << c.commands;
        pending_error = 0;
        EXPECT_EQ(lit_pixels(), run(320, 240, 325, 240)) << c.commands;
        EXPECT_EQ(image.gfx.gfx_x, 320) << c.commands;
        EXPECT_EQ(image.gfx.gfx_y, 240) << c.commands;
    }
    // An X reference whose characters would reach past the segment.
    const uint8_t descriptor[4] = {0x10, 0x00, 0xF8, 0xFF};  // 16 bytes at 0xFFF8
    init_images();
    screen(12);
    draw("C1R5X" + reference(3, low_bytes(descriptor, 4)));
    EXPECT_EQ(pending_error, 5);
    pending_error = 0;
    // A text screen takes no DRAW.
    init_images();
    screen(0);
    draw("R5");
    EXPECT_EQ(pending_error, 5);
}

TEST_F(DrawTest, HugeNumbersAndFarMovesAreClippedAtOnce) {
    screen(12);
    // A scale of 10^300 quarter steps sends the pen far off the page: the
    // line is clipped to the page.
    draw("C1S" + std::string(300, '9') + "R1");
    EXPECT_EQ(pending_error, 0);
    EXPECT_EQ(lit_pixels(), run(320, 240, 639, 240));
    init_images();
    screen(12);
    draw("C1BM-" + std::string(300, '9') + ",0M" + std::string(300, '9') + ",240");
    EXPECT_EQ(pending_error, 0);
    EXPECT_EQ(lit_pixels(), run(0, 240, 639, 240));
}

TEST_F(DrawTest, RotationAndScaleLastUntilViewClsOrScreen) {
    const struct {
        const char* name;
        void (*reset)();
    } resets[] = {
        {"VIEW", [] { graphics_view(0, 0, 0, 0, 0, 0, 0); }},
        {"CLS", [] { clear_screen(0, 0, 0); }},
        {"SCREEN", [] { screen_mode(1, 0, 0, 0, 0, 1); }},
    };
    for (const auto& r : resets) {
        init_images();
        image_record& image = screen(12);
        draw("S8A1");
        EXPECT_EQ(image.gfx.draw_scale, 2.0);
        EXPECT_EQ(image.gfx.draw_angle, 90.0);
        draw("C1U5");  // 10 to the left
        EXPECT_EQ(lit_pixels(), run(320, 240, 310, 240)) << r.name;
        r.reset();
        EXPECT_EQ(image_table.destination_image->gfx.draw_scale, 1.0) << r.name;
        EXPECT_EQ(image_table.destination_image->gfx.draw_angle, 0.0) << r.name;
    }
}

}  // namespace

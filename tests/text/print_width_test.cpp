// The print-width function on text and graphics images and with handles.
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

using PrintWidthTest = TextFixture;

TEST_F(PrintWidthTest, WidthByImageKind) {
    EXPECT_EQ(print_width(temp_of("hello"), 0, 0), 5);  // text screen: characters
    screen(12);
    EXPECT_EQ(print_width(temp_of("hello"), 0, 0), 40);
    EXPECT_EQ(print_width(temp_of(""), 0, 0), 0);
    const int32_t slot = create_image(100, 100, 13);
    ASSERT_NE(slot, 0);
    image_record& r = *image_at(slot);
    apply_font(14, &r);
    EXPECT_EQ(print_width(temp_of("abc"), -slot, 1), 24);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(PrintWidthTest, InvalidHandleRaisesInvalidHandle) {
    rt_string* text = variable_of("abc");
    EXPECT_EQ(print_width(text, -4000, 1), 0);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
    EXPECT_EQ(text_of(text), "abc");  // a variable is not freed
    string_free(text);
}

}  // namespace

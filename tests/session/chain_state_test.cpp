// The screen CHAIN hands over: written from the pages, read back into a fresh
// runtime with pixels, cells, cursor and palette intact; damaged files are
// refused with a reason and never read past their end.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "runtime/api/images.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/frame/process_context.h"
#include "runtime/session/chain.h"
#include "runtime/session/chain_state.h"
#include "text/text_fixture.h"

namespace {

class ChainStateTest : public TextFixture {
  protected:
    // The runtime's screen as a fresh program starts, with the state applied.
    static bool reload(const std::vector<uint8_t>& bytes, std::string& why) {
        reset();
        screen(0);
        chain_state state;
        return parse_chain_state(bytes.data(), bytes.size(), state, why) &&
               apply_chain_state(state, why);
    }
};

TEST_F(ChainStateTest, GraphicsPagesCarryPixelsPaletteAndCursor) {
    image_record& page = screen(12);
    byte_at(page, 0, 0) = 4;
    byte_at(page, 639, 479) = 9;
    byte_at(page, 320, 240) = 15;
    page.gfx.gfx_x = 12.5f;
    page.cursor_row = 7;
    page.cursor_col = 3;
    set_palette_colour(5, 0x123456, 0, 0);
    const std::vector<uint8_t> bytes = save_chain_state("/some/dir");

    std::string why;
    ASSERT_TRUE(reload(bytes, why)) << why;
    const image_record& back = *image_table.destination_image;
    EXPECT_EQ(back.mode, 12);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(byte_at(*image_table.destination_image, 0, 0), 4);
    EXPECT_EQ(byte_at(*image_table.destination_image, 639, 479), 9);
    EXPECT_EQ(byte_at(*image_table.destination_image, 320, 240), 15);
    EXPECT_EQ(back.gfx.gfx_x, 12.5f);
    EXPECT_EQ(back.cursor_row, 7);
    EXPECT_EQ(back.cursor_col, 3);
    EXPECT_EQ(palette_colour(5, 0, 0) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(take_error(), 0u);
}

// A cursor run to infinity or NaN is program state like any other: the next
// program gets it, not a fresh screen.
TEST_F(ChainStateTest, ANonFiniteCursorIsCarriedOver) {
    image_record& page = screen(12);
    page.gfx.gfx_x = std::numeric_limits<float>::infinity();
    page.gfx.gfx_y = std::numeric_limits<float>::quiet_NaN();
    byte_at(page, 1, 1) = 7;
    const std::vector<uint8_t> bytes = save_chain_state("/some/dir");

    std::string why;
    ASSERT_TRUE(reload(bytes, why)) << why;
    EXPECT_EQ(image_table.destination_image->mode, 12);
    EXPECT_EQ(byte_at(*image_table.destination_image, 1, 1), 7);
    EXPECT_TRUE(std::isinf(image_table.destination_image->gfx.gfx_x));
    EXPECT_TRUE(std::isnan(image_table.destination_image->gfx.gfx_y));
}

TEST_F(ChainStateTest, TextPagesCarryCellsAndTheActivePage) {
    screen(0);
    print("page zero");
    screen_mode(0, 0, 1, 0, 0, screen_active_page_given | screen_visual_page_given);
    print("page one");
    const std::vector<uint8_t> bytes = save_chain_state("");

    std::string why;
    ASSERT_TRUE(reload(bytes, why)) << why;
    EXPECT_EQ(row_text(1, 1, 8), "page one");
    EXPECT_EQ(image_table.destination_slot, image_table.page_table.at(1));
    EXPECT_EQ(image_table.display_slot, image_table.page_table.at(0));
    const image_record& zero = *image_at(image_table.page_table[0]);
    EXPECT_EQ(zero.pixels[0], 'p');
    EXPECT_EQ(zero.pixels[2 * 5], 'z');
}

TEST_F(ChainStateTest, DamagedFilesAreRefusedWithoutReadingPastThem) {
    image_record& page = screen(13);
    byte_at(page, 1, 1) = 3;
    const std::vector<uint8_t> good = save_chain_state("/tmp");
    std::string why;
    chain_state state;
    ASSERT_TRUE(parse_chain_state(good.data(), good.size(), state, why)) << why;

    // Cut at every length: never accepted short of the whole file. Each cut
    // is a copy of its own, so that reading past it is caught by the
    // sanitizers.
    for (size_t cut = 0; cut < good.size(); cut += (cut < 200 ? 1 : 997)) {
        const std::vector<uint8_t> part(good.begin(),
                                        good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(parse_chain_state(part.data(), part.size(), state, why)) << cut;
    }

    // Lengths and counts set huge or negative.
    const auto with_word = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bad = good;
        for (int i = 0; i < 4; ++i)
            bad[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return bad;
    };
    const size_t directory_length_at = 4;
    const size_t first_page_count_at = 8 + 4 + 8 + 8 + 4 + 4;  // directory, mode, font, tag, number
    for (const std::vector<uint8_t>& bad :
         {with_word(directory_length_at, 0x7FFFFFFF), with_word(directory_length_at, 0xFFFFFFFF),
          with_word(first_page_count_at, 0xFFFFFFFF),
          with_word(first_page_count_at + 4, 0x7FFFFFFF), with_word(first_page_count_at, 63999)}) {
        EXPECT_FALSE(parse_chain_state(bad.data(), bad.size(), state, why));
        EXPECT_FALSE(why.empty());
    }

    // A page whose record does not fit the screen it lands on is refused when
    // applied; the caller then starts afresh.
    ASSERT_TRUE(parse_chain_state(good.data(), good.size(), state, why));
    state.pages.back().fields.cursor_row = 30000;
    reset();
    screen(0);
    EXPECT_FALSE(apply_chain_state(state, why));
    EXPECT_EQ(why, "a page's text or graphics state lies outside the page");
}

// A file asks for a screen before any page comes: its size is bounded as a
// page's is, so that a few bytes cannot make a screen of gigabytes.
TEST_F(ChainStateTest, TheScreenAFileAsksForIsBounded) {
    const auto file = [](std::vector<int32_t> screen_words) {
        std::vector<int32_t> words{chain_format, 0};
        words.insert(words.end(), screen_words.begin(), screen_words.end());
        words.push_back(chain_state_end);
        words.push_back(0);
        std::vector<uint8_t> bytes;
        for (const int32_t w : words)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(uint32_t(w) >> (8 * i)));
        return bytes;
    };
    const struct {
        std::vector<int32_t> words;
        bool accepted;
    } cases[] = {
        // Text screens: eight pages of two bytes a cell, 64 MiB together at most.
        {{chain_screen_mode, 0, chain_text_size, 80, 25}, true},
        {{chain_screen_mode, 0, chain_text_size, 2048, 2048}, true},
        {{chain_screen_mode, 0, chain_text_size, 2049, 2048}, false},
        {{chain_screen_mode, 0, chain_text_size, 65535, 65535}, false},
        {{chain_screen_mode, 0, chain_text_size, 0, 25}, false},
        {{chain_screen_mode, 0, chain_text_size, -1, -1}, false},
        // Program-made screen images: one page of 64 MiB at most.
        {{chain_screen_image, 32, 4096, 4096}, true},
        {{chain_screen_image, 32, 4097, 4096}, false},
        {{chain_screen_image, 32, 65535, 65535}, false},
        {{chain_screen_image, 256, 8192, 8192}, true},
        {{chain_screen_image, 256, 8193, 8192}, false},
        {{chain_screen_image, 32, 0, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words[0] << " " << c.words[c.words.size() - 2] << " x "
                                        << c.words.back());
        const std::vector<uint8_t> bytes = file(c.words);
        chain_state state;
        std::string why;
        EXPECT_EQ(parse_chain_state(bytes.data(), bytes.size(), state, why), c.accepted) << why;
    }
}

// chain_restore in a scratch directory of its own (the current one while
// the test runs), with the state of a mode 13 screen whose pixel (2, 2) is 7.
class ChainRestore : public ChainStateTest {
  protected:
    void SetUp() override {
        ChainStateTest::SetUp();
        char pattern[] = "/tmp/chain_test_XXXXXX";
        directory_ = mkdtemp(pattern);
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
        image_record& page = screen(13);
        byte_at(page, 2, 2) = 7;
        bytes_ = save_chain_state(directory_);
        reset();
        screen(0);
    }
    void TearDown() override {
        std::filesystem::current_path(before_);
        std::filesystem::remove_all(directory_);
        ChainStateTest::TearDown();
    }
    void write_state(const std::string& path) const {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes_.data()),
                   static_cast<std::streamsize>(bytes_.size()));
    }
    // A fresh start whose command string carries the marker (after `before`).
    static void restore(const std::string& before = "") {
        reset();
        screen(0);
        process_context.command_line = variable_of(before + "(unique-tag:=/@*$+-)chain123.tmp");
        chain_restore();
    }
    static bool screen_taken_over() {
        return image_table.destination_image->mode == 13 &&
               byte_at(*image_table.destination_image, 2, 2) == 7;
    }

    std::string directory_, before_;
    std::vector<uint8_t> bytes_;
};

TEST_F(ChainRestore, TakesTheMarkerOffAndDeletesTheFile) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"", ""}, {"one two ", "one two"}};
    for (const auto& c : cases) {
        write_state(directory_ + "/chain123.tmp");
        restore(c.before);
        EXPECT_EQ(text_of(process_context.command_line), c.after);
        EXPECT_FALSE(std::filesystem::exists(directory_ + "/chain123.tmp"));
        EXPECT_TRUE(screen_taken_over());
    }
    // Without the marker nothing happens.
    reset();
    screen(0);
    process_context.command_line = variable_of("plain arguments.tmp");
    chain_restore();
    EXPECT_EQ(text_of(process_context.command_line), "plain arguments.tmp");
    EXPECT_EQ(image_table.destination_image->mode, 0);
}

// The state file lies where others may write. A symbolic link in its place
// is not followed, and a file of another user is not taken: neither is read
// nor deleted, and the program starts with a fresh screen.
TEST_F(ChainRestore, TakesOnlyTheUsersOwnFile) {
    const std::string elsewhere = directory_ + "/elsewhere.state";
    const std::string state = directory_ + "/chain123.tmp";
    write_state(elsewhere);
    std::filesystem::create_symlink(elsewhere, state);
    restore();
    EXPECT_EQ(text_of(process_context.command_line), "");
    EXPECT_FALSE(screen_taken_over());
    EXPECT_TRUE(std::filesystem::is_symlink(state));
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
    std::filesystem::remove(state);

    if (geteuid() == 0) {  // only the superuser can give a file away
        write_state(state);
        ASSERT_EQ(chown(state.c_str(), 65534, 65534), 0);
        restore();
        EXPECT_FALSE(screen_taken_over());
        EXPECT_TRUE(std::filesystem::exists(state));
    }
}

}  // namespace

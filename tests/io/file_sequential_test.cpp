// Sequential files: the bytes PRINT # and WRITE # put into a file, and what
// INPUT #, LINE INPUT #, INPUT$ and EOF read back from given bytes.
#include <vector>

#include "io/file_fixture.h"
#include "runtime/api/files.h"
#include "runtime/api/input.h"
#include "runtime/api/numbers.h"
#include "runtime/api/program.h"
#include "runtime/api/text.h"
#include "runtime/frame/checkpoint.h"

namespace {

// Adds nothing to FileFixture.
class FileSequentialTest : public FileFixture {};

// One file_print call: its text and its flags.
struct print_item {
    const char* text;
    int32_t flags;
};
// A case label for SCOPED_TRACE, the calls in order, and the exact bytes the file must hold.
struct print_case {
    const char* what;
    std::vector<print_item> items;
    const char* bytes;
};

// Short names for the print flags; they can be combined with |, as in space | comma.
constexpr int32_t space = file_print_space, comma = file_print_comma, line = file_print_new_line;

// Zones start every 14 columns, and a comma always moves to a later zone. After 13 characters one
// space reaches column 15, but after 14 characters the column is already 15, so the next zone at
// 29 is used. A CR resets the column count; an LF does not.
TEST_F(FileSequentialTest, PrintPutsTextZonesAndLineEndsIntoTheFile) {
    const print_case cases[] = {
        {"zone after 2 characters", {{"AB", comma}, {"C", line}}, "AB            C\r\n"},
        {"zone after 14 characters",
         {{"ABCDEFGHIJKLMN", comma}, {"x", line}},
         "ABCDEFGHIJKLMN              x\r\n"},
        {"zone after 13 characters: one space reaches column 15",
         {{"ABCDEFGHIJKLM", comma}, {"x", 0}},
         "ABCDEFGHIJKLM x"},
        {"trailing space then comma", {{"1", space | comma}, {"2", line}}, "1             2\r\n"},
        {"semicolon keeps the column", {{"A", 0}, {"B", 0}, {"", line}}, "AB\r\n"},
        {"WRITE # items", {{"\"hi\",", 0}, {"5", line}}, "\"hi\",5\r\n"},
        {"empty PRINT #", {{"", line}, {"", line}}, "\r\n\r\n"},
        {"a CR inside the text starts the column again",
         {{"ABCDEF\rX", comma}, {"y", 0}},
         "ABCDEF\rX             y"},
        {"an LF inside the text keeps counting",
         {{"ABC\nX", comma}, {"y", 0}},
         "ABC\nX          y"},
    };
    // Each case reopens out.txt FOR OUTPUT, which truncates it, so no case sees the bytes of
    // another.
    for (const print_case& c : cases) {
        SCOPED_TRACE(c.what);
        open("out.txt", output, 1);
        for (const print_item& item : c.items) file_print(1, temp_of(item.text), item.flags);
        file_close(1);
        EXPECT_EQ(file_bytes("out.txt"), c.bytes);
        EXPECT_EQ(take_error(), 0u);
    }
}

TEST_F(FileSequentialTest, ALongItemFollowsWhatIsGatheredAndKeepsItsZone) {
    // Long texts go to the file as they stand: the short item gathered
    // before must still come first, and the zone count must go on.
    open("long.txt", output, 1);
    // "ab" is short and stays gathered when the long text arrives.
    file_print(1, temp_of("ab"), 0);
    file_print(1, temp_of(std::string(40000, 'A')), comma);
    file_print(1, temp_of("x"), line);
    file_close(1);
    // Column 40003 after the text; the comma's space and nine more reach 40013.
    EXPECT_EQ(file_bytes("long.txt"),
              "ab" + std::string(40000, 'A') + std::string(10, ' ') + "x\r\n");
    EXPECT_EQ(take_error(), 0u);
}

// TAB and SPC count from the column of file 3, not from the screen's column.
TEST_F(FileSequentialTest, TabAndSpcCountFromTheFilesOwnColumn) {
    open("tab.txt", output, 3);
    // These globals are set before tab_string and spc_string are called. The expected bytes show
    // that TAB(2) writes a two-byte CR LF.
    print_newline_length = 2;
    print_file_number = 3;
    file_print(3, temp_of("AB"), 0);
    file_print(3, tab_string(10), 0);  // from column 3 to column 10
    file_print(3, temp_of("X"), 0);
    file_print(3, tab_string(2), 0);  // behind the column: a new line, then column 2
    file_print(3, temp_of("Y"), 0);
    file_print(3, spc_string(3), 0);
    file_print(3, temp_of("Z"), line);
    file_close(3);
    // "AB" plus 7 spaces puts X at column 10. TAB(2) then lies behind the column, so it writes CR
    // LF and one space, and Y lands at column 2. SPC(3) adds three spaces before Z.
    EXPECT_EQ(file_bytes("tab.txt"), "AB       X\r\n Y   Z\r\n");
}

// APPEND keeps what the file holds; OUTPUT empties it first.
TEST_F(FileSequentialTest, AppendWritesAfterWhatIsThereAndOutputStartsAfresh) {
    put_file("a.txt", "first\r\n");
    open("a.txt", append, 1);
    file_print(1, temp_of("second"), line);
    file_close(1);
    EXPECT_EQ(file_bytes("a.txt"), "first\r\nsecond\r\n");
    open("a.txt", output, 1);
    file_print(1, temp_of("new"), 0);
    file_close(1);
    EXPECT_EQ(file_bytes("a.txt"), "new");
}

// The file bytes, the fields INPUT # must return in order, and the error of the read past them.
struct input_case {
    const char* bytes;
    std::vector<std::string> fields;
    uint32_t error_after;  // the error the next INPUT # raises (0: none expected)
};

TEST_F(FileSequentialTest, InputSplitsFieldsAtCommasAndLineBreaks) {
    // A quoted field keeps its commas, and text after the closing quote up to the separator is
    // dropped. Spaces and tabs around a field are trimmed. LF, CR, CR LF and LF CR each end one
    // field, while CR followed by CR LF leaves an empty field between. An unclosed quote runs to
    // the end of the file, and Ctrl+Z ends the file.
    const input_case cases[] = {
        {"\"a,b\" x, c\r\n", {"a,b", "c"}, 62},
        {"  one  ,two\t\r\nthree\n\rfour\rfive", {"one", "two", "three", "four", "five"}, 62},
        {"\"unclosed, quote", {"unclosed, quote"}, 62},
        {"x\r\r\ny", {"x", "", "y"}, 62},  // CR then CR LF: an empty field between
        {"a,,b", {"a", "", "b"}, 62},
        {"last\x1A"
         "hidden",
         {"last"},
         62},  // Ctrl+Z ends the file
        {"", {}, 62},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.bytes);
        put_file("in.txt", c.bytes);
        open("in.txt", input, 2);
        // Every listed field is read before any error appears.
        for (const std::string& field : c.fields) EXPECT_EQ(input_field(2), field);
        EXPECT_EQ(take_error(), 0u);
        // The read past the last field returns an empty string, and error 62 follows in every case
        // here.
        EXPECT_EQ(input_field(2), "");
        EXPECT_EQ(take_error(), c.error_after);
        file_close(2);
    }
}

// The calls hand over text already quoted, with a separating comma, as WRITE # would. INPUT
// removes the quotes, keeps the comma inside them, and trims the trailing spaces of the plain
// line.
TEST_F(FileSequentialTest, WhatPrintAndWriteWroteInputReadsBack) {
    open("round.txt", output, 1);
    file_print(1, temp_of("\"Smith, J\","), 0);
    file_print(1, temp_of("\"x\""), line);
    file_print(1, temp_of("plain text  "), line);
    file_close(1);
    open("round.txt", input, 1);
    EXPECT_EQ(input_field(1), "Smith, J");
    EXPECT_EQ(input_field(1), "x");
    EXPECT_EQ(input_field(1), "plain text");
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(take_error(), 0u);
}

// LINE INPUT keeps commas. CR LF and a lone LF both end a line, and an empty line gives "".
TEST_F(FileSequentialTest, LineInputReadsWholeLinesInInputAndBinaryModes) {
    put_file("lines.txt", "one, two\r\nthree\n\nlast");
    open("lines.txt", input, 1);
    EXPECT_EQ(line_input(1), "one, two");
    EXPECT_EQ(line_input(1), "three");
    EXPECT_EQ(line_input(1), "");
    // EOF is still 0 here because "last" remains, even without a line break.
    EXPECT_EQ(file_eof(1), 0);
    EXPECT_EQ(line_input(1), "last");
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(line_input(1), "");
    EXPECT_EQ(take_error(), 62u);

    open("lines.txt", binary, 2);
    EXPECT_EQ(line_input(2), "one, two");
    // "one, two\r\n" is 10 bytes, so the next one-based position is 11.
    EXPECT_EQ(file_seek_position(2), 11);
    EXPECT_EQ(line_input(2), "three");
    EXPECT_EQ(line_input(2), "");
    EXPECT_EQ(line_input(2), "last");  // no line break: the rest of the file
    EXPECT_EQ(file_eof(2), -1);
    EXPECT_EQ(take_error(), 0u);
    line_input(2);
    EXPECT_EQ(take_error(), 62u);
}

// The 10000-byte line must come back whole with its CR LF removed, and the line after it must
// still be read.
TEST_F(FileSequentialTest, LineInputInBinaryModeFindsLinesLongerThanOneRead) {
    const std::string long_line(10000, 'q');
    put_file("long.txt", long_line + "\r\nnext");
    open("long.txt", binary, 1);
    EXPECT_EQ(line_input(1), long_line);
    EXPECT_EQ(line_input(1), "next");
}

// A first byte of Ctrl+Z puts the file at its end at once, so the bytes after it are never read.
TEST_F(FileSequentialTest, FileStartingWithCtrlZIsAtItsEndAtOnce) {
    put_file("z.txt",
             "\x1A"
             "data");
    open("z.txt", input, 1);
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(line_input(1), "");
    EXPECT_EQ(take_error(), 62u);
    EXPECT_EQ(file_eof(1), -1);
}

// Reads of 2 and then 3 characters take all 5 bytes. EOF turns to -1 right after the last byte,
// without another read. A count of 0 returns "" with no error, while a count of 1 past the end
// raises error 62.
TEST_F(FileSequentialTest, InputCharsReadsCountsAndSeesTheEndRightAfterTheLast) {
    put_file("c.txt", "ABCDE");
    open("c.txt", input, 1);
    EXPECT_EQ(text_of(input_chars(2, 1, 1)), "AB");
    EXPECT_EQ(file_eof(1), 0);
    EXPECT_EQ(text_of(input_chars(3, 1, 1)), "CDE");
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(text_of(input_chars(0, 1, 1)), "");
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(text_of(input_chars(1, 1, 1)), "");
    EXPECT_EQ(take_error(), 62u);
    file_close(1);

    put_file("cz.txt",
             "AB\x1A"
             "CD");
    open("cz.txt", input, 1);
    EXPECT_EQ(text_of(input_chars(2, 1, 1)), "AB");
    EXPECT_EQ(file_eof(1), -1);  // the next byte is Ctrl+Z
    input_chars(1, 1, 1);
    EXPECT_EQ(take_error(), 62u);
    file_close(1);

    // BINARY: a short read is the rest of the file.
    open("c.txt", binary, 1);
    // SEEK is one-based: byte 4 is 'D', and the 10-character read returns the two bytes that
    // remain.
    file_seek(1, 4);
    EXPECT_EQ(text_of(input_chars(10, 1, 1)), "DE");
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(take_error(), 0u);
}

// With nothing read LOC is 1, and after 129 characters it is 2. LOF gives the full 300 bytes.
TEST_F(FileSequentialTest, LocOnSequentialFilesCountsBlocksOf128) {
    put_file("big.txt", std::string(300, 'x'));
    open("big.txt", input, 1);
    EXPECT_EQ(file_loc(1), 1);
    input_chars(129, 1, 1);
    EXPECT_EQ(file_loc(1), 2);
    EXPECT_EQ(file_lof(1), 300);
}

// "scrn:" in lower case still opens the screen. PRINT # 1 writes to rows 1 and 2, SEEK reports 0,
// and LOF, LOC and EOF each raise error 5.
TEST_F(FileSequentialTest, ScreenDeviceInAnyCasePrintsOnTheScreen) {
    file_open(temp_of("scrn:"), output, 0, 0, 1, -1);
    ASSERT_EQ(take_error(), 0u);
    file_print(1, temp_of("Hello"), line);
    file_print(1, temp_of("there"), 0);
    EXPECT_EQ(row_text(1, 1, 5), "Hello");
    EXPECT_EQ(row_text(2, 1, 5), "there");
    EXPECT_EQ(file_seek_position(1), 0);
    EXPECT_EQ(take_error(), 0u);
    const struct {
        const char* what;
        // Captureless lambdas convert to this plain function pointer, which is why they name
        // number 1 directly.
        int64_t (*call)();
    } refused[] = {
        {"LOF", [] { return file_lof(1); }},
        {"LOC", [] { return file_loc(1); }},
        {"EOF", [] { return int64_t{file_eof(1)}; }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        r.call();
        EXPECT_EQ(take_error(), 5u);
    }
}

}  // namespace

namespace {

// Adds nothing to FileFixture.
class FileOutputTest : public FileFixture {};

// The second argument of file_input_number is the width in bits, combined with input_type_float
// for floating types.
TEST_F(FileOutputTest, NumbersPrintedAndWrittenReadBackIntoEveryType) {
    open("n.txt", output, 1);
    file_print(1, format_i32(-32768), file_print_space);
    file_print(1, format_double(2.5), file_print_space | file_print_new_line);
    file_print(1, temp_of("&HFFFF,"), 0);  // WRITE # separates with commas
    file_print(1, temp_of("1.5D3,"), 0);
    file_print(1, temp_of("9223372036854775807"), file_print_new_line);
    file_close(1);
    open("n.txt", input, 1);
    int16_t i16 = 0;
    double d = 0;
    int16_t hex = 0;
    float single = 0;
    int64_t i64 = 0;
    file_input_number(1, &i16, 16);
    file_input_number(1, &d, input_type_float | 64);
    file_input_number(1, &hex, 16);
    file_input_number(1, &single, input_type_float | 32);
    file_input_number(1, &i64, 64);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(i16, -32768);
    EXPECT_EQ(d, 2.5);
    // &HFFFF is all 16 bits set, which as an int16_t is -1.
    EXPECT_EQ(hex, -1);
    // "1.5D3" is 1.5 * 10^3 = 1500.
    EXPECT_EQ(single, 1500.0F);
    EXPECT_EQ(i64, INT64_MAX);
    // All five numbers have been read, so one more read raises error 62.
    file_input_number(1, &i16, 16);
    EXPECT_EQ(take_error(), 62u);
}

// Output gathers in memory, but whatever looks at the file sees all of it.
TEST_F(FileOutputTest, GatheredOutputShowsWhereverTheFileIsLookedAt) {
    open("g.txt", output, 1);
    file_print(1, temp_of("abc"), file_print_new_line);
    // LOF counts the gathered 5 bytes of "abc\r\n" before any flush.
    EXPECT_EQ(file_lof(1), 5);  // the size counts it
    open("g.txt", input, 2);    // a second open reads it
    rt_string* read_back = variable_of("");
    file_line_input(2, read_back);
    EXPECT_EQ(text_of(read_back), "abc");

    file_print(1, temp_of("def"), 0);
    file_lock(1, 0, 0, 0);  // a lock leaves it on disk for other processes
    EXPECT_EQ(file_bytes("g.txt"), "abc\r\ndef");
    file_unlock(1, 0, 0, 0);

    // The checkpoint writes it out when the housekeeping loop asks.
    file_print(1, temp_of("ghi"), 0);
    // Gathered output sets a nonzero time that the checkpoint checks.
    EXPECT_NE(file_output_waiting_since.load(), 0);
    // Setting output_flush_due before checkpoint() makes it write the gathered bytes and clear
    // that time.
    checkpoint_control.output_flush_due = 1;
    checkpoint(0, 0, nullptr);
    EXPECT_EQ(file_bytes("g.txt"), "abc\r\ndefghi");
    EXPECT_EQ(file_output_waiting_since.load(), 0);
    EXPECT_EQ(take_error(), 0u);
}

// Opening /dev/full succeeds, but writes to it fail. The failure shows up at close, and the number
// is freed anyway.
TEST_F(FileOutputTest, OutputThatCannotBeWrittenOutIsAnErrorAtClose) {
    file_open(temp_of("/dev/full"), output, 0, 0, 1, -1);
    ASSERT_EQ(take_error(), 0u);
    file_print(1, temp_of("lost"), file_print_new_line);
    file_close(1);
    EXPECT_EQ(take_error(), 61u);  // Disk full
    EXPECT_EQ(file_index_of(1), -1);
}

// 1000 lines of 99 characters plus CR LF make 101 bytes each, 101000 in all. Before close at least
// 65536 of them are already on disk, so gathered output is written as it grows, with no explicit
// flush.
TEST_F(FileOutputTest, LargeOutputReachesTheFileWithoutAFlush) {
    open("big.txt", output, 1);
    const std::string long_line(99, 'x');
    for (int i = 0; i < 1000; ++i) file_print(1, temp_of(long_line), file_print_new_line);
    EXPECT_GE(std::filesystem::file_size(path("big.txt")), 65536u);
    file_close(1);
    EXPECT_EQ(std::filesystem::file_size(path("big.txt")), 101000u);
}

}  // namespace

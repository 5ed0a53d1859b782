// What a number reads from a file is what the file holds now, whatever
// this process wrote to it through another number since that number read
// ahead: truncation by OPEN FOR OUTPUT, gathered writes, and EOF agree.
#include <string>

#include "io/file_fixture.h"
#include "runtime/api/files.h"

namespace {

class FileReadAheadTest : public FileFixture {};

TEST_F(FileReadAheadTest, ATruncatedFileIsReadAsItIsNow) {
    put_file("data.txt", "one\r\ntwo\r\nthree\r\n");
    open("data.txt", input, 1);
    EXPECT_EQ(line_input(1), "one");
    // Rewritten through another number: shorter than what #1 has read.
    open("data.txt", output, 2);
    file_print(2, temp_of("NEW"), file_print_new_line);
    file_close(2);
    ASSERT_EQ(take_error(), 0u);
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(line_input(1), "");
    EXPECT_EQ(take_error(), 62u);
    file_close(1);
}

TEST_F(FileReadAheadTest, LinesWrittenThroughAnotherNumberAreReadAsWritten) {
    put_file("data.txt", "one\r\ntwo\r\nthree\r\n");
    open("data.txt", input, 1);
    open("data.txt", binary, 2);
    EXPECT_EQ(line_input(1), "one");
    // Still gathered when #1 reads the next line.
    file_put_string(2, 6, 1, temp_of("TWO"));
    EXPECT_EQ(line_input(1), "TWO");
    // A write that shortens the next line and splices in a break.
    file_put_string(2, 11, 1, temp_of("th\r\nXY"));
    EXPECT_EQ(line_input(1), "th");
    EXPECT_EQ(line_input(1), "XY");
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(take_error(), 0u);
    file_close(2);
    file_close(1);
}

TEST_F(FileReadAheadTest, TextReadWithWriteAccessMeetsTheSameBytes) {
    // ACCESS READ WRITE on an INPUT file reads through the read-ahead too;
    // what it reads is the same.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\r\n";
    put_file("big.txt", text);
    file_open(temp_of(path("big.txt")), input, 1 /* READ WRITE */, 0, 1, -1);
    ASSERT_EQ(take_error(), 0u);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(line_input(1), "line " + std::to_string(i));
    EXPECT_EQ(file_eof(1), -1);
    file_close(1);
}

}  // namespace

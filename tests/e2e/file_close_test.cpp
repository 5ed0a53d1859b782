// A program writing a file is closed mid-run: the orderly shutdown closes the
// file, and every line written before the close is in it, whole and in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

TEST(FileClose, CloseButtonMidRunKeepsEveryLineWritten) {
    char pattern[] = "/tmp/file_close_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string log = directory + "/log.txt";

    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/file_log", {log});
    auto window = x.find_window(program.pid(), "Written 500", 30s);
    ASSERT_TRUE(window) << "the program did not write its first lines";
    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status) << "still running after the close request";
    EXPECT_EQ(*status, 0);

    std::ifstream in(log, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = 0;
    int lines = 0;
    while (at < bytes.size()) {
        const std::string expected = "line " + std::to_string(lines + 1) + " of the log, whole\r\n";
        ASSERT_EQ(bytes.compare(at, expected.size(), expected), 0)
            << "line " << lines + 1 << " is not whole: " << bytes.substr(at, expected.size());
        at += expected.size();
        ++lines;
    }
    EXPECT_GE(lines, 500);
    unlink(log.c_str());
    rmdir(directory.c_str());
}

}  // namespace

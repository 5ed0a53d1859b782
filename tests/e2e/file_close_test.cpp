// A program that wrote a file and waits at an INPUT prompt: what it wrote
// shows in the file while it waits, and after the close button ended it the
// file holds every line, whole and in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

TEST(FileClose, LinesReachTheFileWhileTheProgramWaitsAndStayAfterTheClose) {
    char pattern[] = "/tmp/file_close_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string log = directory + "/log.txt";

    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/file_log", {log});
    auto window = x.find_window(program.pid(), "Written 500", 30s);
    ASSERT_TRUE(window) << "the program did not write its lines";

    // Written out while the program waits, without a close.
    const auto lines_in_file = [&] {
        std::ifstream in(log, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        size_t at = 0;
        int lines = 0;
        while (at < bytes.size()) {
            const std::string expected = "line " + std::to_string(lines + 1) + " of the log, whole\r\n";
            if (bytes.compare(at, expected.size(), expected) != 0) return -1;
            at += expected.size();
            ++lines;
        }
        return lines;
    };
    int seen = 0;
    for (int i = 0; i < 300 && (seen = lines_in_file()) != 500; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(seen, 500) << "the lines did not reach the file while the program waited";
    EXPECT_TRUE(program.running());

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status) << "still running after the close request";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(lines_in_file(), 500);
    unlink(log.c_str());
    rmdir(directory.c_str());
}

}  // namespace

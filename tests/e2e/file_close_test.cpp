// A program that wrote a file and waits at an INPUT prompt: what it wrote
// shows in the file while it waits, and after the close button ended it the
// file holds every line, whole and in order. A program writing to a pipe
// whose reader left sees an error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        size_t at = 0;
        int lines = 0;
        while (at < bytes.size()) {
            const std::string expected =
                "line " + std::to_string(lines + 1) + " of the log, whole\r\n";
            if (bytes.compare(at, expected.size(), expected) != 0) return -1;
            at += expected.size();
            ++lines;
        }
        return lines;
    };
    int seen = 0;
    for (int i = 0; i < 300 && (seen = lines_in_file()) != 500; ++i)
        std::this_thread::sleep_for(100ms);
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

// A pipe whose reader has gone is an error at the PRINT # that wrote to it
// (its dialog shows), not the end of the program by SIGPIPE.
TEST(FileClose, APipeWhoseReaderLeftIsAnErrorTheProgramSees) {
    char pattern[] = "/tmp/file_pipe_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string fifo = directory + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Not inherited by the program: it would read the FIFO itself.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/pipe_log", {fifo});
    ASSERT_TRUE(x.find_window(program.pid(), "Opened", 30s)) << "the program did not open the FIFO";
    std::string got;
    for (int i = 0; i < 300 && got.find("hello\r\n") == std::string::npos; ++i) {
        char piece[64];
        const ssize_t n = ::read(reader, piece, sizeof piece);
        if (n > 0)
            got.append(piece, static_cast<size_t>(n));
        else
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(got.substr(0, 7), "hello\r\n");
    ::close(reader);

    EXPECT_TRUE(x.find_window(program.pid(), "Unhandled Error #75", 30s))
        << "no error dialog; the program " << (program.running() ? "still runs" : "ended");
    EXPECT_TRUE(program.running());
    unlink(fifo.c_str());
    rmdir(directory.c_str());
}

}  // namespace

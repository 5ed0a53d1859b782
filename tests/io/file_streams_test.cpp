// Files without positions or size: FIFOs, pipes and terminals. Opening one
// never blocks, reading waits for data as long as it takes unless the
// program stops, and such a file ends only when nothing more can come.
// Text read for one string stops at the string limit.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "io/file_fixture.h"
#include "runtime/api/files.h"
#include "runtime/frame/lifecycle.h"

namespace {

using namespace std::chrono_literals;

class FileStreamsTest : public FileFixture {
  public:
    using FileFixture::input_field;
    using FileFixture::line_input;

    void TearDown() override {
        lifecycle.stopping.store(0);
        longest_input_text = INT32_MAX;
        FileFixture::TearDown();
    }
    std::string input_chars_of(int32_t count, int32_t n) {
        return text_of(input_chars(count, n, 1));
    }

    // Runs `work` on a thread and waits for it a bounded time; when it has
    // not finished, `release` is called to let it finish, and false is the
    // answer.
    static bool finishes(const std::function<void()>& work, const std::function<void()>& release) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done.store(true);
        });
        for (int i = 0; i < 2000 && !done.load(); ++i) std::this_thread::sleep_for(10ms);
        const bool finished = done.load();
        if (!finished) release();
        worker.join();
        return finished;
    }

    // The path of a pipe's read end that OPEN can open.
    static std::string path_of_descriptor(int descriptor) {
        return "/dev/fd/" + std::to_string(descriptor);
    }
};

TEST_F(FileStreamsTest, AFifoWithoutAWriterOpensAtOnceAndIsReadWhenOneWrites) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int writer = -1;
    EXPECT_TRUE(finishes([&] { file_open(temp_of(fifo), input, 0, 0, 1, -1); },
                         [&] { writer = ::open(fifo.c_str(), O_WRONLY); }));
    if (writer < 0) writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(take_error(), 0u);
    ASSERT_EQ(::write(writer, "hello\nwor", 9), 9);
    EXPECT_EQ(line_input(1), "hello");
    EXPECT_EQ(file_eof(1), 0);
    ASSERT_EQ(::write(writer, "ld", 2), 2);
    ::close(writer);
    EXPECT_EQ(line_input(1), "world");
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(take_error(), 0u);
    file_close(1);
}

TEST_F(FileStreamsTest, AFifoWithoutAReaderIsOpenedForOutputWhenOneComes) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = -1;
    std::thread late_reader([&] {
        std::this_thread::sleep_for(50ms);
        reader = ::open(fifo.c_str(), O_RDONLY);
    });
    EXPECT_TRUE(finishes([&] { file_open(temp_of(fifo), output, 0, 0, 1, -1); }, [] {}));
    late_reader.join();
    ASSERT_GE(reader, 0);
    EXPECT_EQ(take_error(), 0u);
    file_print(1, temp_of("through"), file_print_new_line);
    file_close(1);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 9);
    EXPECT_STREQ(got, "through\r\n");
    ::close(reader);
}

TEST_F(FileStreamsTest, AStopEndsEveryWaitOnAStreamWithoutAnError) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    lifecycle.stopping.store(1);
    // Nobody reads: OPEN FOR OUTPUT gives up, and the number stays free.
    EXPECT_TRUE(finishes([&] { file_open(temp_of(fifo), output, 0, 0, 1, -1); },
                         [&] { ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)); }));
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(file_index_of(1), -1);
    // A writer that never writes: each read gives up.
    file_open(temp_of(fifo), input, 0, 0, 1, -1);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::function<void()> reads[] = {
        [&] { line_input(1); },
        [&] { input_field(1); },
        [&] { input_chars_of(5, 1); },
        [&] { file_eof(1); },
    };
    for (const auto& read : reads)
        EXPECT_TRUE(finishes(read, [&] { (void)!::write(writer, "\n\n\n\n\n", 5); }));
    EXPECT_EQ(take_error(), 0u);
    ::close(writer);
    file_close(1);
}

TEST_F(FileStreamsTest, ATerminalIsOpenedAndReadLineByLine) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    EXPECT_TRUE(finishes([&] { file_open(temp_of(name), input, 0, 0, 1, -1); }, [] {}));
    ASSERT_EQ(take_error(), 0u);
    ASSERT_EQ(::write(master, "typed\n", 6), 6);
    EXPECT_EQ(line_input(1), "typed");
    EXPECT_EQ(take_error(), 0u);
    file_close(1);
    ::close(master);
    ::close(slave);
}

TEST_F(FileStreamsTest, APipeEndsOnlyWhenItsWriterHasGone) {
    int text[2], bytes[2];
    ASSERT_EQ(::pipe(text), 0);
    ASSERT_EQ(::pipe(bytes), 0);
    file_open(temp_of(path_of_descriptor(text[0])), input, 0, 0, 1, -1);
    file_open(temp_of(path_of_descriptor(bytes[0])), binary, 2 /* READ */, 0, 2, -1);
    ASSERT_EQ(take_error(), 0u);
    ASSERT_EQ(::write(text[1], "abc\r\n", 5), 5);
    ASSERT_EQ(::write(bytes[1], "def\r\ngh", 7), 7);
    EXPECT_EQ(file_eof(1), 0);
    EXPECT_EQ(input_chars_of(2, 1), "ab");
    EXPECT_EQ(line_input(1), "c");
    EXPECT_EQ(line_input(2), "def");
    EXPECT_EQ(input_chars_of(10, 2), "gh");  // BINARY: what there was
    EXPECT_EQ(take_error(), 0u);
    ASSERT_EQ(::write(text[1], "last", 4), 4);
    ::close(text[1]);
    EXPECT_EQ(input_chars_of(4, 1), "last");
    EXPECT_EQ(file_eof(1), -1);
    EXPECT_EQ(input_chars_of(1, 1), "");
    EXPECT_EQ(take_error(), 62u);
    ::close(bytes[1]);
    EXPECT_EQ(line_input(2), "");
    EXPECT_EQ(take_error(), 62u);
    file_close(1);
    file_close(2);
    ::close(text[0]);
    ::close(bytes[0]);
}

TEST_F(FileStreamsTest, TextForOneStringStopsAtTheStringLimit) {
    longest_input_text = 100;
    const std::string endless(1000, 'x');
    put_file("long.txt", endless);
    // The reads that collect text for one string, each on a file and on a pipe.
    struct read_case {
        const char* what;
        int32_t mode;
        std::function<std::string(FileStreamsTest&)> read;
    };
    const read_case cases[] = {
        {"LINE INPUT #", input, [](FileStreamsTest& t) { return t.line_input(1); }},
        {"INPUT #", input, [](FileStreamsTest& t) { return t.input_field(1); }},
        {"BINARY LINE INPUT #", binary, [](FileStreamsTest& t) { return t.line_input(1); }},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.what);
        open("long.txt", c.mode, 1);
        c.read(*this);
        EXPECT_EQ(take_error(), 14u);
        file_close(1);

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        file_open(temp_of(path_of_descriptor(ends[0])), c.mode, 2 /* READ */, 0, 1, -1);
        ASSERT_EQ(::write(ends[1], endless.data(), endless.size()), 1000);
        EXPECT_TRUE(finishes([&] { c.read(*this); }, [&] { ::close(ends[1]); }));
        EXPECT_EQ(take_error(), 14u);
        file_close(1);
        ::close(ends[1]);
        ::close(ends[0]);
    }
    // A line that fits is read whole.
    put_file("fits.txt", std::string(100, 'y') + "\r\n");
    open("fits.txt", input, 1);
    EXPECT_EQ(line_input(1), std::string(100, 'y'));
    EXPECT_EQ(take_error(), 0u);
    file_close(1);
}

}  // namespace

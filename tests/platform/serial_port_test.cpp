// Serial ports through the file handle layer, on a pseudo-terminal pair: the
// port opens the slave (named by BASIC_RUNTIME_COM7), the test plays the
// other end of the line on the master.
#include "runtime/platform/serial_port.h"
#include "runtime/api/files.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/strings/string_store.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"

using namespace basic_runtime;

namespace {

// Speed bits of a line whose speed is given as a number rather than a Bxxx
// constant (the kernel's BOTHER).
constexpr tcflag_t custom_speed_bits = 0010000;

TEST(SerialDevicePath, EnvironmentFirstElseTheTtySDevice) {
    const struct {
        int32_t port;
        const char* variable_value;  // nullptr: not set
        const char* expected;
    } cases[] = {
        {1, nullptr, "/dev/ttyS0"},
        {255, nullptr, "/dev/ttyS254"},
        {200, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {200, "", "/dev/ttyS199"},
        {200, nullptr, "/dev/ttyS199"},
    };
    for (const auto& c : cases) {
        const std::string variable = "BASIC_RUNTIME_COM" + std::to_string(c.port);
        if (c.variable_value)
            ::setenv(variable.c_str(), c.variable_value, 1);
        else
            ::unsetenv(variable.c_str());
        EXPECT_EQ(serial_device_path(c.port), c.expected) << c.port;
        ::unsetenv(variable.c_str());
    }
}

size_t open_descriptor_count() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class SerialPortOnPty : public ::testing::Test {
  protected:
    static constexpr const char* variable = "BASIC_RUNTIME_COM7";

    void SetUp() override {
        reset_file_handles();
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        slave_name_ = name;
        ::setenv(variable, name, 1);
    }
    void TearDown() override {
        reset_file_handles();
        ::unsetenv(variable);
        ::close(master_);
        ::close(slave_);
    }

    static int32_t open_port(const std::string& options, int32_t access = file_read | file_write) {
        return open_file_handle("COM7:" + options, access, 0, create_if_missing);
    }

    // Reads n bytes from the master; each wait is bounded so that a fault
    // fails the test instead of hanging it.
    std::string read_master(size_t n) const {
        std::string got;
        while (got.size() < n) {
            pollfd watch{master_, POLLIN, 0};
            if (::poll(&watch, 1, 5000) != 1) break;
            char piece[4096];
            const ssize_t r = ::read(master_, piece, std::min(sizeof piece, n - got.size()));
            if (r <= 0) break;
            got.append(piece, static_cast<size_t>(r));
        }
        return got;
    }

    void write_master(const std::string& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Bytes written on the master reach the slave's input queue a moment
    // later; wait (bounded) until n of them wait there.
    static void wait_until_waiting(int32_t index, int64_t n) {
        for (int i = 0; i < 5000 && serial_bytes_waiting(index) < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
};

TEST_F(SerialPortOnPty, BytesPassUnchangedBothWays) {
    const int32_t index = open_port("9600,N,8,1");
    ASSERT_GE(index, 0);

    // CR, LF, Ctrl+C, Ctrl+Z, Ctrl+S, 0 and 255 are data on a raw line: no
    // translation, no signal, no flow control, no end of file.
    const std::string out("AB\r\n\x03\x1a\x13\x00\xff", 9);
    ASSERT_EQ(write_file_handle(index, -1, out.data(), static_cast<int64_t>(out.size())), file_ok);
    EXPECT_EQ(read_master(out.size()), out);
    EXPECT_EQ(file_handle_position(index), 9);

    const std::string in("xy\r\n\x03\x1a\x11\x00\x7f", 9);
    write_master(in);
    wait_until_waiting(index, 9);
    EXPECT_EQ(serial_bytes_waiting(index), 9);
    std::string got(in.size(), '?');
    ASSERT_EQ(read_file_handle(index, -1, got.data(), static_cast<int64_t>(got.size())), file_ok);
    EXPECT_EQ(got, in);
    EXPECT_EQ(last_read_count(), 9);
    EXPECT_FALSE(file_handle_end_flag(index));
    EXPECT_EQ(serial_bytes_waiting(index), 0);
}

TEST_F(SerialPortOnPty, ReadsComeBackShortWhenTheLineIsQuiet) {
    for (const char* options : {"9600,N,8,1,DS50", "9600,N,8,1,DS0"}) {
        SCOPED_TRACE(options);
        const int32_t index = open_port(options);
        ASSERT_GE(index, 0);

        // Nothing waits: an empty, zero-filled short read.
        std::string got(4, 'U');
        EXPECT_EQ(read_file_handle(index, -1, got.data(), 4), file_short_read);
        EXPECT_EQ(last_read_count(), 0);
        EXPECT_EQ(got, std::string(4, '\0'));
        EXPECT_TRUE(file_handle_end_flag(index));

        // Fewer bytes than asked: those, then zeros.
        write_master("xy");
        wait_until_waiting(index, 2);
        got.assign(5, 'U');
        EXPECT_EQ(read_file_handle(index, -1, got.data(), 5), file_short_read);
        EXPECT_EQ(last_read_count(), 2);
        EXPECT_EQ(got, std::string("xy\0\0\0", 5));

        // A full read clears the end-of-file flag.
        write_master("z");
        wait_until_waiting(index, 1);
        char z = 0;
        EXPECT_EQ(read_file_handle(index, -1, &z, 1), file_ok);
        EXPECT_EQ(z, 'z');
        EXPECT_FALSE(file_handle_end_flag(index));
        EXPECT_EQ(close_file_handle(index), file_ok);
    }
}

TEST_F(SerialPortOnPty, AWriteNobodyTakesEndsShortAfterTheClearToSendTime) {
    const int32_t index = open_port("9600,N,8,1,CS50");
    ASSERT_GE(index, 0);
    // Far more than the pseudo-terminal buffers, and nobody reads the master.
    const std::vector<char> block(1 << 20, 'q');
    EXPECT_EQ(write_file_handle(index, -1, block.data(), static_cast<int64_t>(block.size())),
              file_short_write);
    EXPECT_GT(file_handle_position(index), 0);
    EXPECT_LT(file_handle_position(index), static_cast<int64_t>(block.size()));
}

TEST_F(SerialPortOnPty, DevicesThatAreNoSerialPortAreUnavailable) {
    const std::string regular_file = (std::filesystem::temp_directory_path() /
                                      ("serial_port_test_" + std::to_string(::getpid())))
                                         .string();
    std::ofstream(regular_file) << "not a terminal";
    for (const std::string& device :
         {std::string("/nonexistent/ttyS0"), regular_file, std::string("/dev/null")}) {
        ::setenv(variable, device.c_str(), 1);
        EXPECT_EQ(open_port("9600,N,8,1"), file_device_unavailable) << device;
    }
    std::filesystem::remove(regular_file);
    // Bad options are found before any device is tried.
    EXPECT_EQ(open_port("9600,n,8,1"), file_bad_serial_options);
}

TEST_F(SerialPortOnPty, TheLineGetsTheSettingsAsked) {
    // The slave starts as a cooked terminal with flow control, so that every
    // flag a raw line needs off is on before the open.
    termios cooked{};
    ASSERT_EQ(::tcgetattr(slave_, &cooked), 0);
    cooked.c_iflag |= ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP;
    cooked.c_oflag |= OPOST;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cooked.c_cflag |= CRTSCTS;
    cooked.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);

    // A pseudo-terminal keeps speed, stop bits and the parity kind, but always
    // clears PARENB and reports 8 data bits; INPCK says whether parity is on.
    const struct {
        const char* options;
        tcflag_t speed_bits;
        tcflag_t cflags;  // of CSTOPB, PARODD, CMSPAR
        bool parity_checked;
    } cases[] = {
        {"", B300, 0, true},  // even parity, one stop bit
        {"9600,N,8,1", B9600, 0, false},
        {"1200,E,7,2", B1200, CSTOPB, true},
        {"115200,O,8,1", B115200, PARODD, true},
        {"300,S,8,1", B300, CMSPAR, true},
        {"300,M,8,1", B300, CMSPAR | PARODD, true},
        {"2400,PE,8,1", B2400, 0, true},
        {"110,E,5", B110, CSTOPB, true},  // 1.5 stop bits
        {"12345,N,8,1", custom_speed_bits, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &cooked), 0);
        const int32_t index = open_port(c.options);
        ASSERT_GE(index, 0);
        termios line{};
        ASSERT_EQ(::tcgetattr(slave_, &line), 0);
        EXPECT_EQ(line.c_cflag & CBAUD, c.speed_bits);
        EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(line.c_cflag & (CSTOPB | PARODD | CMSPAR), c.cflags);
        EXPECT_EQ((line.c_iflag & INPCK) != 0, c.parity_checked);
        EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD | CRTSCTS), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(close_file_handle(index), file_ok);
    }
}

TEST_F(SerialPortOnPty, APortIsOpenedOnceAtATime) {
    const int32_t first = open_port("9600,N,8,1");
    ASSERT_GE(first, 0);
    int exclusive = 0;
    ASSERT_EQ(::ioctl(slave_, TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0);
    EXPECT_EQ(open_port("9600,N,8,1"), file_device_unavailable);

    EXPECT_EQ(close_file_handle(first), file_ok);
    ASSERT_EQ(::ioctl(slave_, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    const int32_t again = open_port("9600,N,8,1", file_read);
    EXPECT_GE(again, 0);
}

TEST_F(SerialPortOnPty, ClosingGivesTheDescriptorBack) {
    const size_t before = open_descriptor_count();
    for (int i = 0; i < 50; ++i) {
        const int32_t index = open_port(i % 2 ? "9600,N,8,1" : "", i % 3 ? file_write : file_read);
        ASSERT_GE(index, 0);
        ASSERT_EQ(close_file_handle(index), file_ok);
    }
    EXPECT_EQ(open_descriptor_count(), before);
    // So does reset_file_handles, for ports still open.
    for (int i = 0; i < 3; ++i) {
        ::setenv(variable, slave_name_.c_str(), 1);
        ASSERT_GE(open_file_handle("COM7:", file_read, 0, create_if_missing), 0);
        reset_file_handles();
    }
    EXPECT_EQ(open_descriptor_count(), before);
}

}  // namespace

namespace {

// The file statements on a port opened FOR RANDOM, as terminal programs do.
class SerialStatementsOnPty : public SerialPortOnPty {
  protected:
    void SetUp() override {
        SerialPortOnPty::SetUp();
        pending_error = 0;
        init_string_storage();
        init_low_string_area();
        init_file_statements();
    }
    void TearDown() override {
        pending_error = 0;
        SerialPortOnPty::TearDown();
    }
    static uint32_t take_error() { return pending_error.exchange(0); }
    static rt_string* text(const char* s) { return string_from_text(s); }
    std::string read_master(size_t count) {
        std::string bytes;
        while (bytes.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) break;
            char buffer[256];
            const ssize_t n =
                ::read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }
};

TEST_F(SerialStatementsOnPty, PrintInputLocAndEofTalkToTheLine) {
    file_open(text("COM7:9600,N,8,1,CS200,DS50"), 1, 0, 0, 1, -1);
    ASSERT_EQ(take_error(), 0u);
    file_print(1, text("ATZ"), file_print_new_line);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(read_master(5), "ATZ\r\n");

    EXPECT_EQ(file_eof(1), -1);  // nothing waits
    ASSERT_EQ(::write(master_, "OK\r\nmore", 8), 8);
    for (int i = 0; i < 500 && file_loc(1) < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(file_loc(1), 8);
    EXPECT_EQ(file_eof(1), 0);
    rt_string* line = string_new(0, 0);
    file_line_input(1, line);
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(line->characters), static_cast<size_t>(line->length)),
        "OK");
    rt_string* rest = input_chars(10, 1, 1);  // only 4 arrive within DS
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(rest->characters), static_cast<size_t>(rest->length)),
        "more");
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(SerialStatementsOnPty, TheByteAfterALineBreakOrANumberIsNotLost) {
    file_open(text("COM7:9600,N,8,1,DS50"), 1, 0, 0, 1, -1);
    ASSERT_EQ(take_error(), 0u);
    const std::string sent = "OK\rmore\r\n12 34\r\nabc\rdef\r\nlast\n";
    ASSERT_EQ(::write(master_, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    for (int i = 0; i < 500 && file_loc(1) < static_cast<int64_t>(sent.size()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto line_input = [] {
        rt_string* line = string_new(0, 0);
        file_line_input(1, line);
        return std::string(reinterpret_cast<char*>(line->characters),
                           static_cast<size_t>(line->length));
    };
    auto input_field = [] {
        rt_string* field = string_new(0, 0);
        file_input_string(1, field);
        return std::string(reinterpret_cast<char*>(field->characters),
                           static_cast<size_t>(field->length));
    };
    EXPECT_EQ(line_input(), "OK");  // a lone CR
    EXPECT_EQ(line_input(), "more");
    int16_t number = 0;
    file_input_number(1, &number, 16);  // ends on a space
    EXPECT_EQ(number, 12);
    file_input_number(1, &number, 16);
    EXPECT_EQ(number, 34);
    EXPECT_EQ(input_field(), "abc");
    EXPECT_EQ(input_field(), "def");
    EXPECT_EQ(line_input(), "last");
    // The CR that completes the LF CR pair comes later, with the next line.
    ASSERT_EQ(::write(master_, "\rnext\r\n", 7), 7);
    for (int i = 0; i < 500 && file_loc(1) < 7; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(line_input(), "next");
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(SerialStatementsOnPty, WriteThatNobodyTakesEndsInAnError) {
    file_open(text("COM7:9600,N,8,1,CS50"), 4, 0, 0, 1, -1);
    ASSERT_EQ(take_error(), 0u);
    const std::string block(65536, 'x');
    uint32_t error = 0;
    for (int i = 0; i < 64 && error == 0; ++i) {
        file_print(1, string_from_bytes(block.data(), static_cast<int32_t>(block.size())), 0);
        error = take_error();
    }
    EXPECT_EQ(error, 75u);
}

}  // namespace

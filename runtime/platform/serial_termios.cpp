// serial_termios.cpp — serial ports on Linux terminal devices: exclusive
// opens, line settings, and transfers that wait with poll.
//
// The line is set through termios2 (TCGETS2 / TCSETS2) rather than
// <termios.h>: it takes any speed in bits per second (BOTHER), which the
// Bxxx constants cannot. The two sets of declarations cannot share a file,
// so this one uses the kernel's alone.
#include "runtime/platform/serial_port.h"

#include "runtime/platform/descriptor_transfer.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>

namespace basic_runtime {

namespace {

struct speed_constant {
    int32_t speed;
    tcflag_t bits;
};

constexpr speed_constant speed_constants[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// A speed with a Bxxx constant uses it; any other is given as the number
// itself (BOTHER), and the driver takes the nearest rate its clock allows.
// The input speed follows the output speed.
void set_speed(termios2& line, int32_t speed) {
    line.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    const auto* known = std::find_if(std::begin(speed_constants), std::end(speed_constants),
                                     [speed](const speed_constant& c) { return c.speed == speed; });
    line.c_cflag |= known != std::end(speed_constants) ? known->bits : tcflag_t{BOTHER};
    line.c_ispeed = line.c_ospeed = static_cast<speed_t>(speed);
}

// Parity codes 0 none, 1 even, 2 odd, 3 space, 4 mark, and 5 (PE: parity
// without a kind) as even. Received bytes are checked whenever there is a
// parity bit; a byte that fails arrives as 0.
bool set_parity(termios2& line, int32_t parity) {
    line.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
    line.c_iflag &= ~static_cast<tcflag_t>(INPCK | IGNPAR | PARMRK);
    switch (parity) {
        case 0: return true;
        case 1:
        case 5: line.c_cflag |= PARENB; break;
        case 2: line.c_cflag |= PARENB | PARODD; break;
        case 3: line.c_cflag |= PARENB | CMSPAR; break;
        case 4: line.c_cflag |= PARENB | CMSPAR | PARODD; break;
        default: return false;
    }
    line.c_iflag |= INPCK;
    return true;
}

bool set_data_bits(termios2& line, int32_t data_bits) {
    tcflag_t size;
    switch (data_bits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | size;
    return true;
}

// Linux has one and two stop bits. 1.5 is asked for with 5 data bits only,
// and 8250-type UARTs send 1.5 stop bits for "two" at that size.
bool set_stop_bits(termios2& line, int32_t stop_bits) {
    if (stop_bits == 10)
        line.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    else if (stop_bits == 15 || stop_bits == 20)
        line.c_cflag |= CSTOPB;
    else
        return false;
    return true;
}

// A raw line: bytes pass unchanged both ways, no echo, no line editing, no
// signals from characters, no flow control; modem status lines do not gate
// the port, and the receiver is on.
void set_raw(termios2& line) {
    line.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                           IXOFF | IXANY | IMAXBEL);
    line.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    line.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
}

int checked_ioctl(int descriptor, unsigned long request, void* argument) {
    int result;
    do { result = ::ioctl(descriptor, request, argument); } while (result < 0 && errno == EINTR);
    return result;
}

// DTR up, and RTS up unless RS asked for it low. Opening a port whose speed
// is not 0 raises both already, so RS has to lower RTS. Lines that cannot be
// set (a pseudo-terminal, an adapter without them) are no reason to refuse
// the port.
void set_modem_lines(int descriptor, bool rts_off) {
    int up = TIOCM_DTR | (rts_off ? 0 : TIOCM_RTS);
    checked_ioctl(descriptor, TIOCMBIS, &up);
    if (rts_off) {
        int lower = TIOCM_RTS;
        checked_ioctl(descriptor, TIOCMBIC, &lower);
    }
}

// What a port's transfer answers: the bytes moved, even when a failure ended
// it (the failure then shows on the next one), or -1 with the failure when
// nothing moved. A stop of the program ends it like its deadline does.
int64_t serial_result(int64_t done, file_failure& failure) {
    if (failure == file_failure::interrupted || (failure != file_failure::none && done > 0))
        failure = file_failure::none;
    return failure == file_failure::none ? done : -1;
}

}  // namespace

std::string serial_device_path(int32_t port) {
    const std::string variable = "BASIC_RUNTIME_COM" + std::to_string(port);
    const char* named = std::getenv(variable.c_str());
    if (named != nullptr && *named != '\0') return named;
    return "/dev/ttyS" + std::to_string(port - 1);
}

int open_serial_port(const serial_settings& settings, bool read, bool write) {
    const std::string path = serial_device_path(settings.port);
    // No controlling terminal; no wait for a carrier at the open, and
    // transfers that never block (they wait in poll, with a deadline).
    int flags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    int descriptor;
    do { descriptor = ::open(path.c_str(), flags); } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return -1;

    termios2 line{};
    if (checked_ioctl(descriptor, TCGETS2, &line) != 0) {  // not a terminal
        ::close(descriptor);
        return -1;
    }
    // Exclusive use, two ways: flock finds an open of ours (or of another
    // program that locks ports the same way) that holds the port already,
    // even for root; TIOCEXCL then keeps any later open of the device out,
    // whether it locks or not (root excepted). A device that cannot be
    // locked at all is still used.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(descriptor);
        return -1;
    }
    if (checked_ioctl(descriptor, TIOCEXCL, nullptr) != 0) {
        ::close(descriptor);
        return -1;
    }
    set_raw(line);
    set_speed(line, settings.speed);
    if (!set_data_bits(line, settings.data_bits) || !set_parity(line, settings.parity) ||
        !set_stop_bits(line, settings.stop_bits) ||
        checked_ioctl(descriptor, TCSETS2, &line) != 0) {
        close_serial_port(descriptor);
        return -1;
    }
    set_modem_lines(descriptor, settings.rts_off);
    return descriptor;
}

void close_serial_port(int descriptor) {
    if (descriptor < 0) return;
    // A pseudo-terminal's slave outlives this open while its master lives;
    // exclusivity stays with the terminal, not with the open.
    checked_ioctl(descriptor, TIOCNXCL, nullptr);
    ::close(descriptor);
}

namespace {
int64_t read_serial_until(int descriptor, void* buffer, int64_t count, int32_t timeout_ms,
                          transfer_goal goal, file_failure& failure) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    return serial_result(
        transfer_waiting(
            descriptor, count, deadline, POLLIN, goal,
            [&](int64_t at, size_t piece) { return ::read(descriptor, bytes + at, piece); },
            failure),
        failure);
}
}  // namespace

int64_t read_serial_some(int descriptor, void* buffer, int64_t count, int32_t timeout_ms,
                         file_failure& failure) {
    return read_serial_until(descriptor, buffer, count, timeout_ms, transfer_goal::some, failure);
}

int64_t write_serial(int descriptor, const void* buffer, int64_t count, int32_t timeout_ms,
                     file_failure& failure) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::optional<steady_clock::time_point> deadline;
    if (timeout_ms > 0) deadline = steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    return serial_result(
        transfer_waiting(
            descriptor, count, deadline, POLLOUT, transfer_goal::all,
            [&](int64_t at, size_t piece) { return ::write(descriptor, bytes + at, piece); },
            failure),
        failure);
}

int64_t serial_input_waiting(int descriptor) {
    int waiting = 0;
    if (checked_ioctl(descriptor, FIONREAD, &waiting) != 0) return -1;
    return waiting;
}

}  // namespace basic_runtime

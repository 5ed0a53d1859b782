// process_posix.cpp — process services on POSIX.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/process.h"

namespace basic_runtime {

namespace {
std::atomic<void (*)()> before_process_end{nullptr};
}  // namespace

void set_before_process_end(void (*step)()) {
    before_process_end.store(step, std::memory_order_release);
}

void end_process(int status) {
    if (const auto step = before_process_end.exchange(nullptr, std::memory_order_acq_rel)) step();
    std::fflush(nullptr);
    _exit(status);
}

std::string executable_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::string current_directory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool change_directory(const std::string& path) { return chdir(path.c_str()) == 0; }

void name_current_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

void sleep_ms(int milliseconds) {
    if (milliseconds <= 0) {
        std::this_thread::yield();
        return;
    }
    timespec request{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {}
}

namespace {
long long raw_monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
// Taken during static initialisation, so the clock starts near 0 at process start.
const long long process_start_ms = raw_monotonic_ms();
}  // namespace

long long monotonic_ms() { return raw_monotonic_ms() - process_start_ms; }

bool calendar_time(long long& seconds, long& nanoseconds) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    seconds = now.tv_sec;
    nanoseconds = now.tv_nsec;
    return true;
}

namespace {
// Written by the signal handler, so lock-free.
std::atomic<int> noted_stop_signals{0};
static_assert(std::atomic<int>::is_always_lock_free);

void note_stop_signal(int signal) {
    const int bit = signal == SIGINT    ? stop_signal_interrupt
                    : signal == SIGTERM ? stop_signal_terminate
                                        : stop_signal_hang_up;
    noted_stop_signals.fetch_or(bit, std::memory_order_relaxed);
}
}  // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on as if nothing happened.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void ignore_write_signals() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &action, nullptr);
}

int take_stop_signals() { return noted_stop_signals.exchange(0, std::memory_order_relaxed); }

namespace {

// An arithmetic fault is reported away from the thread that made it: that
// thread may hold anything (a lock, the display handshake, a file it was
// writing), and whatever reports the fault must wait on none of it. The
// signal handler only does what is safe inside a signal: it runs the mark,
// wakes the reporting thread through a semaphore, and sleeps for good.
std::atomic<void (*)()> fault_report{nullptr};
std::atomic<void (*)()> fault_mark{nullptr};
sem_t fault_raised;
std::mutex reporter_lock;
pid_t reporter_process = 0;  // the process whose reporting thread runs

void on_arithmetic_fault(int) {
    if (const auto mark = fault_mark.load(std::memory_order_acquire)) mark();
    sem_post(&fault_raised);
    for (;;) pause();
}

void report_faults() {
    name_current_thread("faults");
    while (sem_wait(&fault_raised) != 0) {}
    if (const auto report = fault_report.load(std::memory_order_acquire)) report();
    // A report that returns leaves the process with nothing to go on with.
    end_process(0);
}

// The reporting thread, started once per process (a child made by fork has
// none of its parent's threads).
void start_fault_reporter() {
    const std::lock_guard hold(reporter_lock);
    if (reporter_process == getpid()) return;
    sem_init(&fault_raised, 0, 0);
    std::thread(report_faults).detach();
    reporter_process = getpid();
}

}  // namespace

void catch_arithmetic_faults(void (*report)(), void (*mark)()) {
    fault_report.store(report, std::memory_order_release);
    fault_mark.store(mark, std::memory_order_release);
    start_fault_reporter();
    struct sigaction action {};
    action.sa_handler = on_arithmetic_fault;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

}  // namespace basic_runtime

// file_io.cpp — speed of the file statements beside the C library.
//
// In one run: PRINT # of 1,000,000 short lines, LINE INPUT # of that file,
// one line of 1 MiB read with and without write access, and RANDOM PUT
// then GET of 100,000 records of 128 bytes. Beside each, two C
// routes: the one with the same durability as the runtime (every statement
// reaches the system at once: one write or pwrite per statement, one read
// per record; lines read with one read each of a block and a scan, as a
// plain program would) and the buffered FILE* route (fprintf, fgets, fwrite,
// fread). Times are the thread's CPU time, system time included, best of
// five rounds taken in turn. Each figure is printed as "name: value unit",
// and beside it "<name>_ratio" = runtime rate / C rate (above 1: the runtime
// is faster).
// The files live in the directory named by the first argument (default /tmp).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/strings/string_store.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

constexpr int32_t line_count = 1000000;
constexpr int32_t record_count = 100000;
constexpr int32_t record_length = 128;

void report(const std::string& name, double value, const char* unit) {
    std::printf("%s: %.4g %s\n", name.c_str(), value, unit);
    std::fflush(stdout);
}

// CPU seconds (user and system) the calling thread spends on the work.
double thread_seconds(const std::function<void()>& work) {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// The three routes run in turn, five rounds, and each keeps its best time,
// so that a busy moment of the machine weighs on none of them alone.
void compare(const std::string& name, double count, const char* unit,
             const std::function<void()>& ours, const std::function<void()>& same_durability,
             const std::function<void()>& buffered) {
    double best[3] = {1e30, 1e30, 1e30};
    const std::function<void()>* routes[3] = {&ours, &same_durability, &buffered};
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 3; ++i) best[i] = std::min(best[i], thread_seconds(*routes[i]));
    report(name, count / best[0], unit);
    report(name + "_same_durability_c", count / best[1], unit);
    report(name + "_same_durability_c_ratio", best[1] / best[0], "x");
    report(name + "_buffered_c", count / best[2], unit);
    report(name + "_buffered_c_ratio", best[2] / best[0], "x");
}

rt_string* text(const char* s) { return string_from_text(s); }

}  // namespace

// The runtime refers to the compiled program's routine; this binary runs none.
void basic_runtime::main_routine() {}

int main(int argc, char** argv) {
    init_string_storage();
    init_low_string_area();
    init_file_statements();
    const std::string directory = argc > 1 ? argv[1] : "/tmp";
    const std::string lines_path = directory + "/bench_lines.txt";
    const std::string c_lines_path = directory + "/bench_lines_c.txt";
    const std::string records_path = directory + "/bench_records.dat";
    const std::string c_records_path = directory + "/bench_records_c.dat";

    // PRINT #1, "line"; i: the text, the number with its trailing space... and
    // CR LF; the C routes write the same bytes.
    const std::function<void()> print_ours = [&] {
        file_open(text(lines_path.c_str()), 4, 0, 0, 1, -1);
        for (int32_t i = 1; i <= line_count; ++i) {
            const int32_t mark = temp_mark();
            file_print(1, text("line"), 0);
            file_print(1, format_i32(i), file_print_new_line);
            release_temporaries(mark, 0);
        }
        file_close(1);
    };
    const std::function<void()> print_same = [&] {
        const int fd = ::open(c_lines_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char line[64];
        for (int32_t i = 1; i <= line_count; ++i) {
            const int n = std::snprintf(line, sizeof line, "line %d\r\n", i);
            if (::write(fd, line, static_cast<size_t>(n)) != n) std::abort();
        }
        ::close(fd);
    };
    const std::function<void()> print_buffered = [&] {
        FILE* f = std::fopen(c_lines_path.c_str(), "wb");
        for (int32_t i = 1; i <= line_count; ++i) std::fprintf(f, "line %d\r\n", i);
        std::fclose(f);
    };
    compare("print_lines", line_count, "lines/s", print_ours, print_same, print_buffered);

    const std::function<void()> input_ours = [&] {
        file_open(text(lines_path.c_str()), 3, 0, 0, 1, -1);
        rt_string* line = string_new(0, 0);
        for (int32_t i = 0; i < line_count; ++i) file_line_input(1, line);
        file_close(1);
        string_free(line);
    };
    // One pread per line: a block from the line's start, scanned for LF.
    const std::function<void()> input_same = [&] {
        const int fd = ::open(c_lines_path.c_str(), O_RDONLY);
        char block[512];
        off_t at = 0;
        for (int32_t i = 0; i < line_count; ++i) {
            const ssize_t n = ::pread(fd, block, sizeof block, at);
            const void* lf = std::memchr(block, '\n', static_cast<size_t>(n > 0 ? n : 0));
            at += lf ? static_cast<const char*>(lf) - block + 1 : n;
        }
        ::close(fd);
    };
    const std::function<void()> input_buffered = [&] {
        FILE* f = std::fopen(c_lines_path.c_str(), "rb");
        char line[512];
        for (int32_t i = 0; i < line_count; ++i)
            if (!std::fgets(line, sizeof line, f)) std::abort();
        std::fclose(f);
    };
    compare("line_input", line_count, "lines/s", input_ours, input_same, input_buffered);

    // One line of 1 MiB, read FOR INPUT and FOR INPUT ACCESS READ WRITE:
    // the access the file was opened with costs nothing.
    const std::string long_line_path = directory + "/bench_long_line.txt";
    {
        FILE* f = std::fopen(long_line_path.c_str(), "wb");
        for (int i = 0; i < (1 << 20); ++i) std::fputc('a' + i % 26, f);
        std::fputs("\r\n", f);
        std::fclose(f);
    }
    const auto long_line_seconds = [&](int32_t access) {
        double best = 1e30;
        for (int round = 0; round < 5; ++round)
            best = std::min(best, thread_seconds([&] {
                                file_open(text(long_line_path.c_str()), 3, access, 0, 1, -1);
                                rt_string* line = string_new(0, 0);
                                file_line_input(1, line);
                                file_close(1);
                                string_free(line);
                            }));
        return best;
    };
    const double for_input = long_line_seconds(0);
    const double read_write = long_line_seconds(1);
    report("line_input_1mib_line", for_input * 1e3, "ms");
    report("line_input_1mib_line_read_write", read_write * 1e3, "ms");
    report("line_input_1mib_line_read_write_ratio", for_input / read_write, "x");

    std::vector<uint8_t> record(record_length, 'r');
    const std::function<void()> random_ours = [&] {
        file_open(text(records_path.c_str()), 1, 0, 0, 1, record_length);
        for (int32_t i = 1; i <= record_count; ++i) file_put(1, i, 1, record.data(), record_length);
        for (int32_t i = 1; i <= record_count; ++i) file_get(1, i, 1, record.data(), record_length);
        file_close(1);
    };
    const std::function<void()> random_same = [&] {
        const int fd = ::open(c_records_path.c_str(), O_RDWR | O_CREAT, 0644);
        for (int32_t i = 0; i < record_count; ++i)
            if (::pwrite(fd, record.data(), record_length, off_t{i} * record_length) !=
                record_length)
                std::abort();
        for (int32_t i = 0; i < record_count; ++i)
            if (::pread(fd, record.data(), record_length, off_t{i} * record_length) !=
                record_length)
                std::abort();
        ::close(fd);
    };
    const std::function<void()> random_buffered = [&] {
        FILE* f = std::fopen(c_records_path.c_str(), "w+b");
        for (int32_t i = 0; i < record_count; ++i) {
            std::fseek(f, long{i} * record_length, SEEK_SET);
            std::fwrite(record.data(), 1, record_length, f);
        }
        for (int32_t i = 0; i < record_count; ++i) {
            std::fseek(f, long{i} * record_length, SEEK_SET);
            if (std::fread(record.data(), 1, record_length, f) != record_length) std::abort();
        }
        std::fclose(f);
    };
    compare("random_put_get", 2.0 * record_count, "records/s", random_ours, random_same,
            random_buffered);
    if (pending_error) std::printf("error %d\n", pending_error.load());

    for (const std::string& p :
         {lines_path, c_lines_path, records_path, c_records_path, long_line_path})
        ::unlink(p.c_str());
    return 0;
}

// Gathered output on its way to the file: a write-out that fails reaches
// the program at its next statement on the file, writes through different
// numbers and by other programs keep their order, and a pipe whose reader
// left or a file-size limit is an error at the statement, not the end of
// the process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "io/file_fixture.h"
#include "runtime/api/files.h"
#include "runtime/api/memory.h"
#include "runtime/api/program.h"
#include "runtime/api/system.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/edition.h"
#include "runtime/platform/process.h"

namespace {

class FileWriteOutTest : public FileFixture {
  protected:
    void SetUp() override {
        FileFixture::SetUp();
        // What start-up does: SIGPIPE and SIGXFSZ become EPIPE and EFBIG.
        ignore_write_signals();
    }
    void TearDown() override {
        if (limited_) setrlimit(RLIMIT_FSIZE, &saved_limit_);
        FileFixture::TearDown();
    }
    // Files of this process may grow to `bytes` and no further.
    void limit_file_size(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_limit_);
        rlimit limit = saved_limit_;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        limited_ = true;
    }

  private:
    rlimit saved_limit_{};
    bool limited_ = false;
};

// The moments at which gathered output is written out before the program
// asks for it, each followed by a statement on the failed file.
struct write_out_case {
    const char* what;
    std::function<void()> write_out;
};

TEST_F(FileWriteOutTest, AFailedWriteOutIsRaisedByTheNextStatementOnTheFile) {
    const write_out_case moments[] = {
        {"the timed flush at a checkpoint",
         [] {
             checkpoint_control.output_flush_due.store(1);
             event_flag.store(1);
             checkpoint(10, 0, nullptr);
         }},
        {"OPEN of another file", [this] { open("other.txt", output, 9); }},
        {"SHELL",
         [] {
             if constexpr (!hosted_edition) shell_hidden_function(temp_of("true"));
         }},
        {"KILL of another file",
         [this] {
             put_file("doomed.txt", "x");
             kill_files(temp_of(path("doomed.txt")));
         }},
    };
    // A full device, and a regular file past the process's file-size limit.
    const char* targets[] = {"/dev/full", "limited.txt"};
    limit_file_size(4096);
    for (const char* target : targets) {
        for (const write_out_case& moment : moments) {
            SCOPED_TRACE(std::string(target) + ", " + moment.what);
            const std::string name = target[0] == '/' ? target : path(target);
            file_open(temp_of(name), output, 0, 0, 1, -1);
            ASSERT_EQ(take_error(), 0u);
            // More than the limit, less than the runtime gathers before
            // writing on its own.
            file_print(1, temp_of(std::string(6000, 'x')), file_print_new_line);
            ASSERT_EQ(take_error(), 0u);
            moment.write_out();
            ASSERT_EQ(take_error(), 0u) << "the write-out itself raises nothing";
            file_print(1, temp_of("next"), file_print_new_line);
            EXPECT_EQ(take_error(), 61u) << "Disk full";
            file_close(1);
            EXPECT_EQ(take_error(), 61u) << "still not written at CLOSE";
            EXPECT_EQ(file_index_of(1), -1);
            file_close(9);
        }
    }
}

TEST_F(FileWriteOutTest, CloseAndCloseAllSayWhatCouldNotBeWritten) {
    file_open(temp_of("/dev/full"), output, 0, 0, 3, -1);
    open("fine.txt", output, 1);
    file_print(3, temp_of("lost"), file_print_new_line);
    file_print(1, temp_of("kept"), file_print_new_line);
    const closing_failure failed = close_all_files();
    EXPECT_EQ(failed.file_number, 3);
    EXPECT_EQ(transfer_error(failed.status), error_code::disk_full);
    EXPECT_EQ(file_bytes("fine.txt"), "kept\r\n");

    file_open(temp_of("/dev/full"), output, 0, 0, 2, -1);
    file_print(2, temp_of("lost"), file_print_new_line);
    file_close_all();
    EXPECT_EQ(take_error(), 61u);
    EXPECT_EQ(file_index_of(2), -1);
}

TEST_F(FileWriteOutTest, BsaveSaysWhenItsBytesCannotBeWritten) {
    bsave(temp_of("/dev/full"), 0, 16);
    EXPECT_EQ(take_error(), 61u);
    limit_file_size(100);
    bsave(temp_of(path("big.bin")), 0, 1000);
    EXPECT_EQ(take_error(), 61u);
    bsave(temp_of(path("small.bin")), 0, 16);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(file_bytes("small.bin").size(), 23u);
}

TEST_F(FileWriteOutTest, WritesThroughTwoNumbersReachTheFileInTheirOrder) {
    put_file("shared.bin", "........");
    open("shared.bin", binary, 1);
    open("shared.bin", binary, 2);
    file_put_string(1, 1, 1, temp_of("AAAA"));
    file_put_string(2, 3, 1, temp_of("BB"));
    file_put_string(1, 6, 1, temp_of("C"));
    // The number that wrote first closes last.
    file_close(2);
    file_close(1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(file_bytes("shared.bin"), "AABB.C..");
}

TEST_F(FileWriteOutTest, AppendingKeepsWhatAnotherProgramAppendedMeanwhile) {
    open("log.txt", append, 1);
    file_print(1, temp_of("first"), file_print_new_line);
    flush_all_file_output();
    // Another program appends to the same log.
    const int other = ::open(path("log.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::write(other, "other\n", 6), 6);
    ::close(other);
    file_print(1, temp_of("second"), file_print_new_line);
    file_close(1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(file_bytes("log.txt"), "first\r\nother\nsecond\r\n");
    // LOF sees the whole file.
    open("log.txt", append, 1);
    EXPECT_EQ(file_lof(1), 21);
    file_close(1);
}

TEST_F(FileWriteOutTest, APipeWhoseReaderLeftIsAnErrorNotTheEnd) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    file_open(temp_of(fifo), output, 0, 0, 1, -1);
    ASSERT_EQ(take_error(), 0u);
    ::close(reader);
    // Another file's gathered line is not lost with it.
    open("other.txt", output, 2);
    file_print(2, temp_of("kept"), file_print_new_line);
    file_print(1, temp_of("to nobody"), file_print_new_line);
    file_close(1);
    EXPECT_EQ(take_error(), 75u);
    file_close(2);
    EXPECT_EQ(file_bytes("other.txt"), "kept\r\n");
}

TEST_F(FileWriteOutTest, AnEmptyItemIsTheFirstThingPrinted) {
    open("empty.txt", output, 1);
    file_print(1, temp_of(""), 0);
    file_print(1, nullptr, 0);
    file_print(1, temp_of(""), file_print_new_line);
    file_close(1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(file_bytes("empty.txt"), "\r\n");
}

}  // namespace

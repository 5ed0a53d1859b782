// Reading a file whole: only regular files within the caller's limit, and
// never a blocking open.
#include "runtime/platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace basic_runtime;

namespace {

// Fixture giving each test process its own temporary folder, named with the process id so
// concurrent runs never share files; TearDown removes the folder with everything left in it.
class WholeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("whole_file_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string path(const char* name) const { return (folder_ / name).string(); }
    std::filesystem::path folder_;
};

TEST_F(WholeFile, OnlyRegularFilesWithinTheLimitAreRead) {
    std::ofstream(path("ten"), std::ios::binary) << "0123456789";
    std::ofstream(path("empty"), std::ios::binary);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang
    std::filesystem::create_directory(path("folder"));
    // The limit is inclusive: the ten-byte file reads at a limit of 10 but is too_large at 9, and
    // an empty file reads even at limit 0.
    const struct {
        std::string path;
        size_t limit;
        whole_file_status status;
        size_t size;
    } cases[] = {
        {path("ten"), 10, whole_file_status::read, 10},
        {path("ten"), 9, whole_file_status::too_large, 0},
        {path("empty"), 0, whole_file_status::read, 0},
        {path("folder"), 1u << 20, whole_file_status::not_regular, 0},
        {path("fifo"), 1u << 20, whole_file_status::not_regular, 0},
        {path("missing"), 1u << 20, whole_file_status::cannot_open, 0},
        {"/dev/null", 1u << 20, whole_file_status::not_regular, 0},
    };
    for (const auto& c : cases) {
        // Each vector starts as three bytes of 7, so the size check shows every refusal leaves it
        // empty rather than untouched.
        std::vector<uint8_t> data(3, 7);
        EXPECT_EQ(read_whole_file(c.path, c.limit, data), c.status) << c.path;
        EXPECT_EQ(data.size(), c.size) << c.path;
    }
    std::vector<uint8_t> data;
    // A second read of the ten-byte file checks the bytes themselves, not only the count.
    ASSERT_EQ(read_whole_file(path("ten"), 10, data), whole_file_status::read);
    EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");
}

}  // namespace

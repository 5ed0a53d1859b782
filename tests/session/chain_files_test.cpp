// CHAIN's state file on disk: created under a free name, private, never
// through a name someone made in advance; moved without replacing anything,
// and a move that cannot delete its original says so.
#include "runtime/session/chain_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace basic_runtime;

namespace {

namespace fs = std::filesystem;

class ChainFiles : public ::testing::Test {
  protected:
    void SetUp() override { directory_ = scratch("/tmp"); }
    void TearDown() override { fs::remove_all(directory_); }

    static std::string scratch(const std::string& under) {
        std::string pattern = under + "/chain_files_test_XXXXXX";
        const char* made = mkdtemp(pattern.data());
        return made ? std::string(made) + "/" : std::string();
    }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string directory_;  // ends in '/'
    const std::vector<uint8_t> bytes_{'s', 't', 'a', 't', 'e'};
};

TEST_F(ChainFiles, CreationTakesTheNextFreeNameAndWritesThroughNoLink) {
    // Another program's state file, and a link planted where a victim file
    // would be written through.
    const std::string victim = directory_ + "victim";
    put(victim, "keep me");
    fs::create_symlink(victim, directory_ + "chain500.tmp");
    put(directory_ + "chain501.tmp", "another program's");
    put(directory_ + "chain999.tmp", "another program's");

    const struct {
        int32_t number;
        const char* name;
    } cases[] = {
        {500, "chain502.tmp"},
        {500, "chain503.tmp"},  // a second program chaining at once
        {999, "chain100.tmp"},  // after 999 comes 100
        {42, "chain101.tmp"},   // out of range: from 100 on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = create_state_file(directory_, c.number, bytes_);
        EXPECT_EQ(path, directory_ + c.name);
        EXPECT_EQ(contents(path), "state");
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(contents(victim), "keep me");
    EXPECT_EQ(contents(directory_ + "chain501.tmp"), "another program's");
    // A directory that cannot be written gives no file.
    EXPECT_EQ(create_state_file(directory_ + "missing/", 500, bytes_), "");
}

TEST_F(ChainFiles, MovesNeverReplaceAFile) {
    const std::string to = directory_ + "target/";
    fs::create_directory(to);
    put(to + "chain500.tmp", "another program's");
    const std::string from = create_state_file(directory_, 500, bytes_);
    ASSERT_EQ(from, directory_ + "chain500.tmp");
    EXPECT_EQ(move_state_file(from, to), to + "chain501.tmp");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(contents(to + "chain501.tmp"), "state");
    EXPECT_EQ(contents(to + "chain500.tmp"), "another program's");
    // Into a directory that does not exist: the file stays.
    EXPECT_EQ(move_state_file(to + "chain501.tmp", directory_ + "missing/"), "");
    EXPECT_TRUE(fs::exists(to + "chain501.tmp"));
}

// A move to another file system is a copy and a delete. When the original
// cannot be deleted the move has failed: the copy is taken back and the
// original, still in place, is where the file is. Only a directory that
// cannot be written keeps a file from being deleted; for the superuser,
// whom permissions do not stop, the move runs on a thread that has given
// its rights up (Linux credentials belong to each thread).
TEST_F(ChainFiles, AMoveWhoseOriginalCannotBeDeletedFails) {
    const std::string elsewhere = scratch("/dev/shm");
    struct stat here {
    }, there{};
    if (elsewhere.empty() || stat(directory_.c_str(), &here) != 0 ||
        stat(elsewhere.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const std::string from = create_state_file(directory_, 500, bytes_);
    ASSERT_FALSE(from.empty());
    chmod(from.c_str(), 0644);
    chmod(elsewhere.c_str(), 0777);
    chmod(directory_.c_str(), 0555);

    std::string moved = "not run";
    std::thread([&] {
        if (geteuid() == 0) {
            const long nobody = 65534;
            if (syscall(SYS_setresgid, nobody, nobody, nobody) != 0 ||
                syscall(SYS_setresuid, nobody, nobody, nobody) != 0)
                return;
        }
        moved = move_state_file(from, elsewhere);
    }).join();
    chmod(directory_.c_str(), 0700);
    EXPECT_EQ(moved, "");
    EXPECT_EQ(contents(from), "state");
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the copy stayed";
    fs::remove_all(elsewhere);
}

TEST(ChainFileNames, OnlyTheTwelveCharacterForm) {
    EXPECT_EQ(state_file_name(100), "chain100.tmp");
    EXPECT_EQ(state_file_name(999), "chain999.tmp");
    for (const char* name : {"chain100.tmp", "chain999.tmp", "chain042.tmp"})
        EXPECT_TRUE(is_state_file_name(name)) << name;
    for (const char* name : {"chain1000.tmp", "chainabc.tmp", "chain12.tmp", "Chain100.tmp",
                             "chain100.TMP", "../chain1.tmp", ""})
        EXPECT_FALSE(is_state_file_name(name)) << name;
}

}  // namespace

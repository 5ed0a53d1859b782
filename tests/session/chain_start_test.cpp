// CHAIN to a program that cannot start: error 53, the program goes on, and
// no state file is left behind, wherever the target pointed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "runtime/api/program.h"
#include "runtime/platform/process.h"
#include "runtime/session/chain_files.h"
#include "text/text_fixture.h"

namespace {

namespace fs = std::filesystem;

// The state files in a directory.
std::set<std::string> state_files(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        if (is_state_file_name(entry.path().filename())) names.insert(entry.path().filename());
    return names;
}

class ChainStart : public TextFixture {};

TEST_F(ChainStart, AProgramThatCannotStartRaises53AndLeavesNoStateFile) {
    char pattern[] = "/tmp/chain_start_test_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string before = fs::current_path();
    // Relative targets resolve against the current directory, so moving into the scratch directory
    // makes any state file they leave land where the checks below look.
    fs::current_path(directory);
    fs::create_directory(directory + "/sub");
    std::string own = executable_path();
    // The executable's own directory is searched too, because a state file could be placed beside
    // the running program rather than in the current directory.
    own = own.substr(0, own.rfind('/'));
    // That directory may already hold state files from other runs, so it is compared with this
    // snapshot rather than with an empty set.
    const std::set<std::string> own_before = state_files(own);

    // The targets cover a plain name, a name with words after it, a subdirectory, and a path
    // through a missing directory.
    for (const char* target : {"no-such-program", "no-such-program.bas with words",
                               "sub/no-such-program", "sub/missing/no-such-program.exe"}) {
        SCOPED_TRACE(target);
        screen(12);
        chain_statement(temp_of(target));
        EXPECT_EQ(take_error(), 53u);
        EXPECT_EQ(state_files(directory), std::set<std::string>{});
        EXPECT_EQ(state_files(directory + "/sub"), std::set<std::string>{});
        EXPECT_EQ(state_files(own), own_before);
    }
    // The old directory is restored before removal so the process is not left in a deleted
    // directory.
    fs::current_path(before);
    fs::remove_all(directory);
}

}  // namespace

// CHAIN between two real programs: the first draws a screen and chains, ends
// with status 0, and the second finds the same pixels, cells, cursor and
// palette, and its command string without the marker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

// Runs the chaining program (which must end with status 0) with a result
// file in the directory and the case, and answers the line the chained
// program wrote into the result file.
std::string chained_result(const std::string& chain_from, const std::string& directory,
                           const char* which, const ProgramStart& start = {}) {
    const std::string result = directory + "/result.txt";
    XSession x;
    ProgramUnderTest program(chain_from, {result, which}, start);
    const auto status = program.wait_for_exit(60s);
    EXPECT_TRUE(status) << "the chaining program did not end";
    if (status) { EXPECT_EQ(*status, 0); }
    std::string text;
    for (int i = 0; i < 600 && text.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        std::ifstream in(result);
        std::getline(in, text);
    }
    return text;
}

std::string scratch_directory() {
    char pattern[] = "/tmp/chain_e2e_XXXXXX";
    return mkdtemp(pattern);
}

std::string handed_over(const char* which) {
    const std::string directory = scratch_directory();
    const std::string text = chained_result(TEST_PROGRAM_DIR "/chain_from", directory, which);
    std::filesystem::remove_all(directory);
    return text;
}

TEST(Chain, CarriesAGraphicsScreenAcross) { EXPECT_EQ(handed_over("graphics"), "ok"); }

TEST(Chain, CarriesATextScreenAcross) { EXPECT_EQ(handed_over("text"), "ok"); }

// CHAIN "sub/chain_to": the program there takes the screen over, runs in its
// own directory, and has nothing to complain about on standard error.
TEST(Chain, ToAProgramInASubDirectory) {
    const std::string directory = scratch_directory();
    const std::string errors = directory + "/errors.txt";
    std::filesystem::create_directory(directory + "/sub");
    std::filesystem::copy_file(TEST_PROGRAM_DIR "/chain_from", directory + "/chain_from");
    std::filesystem::copy_file(TEST_PROGRAM_DIR "/chain_to", directory + "/sub/chain_to");
    EXPECT_EQ(chained_result(directory + "/chain_from", directory, "subdirectory", {{}, errors}),
              "ok");
    std::ifstream said(errors);
    const std::string complaints{std::istreambuf_iterator<char>(said),
                                 std::istreambuf_iterator<char>()};
    EXPECT_EQ(complaints, "");
    std::filesystem::remove_all(directory);
}

}  // namespace

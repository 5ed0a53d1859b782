// The animation's way to its first frame, seen from outside: once the window
// shows the 640 x 480 frame, the process talks to the X server over two
// connections, the window library's and one of the runtime's own (which also
// reads the keyboard's lock state), and no more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

// Inodes of the process's sockets, from its open file descriptors.
std::set<std::string> socket_inodes(int pid) {
    std::set<std::string> inodes;
    const std::string prefix = "socket:[";
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(prefix, 0) == 0)
            inodes.insert(target.substr(prefix.size(), target.size() - prefix.size() - 1));
    }
    return inodes;
}

// The process's Unix-domain stream sockets: its connections to the X server
// (the test display listens on a Unix socket only), as the program opens no
// other sockets.
int unix_stream_connections(int pid) {
    const std::set<std::string> inodes = socket_inodes(pid);
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
        // Num RefCount Protocol Flags Type St Inode [Path]
        std::istringstream fields(line);
        std::string num, references, protocol, flags, type, state, inode;
        fields >> num >> references >> protocol >> flags >> type >> state >> inode;
        if (type == "0001" && inodes.count(inode)) ++count;
    }
    return count;
}

TEST(WindowStartup, ShowsTheFirstFrameOverTwoServerConnections) {
    XSession x;
    ProgramUnderTest program(ANIMATION_PATH);
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window) << "no window titled Untitled";
    ASSERT_TRUE(x.wait_for_size(*window, 640, 480, 30s)) << "no 640 x 480 frame";
    EXPECT_EQ(unix_stream_connections(program.pid()), 2);
}

}  // namespace

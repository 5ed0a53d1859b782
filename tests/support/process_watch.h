// process_watch.h — waiting in tests for another process to end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// Polls until the process is gone, or only a zombie waiting for its parent
// to collect it; false when it still runs after a minute.
inline bool process_ends(pid_t pid) {
    for (int i = 0; i < 6000; ++i) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        if (!status.is_open()) return true;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// file_fixture.h — file statement tests: a fresh runtime text state, no open
// files, and a scratch directory of their own with helpers to put bytes into
// files and read them back.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/api/files.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"
#include "text/text_fixture.h"

class FileFixture : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        reset_file_handles();
        init_file_statements();
        char pattern[] = "/tmp/file_test_XXXXXX";
        directory_ = mkdtemp(pattern);
    }
    void TearDown() override {
        reset_file_handles();
        std::filesystem::remove_all(directory_);
        TextFixture::TearDown();
    }

    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    void put_file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string file_bytes(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // OPEN path(name) FOR mode AS #n [LEN = length].
    void open(const std::string& name, int32_t mode, int32_t n, int64_t length = -1,
              int32_t access = 0, int32_t lock = 0) const {
        file_open(temp_of(path(name)), mode, access, lock, n, length);
    }

    // A variable read with LINE INPUT # n, and with INPUT # n.
    std::string line_input(int32_t n) const {
        rt_string* v = variable_of("");
        file_line_input(n, v);
        return text_of(v);
    }
    std::string input_field(int32_t n) const {
        rt_string* v = variable_of("");
        file_input_string(n, v);
        return text_of(v);
    }

    static int open_descriptors() {
        int count = 0;
        if (DIR* d = opendir("/proc/self/fd")) {
            while (readdir(d)) ++count;
            closedir(d);
        }
        return count;
    }

    static constexpr int32_t random = 1, binary = 2, input = 3, output = 4, append = 5;

  private:
    std::string directory_;
};

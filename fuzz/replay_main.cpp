// replay_main.cpp — a fuzz target without libFuzzer: each file named, and
// each file in each folder named, goes to LLVMFuzzerTestOneInput once, in
// name order. A broken check aborts as it does under the fuzzer; otherwise
// the status is 0, or 1 when an input cannot be read or none was found.
// The normal build links every target with this, and CTest replays the
// target's corpus through it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The regular files named, or found directly in the folders named.
bool collect_inputs(int count, char** names, std::vector<fs::path>& inputs) {
    for (int i = 0; i < count; ++i) {
        const fs::path path = names[i];
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (fs::directory_iterator entry(path, error), end; !error && entry != end;
                 entry.increment(error))
                if (entry->is_regular_file()) inputs.push_back(entry->path());
        } else if (!error) {
            inputs.push_back(path);
        }
        if (error) {
            std::fprintf(stderr, "%s: %s\n", names[i], error.message().c_str());
            return false;
        }
    }
    return true;
}

// The file's bytes in a block of exactly their size, as libFuzzer passes an
// input: a read past the end is a read past the block (a sanitizer build
// reports it). An empty input is a valid pointer to nothing.
bool read_input(const fs::path& path, std::unique_ptr<uint8_t[]>& bytes, size_t& size) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff length = file.tellg();
    if (length < 0) return false;
    size = static_cast<size_t>(length);
    bytes.reset(new uint8_t[size]);
    file.seekg(0);
    return static_cast<bool>(
        file.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size)));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    if (!collect_inputs(argc - 1, argv + 1, inputs)) return 1;
    if (inputs.empty()) {
        std::fputs("no inputs to replay\n", stderr);
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& path : inputs) {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        if (!read_input(path, bytes, size)) {
            std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
            return 1;
        }
        std::printf("%s (%zu bytes)\n", path.c_str(), size);
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(bytes.get(), size);
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}

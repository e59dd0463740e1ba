// Runs a fuzz target over files, as the test suite does with every input of
// its corpus and every finding kept: each argument is a file or a folder of
// them. A crash, a sanitizer report or a broken promise ends it at the file
// named last.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz.h"
#include "runtime/files.h"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            std::vector<fs::path> in;
            for (const auto& e : fs::directory_iterator(argv[i], ec))
                if (e.is_regular_file(ec)) in.push_back(e.path());
            std::sort(in.begin(), in.end());
            files.insert(files.end(), in.begin(), in.end());
        } else {
            files.emplace_back(argv[i]);
        }
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
            return 2;
        }
    }
    // Replaying nothing would pass without showing anything.
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER... (no input given)\n", argv[0]);
        return 2;
    }
    for (const fs::path& f : files) {
        std::string why;
        const auto bytes = az::readWholeFile(f.string(), &why, az::IfEmpty::Accept);
        if (!bytes) {
            std::fprintf(stderr, "%s: %s\n", f.c_str(), why.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s\n", f.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    }
    std::fprintf(stderr, "replayed %zu inputs\n", files.size());
    return 0;
}

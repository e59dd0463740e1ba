// What the fuzz targets share: each defines LLVMFuzzerTestOneInput, which
// libFuzzer calls with inputs it makes (the clang build with AZ_FUZZ=ON),
// and replay.cpp with the files of its corpus and findings (every build,
// as a test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace az::fuzz {

inline std::string bytesOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A promise the code under test broke: a finding, as a crash would be.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

inline void check(bool holds, const std::string& what) {
    if (!holds) broken(what);
}

}  // namespace az::fuzz

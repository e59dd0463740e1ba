// Reading a file the game does not write itself: whatever stands in its
// place (a folder, a pipe, a device, something huge) is refused with a
// reason instead of hanging or filling memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace az {

// The largest file read whole: the game's own are a few MB.
constexpr uint64_t kMaxWholeFile = 64u << 20;

// Reads a whole file: a regular file of at most kMaxWholeFile bytes, opened
// without blocking. On failure says why, as one short phrase.
std::optional<std::string> readWholeFile(const std::string& path, std::string* why);

// The folder of the running program, where what it brings along is looked
// for (the current folder when the system cannot tell).
std::filesystem::path executableFolder();

}  // namespace az

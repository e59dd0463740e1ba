// Reading a file the game does not write itself: whatever stands in its
// place (a folder, a pipe, a device, something huge) is refused with a
// reason instead of hanging or filling memory. And writing one of the
// driver's (a screenshot, a recording) without waiting on a pipe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace az {

// The largest file read whole: the game's own are a few MB.
constexpr uint64_t kMaxWholeFile = 64u << 20;

// What an empty file is to its reader: a fault (a picture, a tune), or
// nothing to do (a script).
enum class IfEmpty { Refuse, Accept };

// Reads a whole file: a regular file of at most kMaxWholeFile bytes, opened
// without blocking. On failure says why, as one short phrase.
std::optional<std::string> readWholeFile(const std::string& path, std::string* why, IfEmpty empty = IfEmpty::Refuse);

// Opens PATH to write, made or emptied: a regular file, or a device such as
// /dev/null. A folder, a named pipe or a socket in its place is refused, not
// waited on. With READBACK it can be read as well. The descriptor, or -1
// with why as one short phrase.
int openForWriting(const std::string& path, std::string* why, bool readBack = false);

// Writes BYTES as the whole of PATH (opened as openForWriting does), every
// write and the close checked; false with why.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* why);

// The folder of the running program, where what it brings along is looked
// for (the current folder when the system cannot tell).
std::filesystem::path executableFolder();

}  // namespace az

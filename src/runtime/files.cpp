#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace az {

namespace {

// What stands at a path, when it is not a regular file.
std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::string* why, IfEmpty empty) {
    // Only a regular file is read: a folder, a pipe or a device put in its
    // place is refused before it is opened, and once more on what was opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *why = errno == ENOENT ? "missing" : std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (*why = kindOf(st.st_mode); !why->empty()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ENOENT ? "missing" : std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) {
        *why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (*why = kindOf(st.st_mode); !why->empty()) return std::nullopt;
    if (st.st_size <= 0 && empty == IfEmpty::Refuse) {
        *why = "empty";
        return std::nullopt;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxWholeFile) {
        *why = "too big (" + std::to_string(st.st_size) + " bytes, more than " + std::to_string(kMaxWholeFile >> 20) + " MiB)";
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;  // shrunk while being read: take what is there
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    if (bytes.empty() && empty == IfEmpty::Refuse) {
        *why = "empty";
        return std::nullopt;
    }
    return bytes;
}

int openForWriting(const std::string& path, std::string* why, bool readBack) {
    // A device is written to (/dev/null, /dev/full), a regular file made or
    // emptied; what would block or cannot be a file is refused.
    auto refused = [](mode_t mode) { return !S_ISREG(mode) && !S_ISCHR(mode); };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && refused(st.st_mode)) {
        *why = kindOf(st.st_mode);
        return -1;
    }
    const int fd =
        ::open(path.c_str(), (readBack ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A named pipe put there meanwhile, that nobody reads.
        *why =
            errno == ENXIO && ::stat(path.c_str(), &st) == 0 && refused(st.st_mode) ? kindOf(st.st_mode) : std::strerror(errno);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (refused(st.st_mode)) {
        *why = kindOf(st.st_mode);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* why) {
    const int fd = openForWriting(path, why);
    if (fd < 0) return false;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            *why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}  // namespace az

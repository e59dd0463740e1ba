/*
 * Writes the mixed float output as a 16-bit stereo PCM WAV at kMediaRate. open writes a 44-byte
 * header with zero sizes, write clamps and converts the samples in blocks, and close seeks back to
 * fill in the RIFF and data sizes. level reads the newest samples back from the file through the
 * same descriptor while the recording goes on. Every failed write goes through failed, which keeps
 * the reason, closes the stream and clears file_; after that, write, close and level do nothing.
 */
#include "media/recording.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/files.h"

namespace az {

namespace {

// Little-endian numbers for the WAV header; false when the write failed.
bool put16(std::FILE* f, uint16_t v) {
    // Low byte first, so the header is little-endian whatever the host's byte order.
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    return std::fwrite(b, 1, 2, f) == 2;
}
bool put32(std::FILE* f, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}
bool put(std::FILE* f, const char* text) { return std::fwrite(text, 1, std::strlen(text), f) == std::strlen(text); }

}  // namespace

void WavRecording::open(const std::string& path) {
    path_ = path;
    // Read back by `expect sound` while it is written.
    std::string why;
    const int fd = openForWriting(path_, &why, true);
    // The stream is opened for reading too, so that level can read it back. The descriptor is
    // closed here only when fdopen did not take it over.
    if (fd < 0 || !(file_ = ::fdopen(fd, "w+b"))) {
        failure_ = "cannot write the audio recording " + path_ + ": " + (fd < 0 ? why : std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return;
    }
    open_ = true;
    // Sizes are filled in when the recording closes.
    const bool ok = put(file_, "RIFF") && put32(file_, 0) && put(file_, "WAVEfmt ") && put32(file_, 16) && put16(file_, 1)  // PCM
                    && put16(file_, 2) && put32(file_, kMediaRate) && put32(file_, kMediaRate * 4) && put16(file_, 4) &&
                    put16(file_, 16) && put(file_, "data") && put32(file_, 0);
    // The header claims a byte rate of kMediaRate*4 = 176400 and a block of 4 bytes (2 channels of
    // 2 bytes). errno is that of the failed write; failed turns 0 into EIO.
    if (!ok) failed(errno);
}

void WavRecording::failed(int error) {
    failure_ = "cannot write the audio recording " + path_ + ": " + std::strerror(error ? error : EIO);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    open_ = false;
}

void WavRecording::write(const float* data, int frames) {
    if (!file_) return;
    // A WAV file holds at most 4 GiB of samples (6 hours 45 minutes).
    constexpr uint64_t kMaxFrames = (UINT32_MAX - 36) / 4;
    // At 4 bytes a frame, with the RIFF size being 36 plus the data bytes, this cap keeps both
    // header fields within 32 bits.
    if (frames_ + uint64_t(frames) > kMaxFrames) {
        close();
        log_.problem("the audio recording " + path_ + " is full (4 GiB); it stops here");
        return;
    }
    int16_t buf[2 * 1024];
    for (int done = 0; done < frames;) {
        // Blocks of at most 1024 frames fit the 2048-sample buffer.
        int n = std::min(frames - done, 1024);
        for (int i = 0; i < 2 * n; ++i) {
            float v = std::clamp(data[2 * done + i], -1.0f, 1.0f);
            // Clamped, then scaled by 32767, so -1.0 becomes -32767 and -32768 never occurs.
            buf[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
        }
        if (std::fwrite(buf, sizeof(int16_t), 2 * size_t(n), file_) != 2 * size_t(n)) return failed(errno);
        done += n;
    }
    // Reached only when every block was written; a failure returns before this.
    frames_ += frames;
}

void WavRecording::close() {
    if (!file_) return;
    // The RIFF size goes at byte 4 and the data size at byte 40. One second of sound makes 176400
    // data bytes and a RIFF size of 176436.
    const uint64_t bytes = frames_ * 4;
    // The sizes, then everything on its way to the disk: any of it can
    // find the disk full.
    const bool ok = std::fseek(file_, 4, SEEK_SET) == 0 &&
                    put32(file_, static_cast<uint32_t>(std::min<uint64_t>(36 + bytes, UINT32_MAX))) &&
                    std::fseek(file_, 40, SEEK_SET) == 0 &&
                    put32(file_, static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX))) && std::fflush(file_) == 0;
    if (!ok) return failed(errno);
    // file_ is cleared before fclose, so a failure there is reported without closing the stream
    // twice.
    std::FILE* f = file_;
    file_ = nullptr;
    open_ = false;
    if (std::fclose(f) != 0) failed(errno);
}

std::optional<double> WavRecording::level(int64_t ms) {
    if (!file_ || ms <= 0) return std::nullopt;
    // Flushed so that bytes still in the stdio buffer are in the file for pread to read.
    if (std::fflush(file_) != 0) {
        failed(errno);
        return std::nullopt;
    }
    // For example, 100 ms gives 4410 frames, or 8820 samples, read from byte 44 + (frames_ -
    // 4410)*4.
    const int64_t frames = ms * kMediaRate / 1000;
    if (frames > static_cast<int64_t>(frames_)) return std::nullopt;
    // Listen to the file itself, as it is being written: 16-bit stereo
    // after a 44-byte header.
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    char* to = reinterpret_cast<char*>(pcm.data());
    const size_t want = pcm.size() * sizeof(int16_t);
    off_t at = 44 + static_cast<off_t>((frames_ - uint64_t(frames)) * 4);
    for (size_t got = 0; got < want;) {
        // pread leaves the stream's position at the end, so writing carries on there. Short reads
        // loop, and an end of file or error gives nullopt.
        const ssize_t n = ::pread(fileno(file_), to + got, want - got, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += size_t(n);
        at += n;
    }
    double sum = 0;
    // Each sample is scaled to -1..1 before squaring; the root of the mean runs over both channels
    // together.
    for (int16_t v : pcm) sum += (v / 32768.0) * (v / 32768.0);
    return std::sqrt(sum / static_cast<double>(pcm.size()));
}

}  // namespace az

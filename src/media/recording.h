// The mixed output written to a WAV file (16-bit stereo at 44100 Hz), as the
// driver's --audio-out asks for, and read back while it is written.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "media/sound.h"

namespace az {

class WavRecording {
public:
    explicit WavRecording(const MediaLog& log) : log_(log) {}
    ~WavRecording() { close(); }
    WavRecording(const WavRecording&) = delete;
    WavRecording& operator=(const WavRecording&) = delete;

    // Starts the recording into PATH; failure() says why when it cannot.
    void open(const std::string& path);
    // Whether samples written go to the file; read from any thread.
    bool isOpen() const { return open_; }
    // Appends FRAMES stereo frames.
    void write(const float* data, int frames);
    // Puts the sizes in the header and closes the recording.
    void close();
    // Why the recording stopped short: it could not be made, or a write
    // failed (a full disk). Empty while all is well.
    const std::string& failure() const { return failure_; }
    // The loudness (RMS, 0 to 1) of the last MS milliseconds, read back from
    // the file; nullopt when it is not open or shorter.
    std::optional<double> level(int64_t ms);

private:
    // Stops the recording at the first failed write, saying why.
    void failed(int error);

    const MediaLog& log_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::atomic<bool> open_{false};
    uint64_t frames_ = 0;
    std::string failure_;
};

}  // namespace az

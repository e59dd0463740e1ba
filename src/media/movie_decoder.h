// The movie decoder: FFmpeg reading the video and sound of a SWF. It lives
// in a module of its own, agent-zaza-movie.so, loaded the first time a movie
// is asked for: FFmpeg and the many libraries it brings take longer to load
// than the whole window system, and the first scene does not wait for them.
// The player (movie.cpp) sees only this interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace az {

// The rate of the sound a decoder gives, that of the game's mixer.
inline constexpr int kSoundRate = 44100;

class MovieDecoder {
public:
    virtual ~MovieDecoder() = default;

    // The size of its frames; 0 x 0 when it has no video.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool hasVideo() const = 0;
    // The current frame's number from 0; -1 before the first.
    virtual int frameNum() const = 0;
    virtual bool videoEnded() const = 0;
    virtual bool soundEnded() const = 0;

    // Makes the frame due at ELAPSED ms the current one; true when it changed.
    virtual bool advanceVideo(double elapsed) = 0;
    // The time of the next frame after the current one, if decoded already
    // or still to come.
    virtual std::optional<double> nextFrameMs() const = 0;
    // The current frame at W x H as premultiplied ARGB32 (opaque).
    virtual const std::vector<uint32_t>* picture(int w, int h) = 0;
    // Adds the next FRAMES frames of its sound (kSoundRate, stereo) to OUT.
    virtual void mixInto(float* out, int frames) = 0;
    // What was found wrong with the movie while it was decoded (a frame
    // left out, a change of form mid-stream), once: empty when nothing was,
    // or when it has been taken already.
    virtual std::string takeProblem() = 0;
};

// The module's one entry: opens the movie from BYTES, the whole file of an
// uncompressed SWF (taken over). Null with WHY when it cannot play. Setting
// CANCELLED from another thread makes the opening give up soon (null); the
// decoder returned no longer looks at it.
using OpenMovieFn = MovieDecoder* (*)(std::string* bytes, const std::atomic<bool>* cancelled, std::string* why);
inline constexpr const char* kMovieModule = "agent-zaza-movie.so";
inline constexpr const char* kOpenMovieEntry = "az_open_movie";

}  // namespace az

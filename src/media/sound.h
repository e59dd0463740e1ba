// What the parts of the media system share: a source of sound, the time in
// samples, and where their one-line reports go.
#pragma once

#include <cstdint>
#include <string>

#include "media/media_options.h"

namespace az {

// A source of sound mixed into the output: the sequencer, a playing movie.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Adds FRAMES stereo frames of 44100 Hz float samples to OUT.
    virtual void mixInto(float* out, int frames) = 0;
};

// Samples of output at game time MS, kept within range for any time.
int64_t samplesAt(int64_t ms);
// A game time MS after AT, held at the end of time.
int64_t later(int64_t at, int64_t ms);

// The file name at the end of a path ("01.mid").
std::string baseName(const std::string& path);

// Puts the calling thread behind the scene that is coming on screen: a
// soundfont or a movie loading in the background does not slow it.
void workBehindTheScene();

// Where the media's one-line reports go: the media system's log sink, which
// the parts read as it is when they report.
class MediaLog {
public:
    explicit MediaLog(const MediaLogSink& sink) : sink_(sink) {}
    // What went wrong with a file or a device.
    void problem(const std::string& msg) const { say(MediaLogLevel::Problem, msg); }
    // What is worth knowing (which soundfont plays).
    void note(const std::string& msg) const { say(MediaLogLevel::Note, msg); }

private:
    void say(MediaLogLevel level, const std::string& msg) const {
        if (sink_) sink_(level, msg);
    }
    const MediaLogSink& sink_;
};

}  // namespace az

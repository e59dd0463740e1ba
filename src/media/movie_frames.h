// What the movie decoder makes of the frames FFmpeg decodes: each sound
// frame and each picture is checked before it is converted, and the
// converters are set up again when a frame comes in another form than the
// one before it (a SWF may change its sound's channels or rate, or its
// pictures' size, mid-stream, whatever its headers say). Part of the
// decoder module (movie_decoder.h); the game itself does not link FFmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

struct SwrContext;
struct SwsContext;

namespace az {

// Why a decoded sound frame cannot be converted; empty when it can.
std::string soundFrameProblem(const AVFrame* f);
// Why a decoded picture cannot be converted; empty when it can.
std::string pictureFrameProblem(const AVFrame* f);

// The form of a stream of sound: channels, sample format and rate.
struct SoundForm {
    AVChannelLayout layout{};
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int rate = 0;

    SoundForm() = default;
    explicit SoundForm(const AVFrame* f);
    SoundForm(const SoundForm& o);
    SoundForm& operator=(const SoundForm& o);
    ~SoundForm();
    bool operator==(const SoundForm& o) const;
    // "stereo 44100 Hz fltp"
    std::string describe() const;
};

// Turns decoded sound into the mixer's: interleaved stereo float samples at
// kSoundRate.
class SoundConverter {
public:
    SoundConverter();
    ~SoundConverter();
    SoundConverter(const SoundConverter&) = delete;
    SoundConverter& operator=(const SoundConverter&) = delete;

    // Converts COUNT samples of frame F from sample FROM on, appending them
    // to OUT. A frame in another form than the one before is converted by a
    // converter set up for it, after what the old one still held. False,
    // with WHY, when the frame cannot be converted: nothing is appended.
    bool convert(const AVFrame* f, int from, int count, std::vector<float>& out, std::string* why);

    // The form it converts; nothing before the first frame.
    const SoundForm* form() const { return swr_ ? &form_ : nullptr; }
    // How many times it was set up: once for the first frame, and again at
    // each change of form.
    int setUps() const { return setUps_; }

private:
    bool setUp(const SoundForm& form, std::string* why);
    void drain(std::vector<float>& out);

    struct Free {
        void operator()(SwrContext* s) const;
    };
    std::unique_ptr<SwrContext, Free> swr_;
    SoundForm form_;
    int setUps_ = 0;
};

// Scales a decoded picture to opaque ARGB32 pixels of a given size.
class PictureConverter {
public:
    PictureConverter();
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Fills OUT with frame F scaled to W x H; false when it cannot be.
    bool convert(const AVFrame* f, int w, int h, std::vector<uint32_t>& out);

private:
    struct Free {
        void operator()(SwsContext* s) const;
    };
    std::unique_ptr<SwsContext, Free> sws_;
    int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
    int srcFormat_ = -1;
};

// "64x48 yuv420p"
std::string describePicture(const AVFrame* f);

}  // namespace az

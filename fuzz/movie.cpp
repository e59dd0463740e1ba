// A movie file read as the player reads it: a compressed one inflated, its
// header read, then opened by the movie decoder and played for a bounded
// number of frames, each frame converted for the screen, with the sound
// that goes with them. Whatever the bytes, it plays or says why not.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "fuzz/fuzz.h"
#include "media/internal.h"
#include "media/movie_decoder.h"

// The decoder module's entry, linked in here.
extern "C" az::MovieDecoder* az_open_movie(std::string* bytes, const std::atomic<bool>* cancelled, std::string* why);

namespace {

using az::fuzz::check;

// Frames played from each movie, and the sound heard with each.
constexpr int kFrames = 24;
constexpr int kSoundFrames = az::kSoundRate / 15;
// The player's rectangle on the end scene; a movie is shown in it whole.
constexpr int kShownW = 249, kShownH = 113;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    az::SwfFile swf = az::readSwfFile(az::fuzz::bytesOf(data, size));
    if (swf.bytes.empty()) {
        check(!swf.why.empty(), "no movie and no reason");
        return 0;
    }
    check(swf.frameCount >= 0 && swf.frameCount <= 0xFFFF, "a header of " + std::to_string(swf.frameCount) + " frames");
    std::string why;
    std::unique_ptr<az::MovieDecoder> movie(az_open_movie(&swf.bytes, nullptr, &why));
    if (!movie) {
        check(!why.empty(), "the decoder opens no movie and says nothing");
        return 0;
    }
    check(!movie->hasVideo() || (movie->width() > 0 && movie->height() > 0), "a video without a size");
    std::vector<float> sound(size_t(kSoundFrames) * 2);
    double elapsed = 0;
    for (int i = 0; i < kFrames; ++i) {
        movie->advanceVideo(elapsed);
        if (movie->hasVideo() && movie->frameNum() >= 0) {
            // At a size of the screen, and at its own when that is small.
            const double scale = std::min(double(kShownW) / movie->width(), double(kShownH) / movie->height());
            const int w = std::max(1, int(std::lround(movie->width() * scale)));
            const int h = std::max(1, int(std::lround(movie->height() * scale)));
            if (const auto* px = movie->picture(w, h)) check(px->size() == size_t(w) * size_t(h), "a picture of another size");
            if (int64_t(movie->width()) * movie->height() <= 512 * 512) movie->picture(movie->width(), movie->height());
        }
        std::fill(sound.begin(), sound.end(), 0.0f);
        movie->mixInto(sound.data(), kSoundFrames);
        for (float s : sound) check(std::isfinite(s), "sound that is not a number");
        const auto next = movie->nextFrameMs();
        if (!next && movie->videoEnded() && movie->soundEnded()) break;
        // The next frame, or a frame's time later; a movie may say any time.
        elapsed = next && std::isfinite(*next) && *next > elapsed ? std::min(*next, elapsed + 1000.0) : elapsed + 1000.0 / 15;
    }
    return 0;
}

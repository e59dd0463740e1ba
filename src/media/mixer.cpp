#include "media/mixer.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace az {

namespace {

// The sound libraries under SDL (ALSA) write their own complaints to
// stderr when there is no device; the game says it in one line instead.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }

private:
    int saved_ = -1;
};

}  // namespace

Mixer::Mixer(Clock& clock, MediaOptions options, const MediaLog& log)
    : clock_(clock), options_(std::move(options)), log_(log), recording_(log) {
    // Game time already gone by before the media came is not recorded.
    mixed_ = samplesAt(clock_.now());
    if (!options_.wavOut.empty()) recording_.open(options_.wavOut);
}

Mixer::~Mixer() {
    if (const unsigned d = device_.exchange(0)) SDL_CloseAudioDevice(d);
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::addResident(SoundSource& s) { residents_.push_back(&s); }

void Mixer::addSource(SoundSource* s) {
    std::lock_guard lock(mu_);
    sources_.push_back(s);
}

void Mixer::removeSource(SoundSource* s) {
    std::lock_guard lock(mu_);
    std::erase(sources_, s);
}

void Mixer::audioCallback(void* user, uint8_t* stream, int len) {
    static_cast<Mixer*>(user)->deviceBuffer(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void Mixer::deviceBuffer(float* out, int frames) {
    // The residents' state is their own: the handlers go on meanwhile,
    // however long they take.
    mixResidents(out, frames);
    std::lock_guard lock(mu_);
    mixSources(out, frames);
    recording_.write(out, frames);
    mixed_ += frames;
}

void Mixer::mixResidents(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (SoundSource* s : residents_) s->mixInto(out, frames);
}

void Mixer::mixSources(float* out, int frames) {
    for (SoundSource* s : sources_) s->mixInto(out, frames);
}

void Mixer::advanceToLocked(int64_t gameMs) {
    const int64_t target = samplesAt(gameMs);
    // Nobody hears it: time passes, nothing is synthesised.
    if (!listening()) {
        mixed_ = std::max(mixed_, target);
        return;
    }
    constexpr int kChunk = 1024;
    if (scratch_.size() < 2 * kChunk) scratch_.resize(2 * kChunk);
    while (mixed_ < target) {
        int n = static_cast<int>(std::min<int64_t>(kChunk, target - mixed_));
        mixResidents(scratch_.data(), n);
        mixSources(scratch_.data(), n);
        recording_.write(scratch_.data(), n);
        mixed_ += n;
    }
}

void Mixer::catchUp() {
    if (device_) return;  // the device's thread mixes as it plays
    std::lock_guard lock(mu_);
    advanceToLocked(clock_.now());
}

void Mixer::advanceTo(int64_t gameMs) {
    if (device_) return;
    std::lock_guard lock(mu_);
    advanceToLocked(gameMs);
}

bool Mixer::openDevice() {
    if (options_.audio != MediaOptions::Audio::Device || deviceTried_) return false;
    deviceTried_ = true;
    // Until now nothing heard the stream: it starts from the present.
    catchUp();
    open();
    return true;
}

void Mixer::open() {
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("no sound: cannot start SDL audio: ") + SDL_GetError();
        } else {
            sdlAudio_ = true;
            SDL_AudioSpec want{}, have{};
            want.freq = kMediaRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 2048;
            want.callback = audioCallback;
            want.userdata = this;
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!device_) {
                why = std::string("no sound: cannot open the audio device: ") + SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                sdlAudio_ = false;
            }
        }
    }
    if (!why.empty()) {
        log_.problem(why + "; the game runs on without it");
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void Mixer::finish() {
    // The device goes first, then the tail is recorded.
    if (device_) {
        // A buffer it is mixing still counts as the device's.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    } else {
        catchUp();
    }
    std::lock_guard lock(mu_);
    recording_.close();
}

std::optional<double> Mixer::recordedLevel(int64_t ms) {
    catchUp();
    std::lock_guard lock(mu_);
    return recording_.level(ms);
}

std::string Mixer::recordingFailure() const {
    std::lock_guard lock(mu_);
    return recording_.failure();
}

std::string Mixer::finishRecording() {
    catchUp();
    std::lock_guard lock(mu_);
    recording_.close();
    return recording_.failure();
}

}  // namespace az

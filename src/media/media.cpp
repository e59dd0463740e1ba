#include "media/media.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "media/internal.h"
#include "runtime/files.h"
#include "runtime/scale.h"

namespace az {

namespace {

// FluidSynth would otherwise talk on stderr itself; the game says what went
// wrong in its own single line.
void quietFluid(int, const char*, void*) {}

}  // namespace

const FluidSynth& fluid() {
    static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "FluidSynth 2 is libfluidsynth.so.3");
    static const FluidSynth lib = [] {
        FluidSynth f;
        void* h = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = dlerror();
            f.error = std::string("FluidSynth cannot be loaded (") + (e ? e : "libfluidsynth.so.3") + ")";
            return f;
        }
        std::string missing;
#define AZ_FLUID_LOAD(name)                                       \
    f.name = reinterpret_cast<decltype(f.name)>(dlsym(h, #name)); \
    if (!f.name) missing = #name;
        AZ_FLUID_FUNCTIONS(AZ_FLUID_LOAD)
#undef AZ_FLUID_LOAD
        if (!missing.empty()) {
            f = FluidSynth{};
            f.error = "FluidSynth has no " + missing;
            return f;
        }
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            f.fluid_set_log_function(level, quietFluid, nullptr);
        return f;
    }();
    return lib;
}

namespace {

// The General MIDI soundfonts Debian installs, best first.
std::string findSoundfont() {
    const std::string dir = "/usr/share/sounds/sf2/";
    for (const char* name : {"FluidR3_GM.sf2", "TimGM6mb.sf2", "default-GM.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir + name, ec)) return dir + name;
    }
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".sf2" && e.is_regular_file(ec)) found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

// Little-endian numbers for the WAV header; false when the write failed.
bool put16(std::FILE* f, uint16_t v) {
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

void workBehindTheScene() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); }

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ------------------------------------------------------------------ Impl

void MediaSystem::Impl::audioCallback(void* user, uint8_t* stream, int len) {
    auto* m = static_cast<MediaSystem::Impl*>(user);
    m->deviceBuffer(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

MediaSystem::Impl::Impl(Clock& c, MediaOptions o) : clock(c), opt(std::move(o)) {
    sink = [](LogLevel, const std::string& msg) { std::fprintf(stderr, "agent-zaza: %s\n", msg.c_str()); };
    // Game time already gone by before the media came is not recorded.
    mixed = samplesAt(clock.now());
}

MediaSystem::Impl::~Impl() {
    if (loader.joinable()) loader.join();
    if (device) SDL_CloseAudioDevice(device);
    if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (player) fluid().delete_fluid_player(player);
    if (synth) fluid().delete_fluid_synth(synth);
    if (settings) fluid().delete_fluid_settings(settings);
    closeWav();
}

void MediaSystem::Impl::problem(const std::string& msg) {
    if (sink) sink(LogLevel::Problem, msg);
}
void MediaSystem::Impl::note(const std::string& msg) {
    if (sink) sink(LogLevel::Note, msg);
}

bool MediaSystem::Impl::ensureSynth(const std::vector<std::pair<int, int>>& presets) {
    if (synth || loading) return true;
    if (synthTried) return false;
    synthTried = true;
    std::string sf = opt.soundfont.empty() ? findSoundfont() : opt.soundfont;
    if (sf.empty()) {
        problem(
            "music: no General MIDI soundfont in /usr/share/sounds/sf2 (install fluid-soundfont-gm); playing without "
            "music");
        return false;
    }
    if (device) {
        loading = true;
        loader = std::thread([this, sf, presets] { loadInBackground(sf, presets); });
        return true;
    }
    std::string why;
    fluid_synth_t* made = makeSynth(sf, &why);
    if (!made) {
        problem("music: " + why + "; playing without music");
        return false;
    }
    synth = made;
    sfPath = sf;
    note("music: soundfont " + sf);
    return true;
}

fluid_synth_t* MediaSystem::Impl::makeSynth(const std::string& sf, std::string* why) {
    if (!fluid().error.empty()) {
        *why = fluid().error;
        return nullptr;
    }
    settings = fluid().new_fluid_settings();
    fluid().fluid_settings_setnum(settings, "synth.sample-rate", MediaSystem::kRate);
    fluid().fluid_settings_setnum(settings, "synth.gain", 0.5);
    // Only the samples of the instruments chosen are read, when they are
    // chosen: a General MIDI soundfont is mostly instruments no tune plays.
    fluid().fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    // Locking the samples in memory stalls the other threads' page faults
    // while it runs (and a desktop user may lock only a few MB anyway).
    fluid().fluid_settings_setint(settings, "synth.lock-memory", 0);
    // With a device the instruments are read before the tune plays, each
    // held by a channel of its own (see holdPresets).
    if (device) {
        fluid().fluid_settings_setint(settings, "synth.midi-channels", kTuneChannels + kHoldChannels);
        holdLimit = kTuneChannels + kHoldChannels;
    }
    fluid_synth_t* made = fluid().new_fluid_synth(settings);
    if (made) sfontId = fluid().fluid_synth_sfload(made, sf.c_str(), 1);
    if (made && sfontId != FLUID_FAILED) return made;
    if (made) fluid().delete_fluid_synth(made);
    fluid().delete_fluid_settings(settings);
    settings = nullptr;
    holdLimit = kTuneChannels;
    *why = "cannot load the soundfont " + sf;
    return nullptr;
}

void MediaSystem::Impl::loadInBackground(std::string sf, std::vector<std::pair<int, int>> presets) {
    workBehindTheScene();
    std::string why;
    fluid_synth_t* made = makeSynth(sf, &why);
    // The first tune's instruments are read before the audio thread has
    // the synthesiser: its first buffer can play the first note.
    if (made) holdPresets(made, presets);
    std::lock_guard lock(mu);
    loading = false;
    if (!made) {
        if (live) problem("music: " + why + "; playing without music");
        // What was given for the tune is dropped: there is nothing to play.
        {
            std::lock_guard plock(pendingMu);
            pending.clear();
            applied = issued;
        }
        playerOwner = nullptr;
        tune.clear();
        playIssued = false;
        return;
    }
    sfPath = sf;
    if (live) note("music: soundfont " + sf);
    // The audio thread takes it from its next buffer on.
    synth = made;
}

void MediaSystem::Impl::holdPresets(fluid_synth_t* s, const std::vector<std::pair<int, int>>& presets) {
    for (auto [bank, program] : presets) {
        // The synthesiser falls back like this when a bank lacks the program.
        const std::pair<int, int> fallback = bank == 128 ? std::pair(128, 0) : std::pair(0, program);
        for (const auto& p : {std::pair(bank, program), fallback}) {
            if (held.count(p)) break;
            const int channel = holdLimit - 1 - int(held.size());
            if (channel < kTuneChannels) return;
            if (fluid().fluid_synth_program_select(s, channel, sfontId, p.first, p.second) == FLUID_OK) {
                held.insert(p);
                break;
            }
        }
    }
}

void MediaSystem::Impl::releasePresets() {
    // A reset of the synthesiser has set every channel to its first instrument.
    held.clear();
}

bool MediaSystem::Impl::tuneSounding() const {
    if (!playerOwner) return false;
    if (!listening()) return silentStart >= 0 && double(clock.now() - silentStart) < silentLength;
    // With a device: as the audio thread last saw it, or as it will be when
    // it has carried out what was given.
    if (device) return playIssued && (applied != issued || synthSounding);
    return playerSounding();
}

bool MediaSystem::Impl::playerSounding() const {
    if (!player || fluid().fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) return false;
    // The player does not always say when it is done: its ticks do. It
    // counts its length over every event, so that is asked once a tune.
    if (playerTicks <= 0) playerTicks = fluid().fluid_player_get_total_ticks(player);
    return playerTicks <= 0 || fluid().fluid_player_get_current_tick(player) < playerTicks;
}

void MediaSystem::Impl::onSynth(std::function<void()> fn) {
    if (!device) {
        fn();
        return;
    }
    std::lock_guard lock(pendingMu);
    pending.push_back(std::move(fn));
    ++issued;
}

void MediaSystem::Impl::deviceBuffer(float* out, int frames) {
    std::vector<std::function<void()>> todo;
    uint64_t upTo = 0;
    {
        std::lock_guard lock(mu);
        // Until the soundfont is loaded the commands wait, and only the
        // sound sources play.
        if (synth) {
            {
                std::lock_guard plock(pendingMu);
                todo.swap(pending);
                upTo = issued;
            }
            for (auto& fn : todo) fn();
            applied = upTo;
            synthSounding = playerSounding();
        }
    }
    // The synthesiser and its player are this thread's alone: the handlers
    // go on meanwhile, however long it takes.
    synthesise(out, frames);
    std::lock_guard lock(mu);
    synthSounding = playerSounding();
    mixSources(out, frames);
    writeWav(out, frames);
    mixed += frames;
}

void MediaSystem::Impl::mix(float* out, int frames) {
    synthesise(out, frames);
    mixSources(out, frames);
}

void MediaSystem::Impl::synthesise(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    if (synth) {
        quietSamples = playerSounding() ? 0 : quietSamples + frames;
        const float target = player ? 1.0f : 0.0f;
        // Nothing to hear any more: the synthesiser rests.
        if (synthLevel > 0 || target > 0 || quietSamples < 3 * MediaSystem::kRate) {
            if (synthBuf.size() < size_t(2 * frames)) synthBuf.resize(2 * frames);
            fluid().fluid_synth_write_float(synth, frames, synthBuf.data(), 0, 2, synthBuf.data(), 1, 2);
            constexpr float kStep = 1.0f / (MediaSystem::kRate / 200);  // 5 ms
            for (int i = 0; i < frames; ++i) {
                if (synthLevel < target)
                    synthLevel = std::min(target, synthLevel + kStep);
                else if (synthLevel > target)
                    synthLevel = std::max(target, synthLevel - kStep);
                out[2 * i] += synthBuf[2 * i] * synthLevel;
                out[2 * i + 1] += synthBuf[2 * i + 1] * synthLevel;
            }
        }
    }
}

void MediaSystem::Impl::mixSources(float* out, int frames) {
    for (SoundSource* s : sources) s->mixInto(out, frames);
}

int64_t samplesAt(int64_t ms) {
    constexpr int64_t kLimit = INT64_MAX / MediaSystem::kRate;
    return std::clamp(ms, -kLimit, kLimit) * MediaSystem::kRate / 1000;
}

int64_t later(int64_t at, int64_t ms) {
    if (ms > 0 && at > INT64_MAX - ms) return INT64_MAX;
    return at + ms;
}

void MediaSystem::Impl::advanceToLocked(int64_t gameMs) {
    const int64_t target = samplesAt(gameMs);
    // Nobody hears it: time passes, nothing is synthesised.
    if (!listening()) {
        mixed = std::max(mixed, target);
        return;
    }
    constexpr int kChunk = 1024;
    if (scratch.size() < 2 * kChunk) scratch.resize(2 * kChunk);
    while (mixed < target) {
        int n = static_cast<int>(std::min<int64_t>(kChunk, target - mixed));
        mix(scratch.data(), n);
        writeWav(scratch.data(), n);
        mixed += n;
    }
}

void MediaSystem::Impl::sync() {
    if (device || !live) return;  // the device's thread mixes as it plays
    std::lock_guard lock(mu);
    advanceToLocked(clock.now());
}

void MediaSystem::Impl::openWav() {
    if (opt.wavOut.empty()) return;
    // Read back by `expect sound` while it is written.
    std::string why;
    const int fd = openForWriting(opt.wavOut, &why, true);
    if (fd < 0 || !(wav = ::fdopen(fd, "w+b"))) {
        wavFailure = "cannot write the audio recording " + opt.wavOut + ": " + (fd < 0 ? why : std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return;
    }
    // Sizes are filled in when the recording closes.
    const bool ok = put(wav, "RIFF") && put32(wav, 0) && put(wav, "WAVEfmt ") && put32(wav, 16) && put16(wav, 1)  // PCM
                    && put16(wav, 2) && put32(wav, MediaSystem::kRate) && put32(wav, MediaSystem::kRate * 4) && put16(wav, 4) &&
                    put16(wav, 16) && put(wav, "data") && put32(wav, 0);
    if (!ok) wavFailed(errno);
}

void MediaSystem::Impl::wavFailed(int error) {
    wavFailure = "cannot write the audio recording " + opt.wavOut + ": " + std::strerror(error ? error : EIO);
    if (wav) std::fclose(wav);
    wav = nullptr;
}

void MediaSystem::Impl::writeWav(const float* data, int frames) {
    if (!wav) return;
    // A WAV file holds at most 4 GiB of samples (6 hours 45 minutes).
    constexpr uint64_t kMaxFrames = (UINT32_MAX - 36) / 4;
    if (wavFrames + uint64_t(frames) > kMaxFrames) {
        closeWav();
        problem("the audio recording " + opt.wavOut + " is full (4 GiB); it stops here");
        return;
    }
    int16_t buf[2 * 1024];
    for (int done = 0; done < frames;) {
        int n = std::min(frames - done, 1024);
        for (int i = 0; i < 2 * n; ++i) {
            float v = std::clamp(data[2 * done + i], -1.0f, 1.0f);
            buf[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
        }
        if (std::fwrite(buf, sizeof(int16_t), 2 * size_t(n), wav) != 2 * size_t(n)) return wavFailed(errno);
        done += n;
    }
    wavFrames += frames;
}

void MediaSystem::Impl::closeWav() {
    if (!wav) return;
    const uint64_t bytes = wavFrames * 4;
    // The sizes, then everything on its way to the disk: any of it can
    // find the disk full.
    const bool ok = std::fseek(wav, 4, SEEK_SET) == 0 &&
                    put32(wav, static_cast<uint32_t>(std::min<uint64_t>(36 + bytes, UINT32_MAX))) &&
                    std::fseek(wav, 40, SEEK_SET) == 0 &&
                    put32(wav, static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX))) && std::fflush(wav) == 0;
    if (!ok) return wavFailed(errno);
    std::FILE* f = wav;
    wav = nullptr;
    if (std::fclose(f) != 0) wavFailed(errno);
}

// The sound libraries under SDL (ALSA) write their own complaints to
// stderr when there is no device; the game says it in one line instead.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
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

void MediaSystem::Impl::openDevice() {
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("no sound: cannot start SDL audio: ") + SDL_GetError();
        } else {
            sdlAudio = true;
            SDL_AudioSpec want{}, have{};
            want.freq = MediaSystem::kRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 2048;
            want.callback = audioCallback;
            want.userdata = this;
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!device) {
                why = std::string("no sound: cannot open the audio device: ") + SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                sdlAudio = false;
            }
        }
    }
    if (!why.empty()) {
        problem(why + "; the game runs on without it");
        return;
    }
    SDL_PauseAudioDevice(device, 0);
}

void MediaSystem::Impl::addSource(SoundSource* s) {
    std::lock_guard lock(mu);
    sources.push_back(s);
}

void MediaSystem::Impl::removeSource(SoundSource* s) {
    std::lock_guard lock(mu);
    std::erase(sources, s);
}

// ----------------------------------------------------------- MediaSystem

MediaSystem::MediaSystem(Clock& clock, MediaOptions options) : impl_(std::make_shared<Impl>(clock, std::move(options))) {
    impl_->openWav();
    // A recording is made by the device's thread once there is one: from
    // the start, then.
    if (impl_->opt.audio == MediaOptions::Audio::Device && (!impl_->opt.deviceLater || impl_->wav)) {
        impl_->deviceTried = true;
        impl_->openDevice();
    }
}

bool MediaSystem::openDevice() {
    if (impl_->opt.audio != MediaOptions::Audio::Device || impl_->deviceTried) return false;
    impl_->deviceTried = true;
    // Until now nothing heard the stream: it starts from the present.
    impl_->sync();
    impl_->openDevice();
    return true;
}

MediaSystem::~MediaSystem() {
    // Close the device before the rest goes away, then record the tail.
    if (impl_->device) {
        SDL_CloseAudioDevice(impl_->device);
        impl_->device = 0;
    } else {
        impl_->sync();
    }
    std::lock_guard lock(impl_->mu);
    impl_->live = false;
    impl_->closeWav();
}

ComponentFactory MediaSystem::factory() {
    std::shared_ptr<Impl> m = impl_;
    return [m](const std::string&, const Control& c) -> std::unique_ptr<Component> {
        switch (c.kind()) {
        case ControlKind::Midi: return makeMidiControl(m, c);
        case ControlKind::Movie: return makeMoviePlayer(m, c);
        case ControlKind::AniGif: return makeAniGif(m, c);
        default: return nullptr;
        }
    };
}

void MediaSystem::advanceTo(int64_t gameMs) {
    std::lock_guard lock(impl_->mu);
    impl_->advanceToLocked(gameMs);
}

int MediaSystem::pump(Runtime& rt) {
    impl_->sync();
    const int64_t now = impl_->clock.now();
    std::optional<int64_t> next;
    for (const auto& s : rt.scenes()) {
        if (s->state() != SceneState::Shown) continue;
        bool changed = false;
        for (const Control& c : s->controls()) {
            auto* a = dynamic_cast<AnimatedComponent*>(c.component());
            if (!a || !c.p.visible) continue;
            if (a->frameChanged(now)) changed = true;
            if (auto t = a->nextChange(now)) next = next ? std::min(*next, *t) : *t;
        }
        if (changed) rt.changed(*s);
    }
    if (!next) return 0;
    return static_cast<int>(std::clamp<int64_t>(*next - now, 1, 1000));
}

std::string MediaSystem::currentTune() {
    impl_->sync();
    std::lock_guard lock(impl_->mu);
    if (impl_->live && impl_->tuneSounding()) return impl_->tune;
    return {};
}

std::optional<double> MediaSystem::recordedLevel(int64_t ms) {
    impl_->sync();
    std::lock_guard lock(impl_->mu);
    if (!impl_->wav || ms <= 0) return std::nullopt;
    if (std::fflush(impl_->wav) != 0) {
        impl_->wavFailed(errno);
        return std::nullopt;
    }
    const int64_t frames = ms * MediaSystem::kRate / 1000;
    if (frames > static_cast<int64_t>(impl_->wavFrames)) return std::nullopt;
    // Listen to the file itself, as it is being written: 16-bit stereo
    // after a 44-byte header.
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    char* to = reinterpret_cast<char*>(pcm.data());
    const size_t want = pcm.size() * sizeof(int16_t);
    off_t at = 44 + static_cast<off_t>((impl_->wavFrames - uint64_t(frames)) * 4);
    for (size_t got = 0; got < want;) {
        const ssize_t n = ::pread(fileno(impl_->wav), to + got, want - got, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += size_t(n);
        at += n;
    }
    double sum = 0;
    for (int16_t v : pcm) sum += (v / 32768.0) * (v / 32768.0);
    return std::sqrt(sum / static_cast<double>(pcm.size()));
}

bool MediaSystem::hasDevice() const { return impl_->device != 0; }

std::string MediaSystem::soundfont() const {
    std::lock_guard lock(impl_->mu);
    return impl_->sfPath;
}

int64_t MediaSystem::mixedSamples() const { return impl_->mixed; }

std::string MediaSystem::recordingFailure() const {
    std::lock_guard lock(impl_->mu);
    return impl_->wavFailure;
}

std::string MediaSystem::finishRecording() {
    impl_->sync();
    std::lock_guard lock(impl_->mu);
    impl_->closeWav();
    return impl_->wavFailure;
}

void MediaSystem::setLogSink(LogSink sink) { impl_->sink = std::move(sink); }

std::string MediaSystem::movieShowing(const Runtime& rt, const std::string& scene, const std::string& control) {
    const Scene* s = rt.find(scene);
    if (!s || !s->isLoaded()) return {};
    const Control* c = s->find(control);
    if (!c || !c->component()) return {};
    auto v = c->component()->property("Showing");
    if (!v) return {};
    if (const std::string* str = std::get_if<std::string>(&*v)) return *str;
    return {};
}

}  // namespace az

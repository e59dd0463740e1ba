#include "media/sequencer.h"

#include <algorithm>
#include <filesystem>

#include "media/fluid.h"
#include "media/mixer.h"

namespace az {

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

}  // namespace

Sequencer::Sequencer(Clock& clock, const Mixer& output, const MediaLog& log, std::string soundfont)
    : clock_(clock), output_(output), log_(log), soundfontOption_(std::move(soundfont)) {}

Sequencer::~Sequencer() {
    if (loader_.joinable()) loader_.join();
    if (player_) fluid().delete_fluid_player(player_);
    if (synth_) fluid().delete_fluid_synth(synth_);
    if (settings_) fluid().delete_fluid_settings(settings_);
}

// ------------------------------------------------------------ soundfont

bool Sequencer::ensureSynth(const std::vector<std::pair<int, int>>& presets) {
    if (synth_ || loading_) return true;
    if (synthTried_) return false;
    synthTried_ = true;
    std::string sf = soundfontOption_.empty() ? findSoundfont() : soundfontOption_;
    if (sf.empty()) {
        log_.problem(
            "music: no General MIDI soundfont in /usr/share/sounds/sf2 (install fluid-soundfont-gm); playing without "
            "music");
        return false;
    }
    if (output_.hasDevice()) {
        loading_ = true;
        loader_ = std::thread([this, sf, presets] { loadInBackground(sf, presets); });
        return true;
    }
    std::string why;
    fluid_synth_t* made = makeSynth(sf, &why);
    if (!made) {
        log_.problem("music: " + why + "; playing without music");
        return false;
    }
    synth_ = made;
    sfPath_ = sf;
    log_.note("music: soundfont " + sf);
    return true;
}

fluid_synth_t* Sequencer::makeSynth(const std::string& sf, std::string* why) {
    if (!fluid().error.empty()) {
        *why = fluid().error;
        return nullptr;
    }
    settings_ = fluid().new_fluid_settings();
    fluid().fluid_settings_setnum(settings_, "synth.sample-rate", kMediaRate);
    fluid().fluid_settings_setnum(settings_, "synth.gain", 0.5);
    // Only the samples of the instruments chosen are read, when they are
    // chosen: a General MIDI soundfont is mostly instruments no tune plays.
    fluid().fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
    // Locking the samples in memory stalls the other threads' page faults
    // while it runs (and a desktop user may lock only a few MB anyway).
    fluid().fluid_settings_setint(settings_, "synth.lock-memory", 0);
    // With a device the instruments are read before the tune plays, each
    // held by a channel of its own (see holdPresets).
    if (output_.hasDevice()) {
        fluid().fluid_settings_setint(settings_, "synth.midi-channels", kTuneChannels + kHoldChannels);
        holdLimit_ = kTuneChannels + kHoldChannels;
    }
    fluid_synth_t* made = fluid().new_fluid_synth(settings_);
    if (made) sfontId_ = fluid().fluid_synth_sfload(made, sf.c_str(), 1);
    if (made && sfontId_ != FLUID_FAILED) return made;
    if (made) fluid().delete_fluid_synth(made);
    fluid().delete_fluid_settings(settings_);
    settings_ = nullptr;
    holdLimit_ = kTuneChannels;
    *why = "cannot load the soundfont " + sf;
    return nullptr;
}

void Sequencer::loadInBackground(std::string sf, std::vector<std::pair<int, int>> presets) {
    workBehindTheScene();
    std::string why;
    fluid_synth_t* made = makeSynth(sf, &why);
    // The first tune's instruments are read before the device's thread has
    // the synthesiser: its first buffer can play the first note.
    if (made) holdPresets(made, presets);
    std::lock_guard lock(mu_);
    loading_ = false;
    if (!made) {
        log_.problem("music: " + why + "; playing without music");
        // What was given for the tune is dropped: there is nothing to play.
        pending_.clear();
        applied_ = issued_;
        owner_ = nullptr;
        tune_.clear();
        playIssued_ = false;
        return;
    }
    sfPath_ = sf;
    log_.note("music: soundfont " + sf);
    // The device's thread takes it from its next buffer on.
    synth_ = made;
}

void Sequencer::holdPresets(fluid_synth_t* s, const std::vector<std::pair<int, int>>& presets) {
    for (auto [bank, program] : presets) {
        // The synthesiser falls back like this when a bank lacks the program.
        const std::pair<int, int> fallback = bank == 128 ? std::pair(128, 0) : std::pair(0, program);
        for (const auto& p : {std::pair(bank, program), fallback}) {
            if (held_.count(p)) break;
            const int channel = holdLimit_ - 1 - int(held_.size());
            if (channel < kTuneChannels) return;
            if (fluid().fluid_synth_program_select(s, channel, sfontId_, p.first, p.second) == FLUID_OK) {
                held_.insert(p);
                break;
            }
        }
    }
}

void Sequencer::releasePresets() {
    // A reset of the synthesiser has set every channel to its first instrument.
    held_.clear();
}

// ------------------------------------------------------------- the sound

bool Sequencer::tuneSounding() const {
    if (!owner_) return false;
    if (!output_.listening()) return silentStart_ >= 0 && double(clock_.now() - silentStart_) < silentLength_;
    // With a device: as its thread last saw it, or as it will be when it
    // has carried out what was given.
    if (output_.hasDevice()) return playIssued_ && (applied_ != issued_ || synthSounding_);
    return playerSounding();
}

bool Sequencer::playerSounding() const {
    if (!player_ || fluid().fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) return false;
    // The player does not always say when it is done: its ticks do. It
    // counts its length over every event, so that is asked once a tune.
    if (playerTicks_ <= 0) playerTicks_ = fluid().fluid_player_get_total_ticks(player_);
    return playerTicks_ <= 0 || fluid().fluid_player_get_current_tick(player_) < playerTicks_;
}

void Sequencer::onSynth(std::function<void()> fn) {
    if (!output_.hasDevice()) {
        fn();
        return;
    }
    pending_.push_back(std::move(fn));
    ++issued_;
}

void Sequencer::mixInto(float* out, int frames) {
    {
        std::lock_guard lock(mu_);
        // Until the soundfont is loaded the commands wait.
        if (synth_) {
            std::vector<std::function<void()>> todo;
            todo.swap(pending_);
            const uint64_t upTo = issued_;
            for (auto& fn : todo) fn();
            applied_ = upTo;
            synthSounding_ = playerSounding();
        }
    }
    // The synthesiser and its player are this thread's alone.
    synthesise(out, frames);
    std::lock_guard lock(mu_);
    synthSounding_ = playerSounding();
}

void Sequencer::synthesise(float* out, int frames) {
    fluid_synth_t* synth = synth_;
    if (!synth) return;
    quietSamples_ = playerSounding() ? 0 : quietSamples_ + frames;
    const float target = player_ ? 1.0f : 0.0f;
    // Nothing to hear any more: the synthesiser rests.
    if (synthLevel_ <= 0 && target <= 0 && quietSamples_ >= 3 * kMediaRate) return;
    if (synthBuf_.size() < size_t(2 * frames)) synthBuf_.resize(2 * frames);
    fluid().fluid_synth_write_float(synth, frames, synthBuf_.data(), 0, 2, synthBuf_.data(), 1, 2);
    constexpr float kStep = 1.0f / (kMediaRate / 200);  // 5 ms
    for (int i = 0; i < frames; ++i) {
        if (synthLevel_ < target)
            synthLevel_ = std::min(target, synthLevel_ + kStep);
        else if (synthLevel_ > target)
            synthLevel_ = std::max(target, synthLevel_ - kStep);
        out[2 * i] += synthBuf_[2 * i] * synthLevel_;
        out[2 * i + 1] += synthBuf_[2 * i + 1] * synthLevel_;
    }
}

// -------------------------------------------------------------- commands

void Sequencer::open(const Session* session, const std::string& file, MidiInfo info) {
    const std::string name = baseName(file);
    std::lock_guard lock(mu_);
    if (owner_) {
        log_.problem("music: the MIDI sequencer is busy; " + name + " is not played");
        return;
    }
    if (!ensureSynth(info.presets)) return;
    owner_ = session;
    tune_ = name;
    played_ = false;
    if (!output_.listening()) {
        // Nothing would hear it: the tune is only timed.
        silentStart_ = -1;
        silentLength_ = info.lengthMs;
        return;
    }
    playIssued_ = false;
    onSynth([this, bytes = std::move(info.bytes), presets = std::move(info.presets), file] {
        holdPresets(synth_, presets);
        fluid_player_t* p = fluid().new_fluid_player(synth_);
        if (!p || fluid().fluid_player_add_mem(p, bytes.data(), bytes.size()) != FLUID_OK) {
            if (p) fluid().delete_fluid_player(p);
            log_.problem("music: " + file + ": the synthesiser does not take it; the menu stays silent");
            if (!output_.hasDevice()) {
                owner_ = nullptr;
                tune_.clear();
            }
            return;
        }
        player_ = p;
        playerTicks_ = 0;
    });
}

void Sequencer::play(const Session* session) {
    std::lock_guard lock(mu_);
    if (owner_ != session || played_) return;
    // Played once, from the start; the sequencer stops at the end.
    played_ = true;
    playIssued_ = true;
    if (!output_.listening()) {
        silentStart_ = clock_.now();
        return;
    }
    onSynth([this] {
        if (player_) fluid().fluid_player_play(player_);
    });
}

void Sequencer::stop(const Session* session) {
    std::lock_guard lock(mu_);
    if (owner_ != session) return;
    playIssued_ = false;
    silentStart_ = -1;
    if (!output_.listening()) return;
    onSynth([this] {
        if (!player_) return;
        fluid().fluid_player_stop(player_);
        fluid().fluid_synth_all_notes_off(synth_, -1);
    });
}

void Sequencer::close(const Session* session) {
    std::lock_guard lock(mu_);
    if (owner_ != session) return;
    owner_ = nullptr;
    tune_.clear();
    silentStart_ = -1;
    playIssued_ = false;
    if (!output_.listening()) return;
    onSynth([this] {
        if (!player_) return;
        fluid().fluid_player_stop(player_);
        fluid().delete_fluid_player(player_);
        player_ = nullptr;
        // The mix fades the synthesiser out now; its notes stop and it
        // is clean for the next tune.
        fluid().fluid_synth_all_sounds_off(synth_, -1);
        fluid().fluid_synth_system_reset(synth_);
        releasePresets();
    });
}

const char* Sequencer::mode(const Session* session) {
    std::lock_guard lock(mu_);
    if (owner_ != session) return "Not open";
    return tuneSounding() ? "Playing" : "Stopped";
}

std::string Sequencer::currentTune() {
    std::lock_guard lock(mu_);
    return tuneSounding() ? tune_ : std::string();
}

std::string Sequencer::soundfont() const {
    std::lock_guard lock(mu_);
    return sfPath_;
}

}  // namespace az

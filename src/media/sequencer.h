// The MIDI sequencer: one tune at a time through a FluidSynth synthesiser,
// a source of sound for the mixer.
//
// With an audio device the synthesiser and the tune's player belong to the
// device's thread, which may take long over a dense tune: a command (open,
// play, stop, close) waits in a queue for its next buffer and crosses over
// once, and no handler waits for the synthesiser. The soundfont then loads
// on a thread of its own: the menu does not wait for it, and the commands
// wait until it is there, so the tune starts from its first note. Without a
// device the commands are carried out at once, on the caller's thread.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/midi_file.h"
#include "media/sound.h"
#include "runtime/clock.h"

namespace az {

class Mixer;

class Sequencer : public SoundSource {
public:
    // SOUNDFONT: empty for the best General MIDI soundfont installed. OUTPUT
    // says whether a device's thread pulls the sound and whether anything
    // hears it.
    Sequencer(Clock& clock, const Mixer& output, const MediaLog& log, std::string soundfont);
    // The device's thread no longer mixes it.
    ~Sequencer() override;
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    // A MIDI control's hold on the sequencer: the tune it opened is its own,
    // and it is closed when the session goes. Open says a line and opens
    // nothing while another session has a tune open.
    class Session {
    public:
        explicit Session(Sequencer& s) : s_(s) {}
        ~Session() { close(); }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        void open(const std::string& file, MidiInfo tune) { s_.open(this, file, std::move(tune)); }
        void play() { s_.play(this); }
        void stop() { s_.stop(this); }
        void close() { s_.close(this); }
        // "Not open", "Playing" or "Stopped", as this session sees it.
        const char* mode() const { return s_.mode(this); }

    private:
        Sequencer& s_;
    };

    // The tune sounding now ("01.mid"), empty when none.
    std::string currentTune();
    // The soundfont in use, empty before the first tune or when none.
    std::string soundfont() const;

    // The device's thread, or the mixer as game time passes: carries out the
    // commands given, then synthesises.
    void mixInto(float* out, int frames) override;

private:
    void open(const Session* session, const std::string& file, MidiInfo info);
    void play(const Session* session);
    void stop(const Session* session);
    void close(const Session* session);
    const char* mode(const Session* session);

    // Runs FN on the synthesiser: queued for the device's thread, or at
    // once without one. The lock is held.
    void onSynth(std::function<void()> fn);
    // Whether the open tune is playing and has not reached its end.
    bool tuneSounding() const;
    // Whether the player says it plays (the device's thread, or no device).
    bool playerSounding() const;
    // Adds the synthesiser's sound, faded in and out, to OUT.
    void synthesise(float* out, int frames);

    // Loads the soundfont on first use, holding the instruments PRESETS:
    // at once without a device, in the background with one. False (said
    // once) when there is none or it cannot be loaded.
    bool ensureSynth(const std::vector<std::pair<int, int>>& presets);
    void loadInBackground(std::string sf, std::vector<std::pair<int, int>> presets);
    // Makes the synthesiser and loads the soundfont SF into it (only its
    // directory: the samples are read when an instrument is chosen); null
    // with WHY when FluidSynth or the soundfont cannot be loaded.
    fluid_synth_t* makeSynth(const std::string& sf, std::string* why);

    // The samples of a tune's instruments are read before it plays, not
    // when its notes come: each is chosen on one of the synthesiser's
    // channels above those a tune plays on (from the last one down), which
    // keeps it read. The thread that has the synthesiser (the loader, then
    // the device's thread) keeps this.
    static constexpr int kTuneChannels = 16, kHoldChannels = 48;
    void holdPresets(fluid_synth_t* s, const std::vector<std::pair<int, int>>& presets);
    void releasePresets();

    Clock& clock_;
    const Mixer& output_;
    const MediaLog& log_;
    const std::string soundfontOption_;

    // Guards what the game's thread and the device's thread share: the
    // session's tune, the commands and the soundfont's arrival.
    mutable std::mutex mu_;

    fluid_settings_t* settings_ = nullptr;
    // Set once, when the soundfont is loaded.
    std::atomic<fluid_synth_t*> synth_{nullptr};
    bool synthTried_ = false;
    std::string sfPath_;
    int sfontId_ = -1;
    std::thread loader_;
    bool loading_ = false;

    int holdLimit_ = kTuneChannels;  // channels the synthesiser has
    std::set<std::pair<int, int>> held_;

    fluid_player_t* player_ = nullptr;
    mutable int playerTicks_ = 0;  // the player's length, once it is known
    const Session* owner_ = nullptr;
    std::string tune_;  // the player's file name
    // The synthesiser's share of the mix: 1 while a tune is open, 0 after
    // it is closed. Closing fades it out in a few ms and the synthesiser
    // then runs on unheard until its tails die away.
    float synthLevel_ = 0;
    int64_t quietSamples_ = 0;  // since the last tune stopped sounding
    std::vector<float> synthBuf_;

    // Without a listener (no device, no recording) nothing is synthesised:
    // the open tune is only timed, from the game time it was played at
    // (-1 before Play) for its length.
    int64_t silentStart_ = -1;
    double silentLength_ = 0;

    std::vector<std::function<void()>> pending_;
    uint64_t issued_ = 0, applied_ = 0;  // commands given and carried out
    bool played_ = false;                // Play given since the tune was opened
    bool playIssued_ = false;            // Play given to the open tune
    bool synthSounding_ = false;         // the player's state after the last buffer
};

}  // namespace az

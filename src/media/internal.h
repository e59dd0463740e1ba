// What the media components share inside the library.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/media.h"
#include "runtime/files.h"

namespace az {

// FluidSynth, loaded the first time a tune is opened (with an audio device
// on the thread that loads the soundfont): the game starts faster without it
// and the many libraries it brings. Its functions are called through
// fluid(), which loads it once for the run; the members are its functions'
// own names.
#define AZ_FLUID_FUNCTIONS(X)        \
    X(delete_fluid_player)           \
    X(delete_fluid_settings)         \
    X(delete_fluid_synth)            \
    X(fluid_player_add_mem)          \
    X(fluid_player_get_current_tick) \
    X(fluid_player_get_status)       \
    X(fluid_player_get_total_ticks)  \
    X(fluid_player_play)             \
    X(fluid_player_stop)             \
    X(fluid_set_log_function)        \
    X(fluid_settings_setint)         \
    X(fluid_settings_setnum)         \
    X(fluid_synth_all_notes_off)     \
    X(fluid_synth_all_sounds_off)    \
    X(fluid_synth_program_select)    \
    X(fluid_synth_sfload)            \
    X(fluid_synth_system_reset)      \
    X(fluid_synth_write_float)       \
    X(new_fluid_player)              \
    X(new_fluid_settings)            \
    X(new_fluid_synth)

struct FluidSynth {
#define AZ_FLUID_MEMBER(f) decltype(&::f) f = nullptr;
    AZ_FLUID_FUNCTIONS(AZ_FLUID_MEMBER)
#undef AZ_FLUID_MEMBER
    std::string error;  // why it could not be loaded; the functions are null then
};
const FluidSynth& fluid();

// A source of sound mixed into the output (a playing movie).
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Adds FRAMES stereo frames of 44100 Hz float samples to OUT.
    virtual void mixInto(float* out, int frames) = 0;
};

// A component that changes its picture by itself.
class AnimatedComponent : public Component {
public:
    // Whether the picture at game time NOW differs from the one painted or
    // reported last; it is then taken as reported.
    virtual bool frameChanged(int64_t now) = 0;
    // Game time of the next change after NOW, nullopt when none will come.
    virtual std::optional<int64_t> nextChange(int64_t now) = 0;
};

// Puts the calling thread behind the scene that is coming on screen: a
// soundfont or a movie loading in the background does not slow it.
void workBehindTheScene();

// The file name at the end of a path ("01.mid").
std::string baseName(const std::string& path);

// The largest media file read, and the largest a compressed movie may
// inflate to.
constexpr uint64_t kMaxMediaFile = kMaxWholeFile;

// A Standard MIDI File as the menu is to play it.
struct MidiInfo {
    std::string error;    // empty when it can be played, otherwise what is wrong
    double lengthMs = 0;  // from its start to the end of its longest track
    std::string bytes;    // what the synthesiser reads (SMPTE time made beats)
    // The instruments it may sound, as (bank, program), drum kits in bank 128.
    std::vector<std::pair<int, int>> presets;
};
// Checks header, chunks within the file, events well formed and within
// bounds, and that it plays some note.
MidiInfo inspectMidiFile(const std::string& bytes);
// The error of inspectMidiFile: empty when fine.
std::string checkMidiFile(const std::string& bytes);

// A movie file as the decoder is to read it: a compressed one (CWS)
// inflated. BYTES is empty when there is nothing to play; WHY says what is
// wrong, also for a damaged file that still holds something.
struct SwfFile {
    std::string bytes;
    int frameCount = 0;                  // as its header says
    std::optional<uint32_t> background;  // 0xRRGGBB, from its first frame
    std::string why;
};
SwfFile readSwfFile(std::string file);

// Samples of output at game time MS, kept within range for any time.
int64_t samplesAt(int64_t ms);
// A game time MS after AT, held at the end of time.
int64_t later(int64_t at, int64_t ms);

// The media system as its components see it. They hold it shared: a
// component may outlive the MediaSystem (its scene unloaded after it), and
// then plays and records nothing.
class MediaSystem::Impl {
public:
    Impl(Clock& c, MediaOptions o);
    ~Impl();

    // The game clock: pictures follow it.
    Clock& clock;
    // The banners' pictures (MediaOptions::pictures), or null.
    PictureSource* pictures() const { return opt.pictures; }
    // Says what went wrong with a file or a device, in one line.
    void problem(const std::string& msg);
    // Without a device: mixes the output up to the present game time, before
    // a component changes what sounds.
    void sync();
    // Whether anything hears the output: an audio device or a recording.
    bool listening() const { return device != 0 || wav != nullptr; }
    // Whether the game runs in real time (an audio device was asked for):
    // then what takes long, opening a movie, is done on a thread of its own.
    bool realTime() const { return opt.audio == MediaOptions::Audio::Device; }

    // Sound sources (a playing movie) mixed into the output; the audio
    // thread mixes them while holding the lock hold() takes.
    void addSource(SoundSource* s);
    void removeSource(SoundSource* s);
    [[nodiscard]] std::unique_lock<std::mutex> hold() { return std::unique_lock(mu); }
    // False once the MediaSystem is gone (read under hold()).
    bool isLive() const { return live; }

    // The sequencer, one tune at a time for the MIDI control OWNER. Open
    // says a line and opens nothing when another control has a tune open.
    void openTune(const void* owner, const std::string& file, MidiInfo tune);
    void playTune(const void* owner);
    void stopTune(const void* owner);
    void closeTune(const void* owner);
    // "Not open", "Playing" or "Stopped", as the owner sees it.
    const char* tuneMode(const void* owner);

private:
    friend class MediaSystem;
    static void audioCallback(void* user, uint8_t* stream, int len);

    MediaOptions opt;
    LogSink sink;
    // False once the MediaSystem is gone: components that outlive it stop
    // mixing and recording.
    bool live = true;

    // Everything the audio thread touches is guarded by this lock: the
    // synthesiser, the tune's player, the sound sources and the recording.
    std::mutex mu;

    fluid_settings_t* settings = nullptr;
    // Set once, when the soundfont is loaded.
    std::atomic<fluid_synth_t*> synth{nullptr};
    bool synthTried = false;
    std::string sfPath;
    int sfontId = -1;

    // With a device the soundfont loads on a thread of its own: the menu
    // does not wait for it, and the commands for the synthesiser wait in
    // `pending` until it is there, so the tune starts from its first note.
    std::thread loader;
    bool loading = false;
    void loadInBackground(std::string sf, std::vector<std::pair<int, int>> presets);
    // Makes the synthesiser and loads the soundfont SF into it (only its
    // directory: the samples are read when an instrument is chosen); null
    // with WHY when FluidSynth or the soundfont cannot be loaded.
    fluid_synth_t* makeSynth(const std::string& sf, std::string* why);

    // The samples of a tune's instruments are read before it plays, not
    // when its notes come: each is chosen on one of the synthesiser's
    // channels above those a tune plays on (from the last one down), which
    // keeps it read. The thread that has the synthesiser (the loader, then
    // the audio thread) keeps this.
    static constexpr int kTuneChannels = 16, kHoldChannels = 48;
    int holdLimit = kTuneChannels;  // channels the synthesiser has
    std::set<std::pair<int, int>> held;
    void holdPresets(fluid_synth_t* s, const std::vector<std::pair<int, int>>& presets);
    void releasePresets();

    fluid_player_t* player = nullptr;
    mutable int playerTicks = 0;  // the player's length, once it is known
    const void* playerOwner = nullptr;
    std::string tune;  // the player's file name
    // The synthesiser's share of the mix: 1 while a tune is open, 0 after
    // it is closed. Closing fades it out in a few ms and the synthesiser
    // then runs on unheard until its tails die away.
    float synthLevel = 0;
    int64_t quietSamples = 0;  // since the last tune stopped sounding
    std::vector<float> synthBuf;

    // Without a listener (no device, no recording) nothing is synthesised:
    // the open tune is only timed, from the game time it was played at
    // (-1 before Play) for its length.
    int64_t silentStart = -1;
    double silentLength = 0;

    // With a device the synthesiser and the tune's player belong to the
    // audio thread, which may take long over a dense tune: what the MIDI
    // control does to them waits here for the next buffer, and no handler
    // waits for the synthesiser. Without a device they run at once.
    std::mutex pendingMu;
    std::vector<std::function<void()>> pending;
    uint64_t issued = 0, applied = 0;  // commands given and carried out
    bool played = false;               // Play given since the tune was opened
    bool playIssued = false;           // Play given to the open tune
    bool synthSounding = false;        // the player's state after the last buffer
    // Runs FN on the synthesiser (the lock is held).
    void onSynth(std::function<void()> fn);
    // The device's thread: carries out the commands, synthesises, mixes.
    void deviceBuffer(float* out, int frames);

    // Whether the open tune is playing and has not reached its end.
    bool tuneSounding() const;
    // Whether the player says it plays (audio thread or no device).
    bool playerSounding() const;
    std::vector<SoundSource*> sources;

    unsigned device = 0;  // SDL audio device, 0 for none
    bool deviceTried = false;
    bool sdlAudio = false;

    int64_t mixed = 0;  // samples mixed so far
    std::vector<float> scratch;

    std::FILE* wav = nullptr;
    uint64_t wavFrames = 0;
    // Why the recording stopped short: it could not be made, or a write
    // failed (a full disk). Empty while all is well.
    std::string wavFailure;

    void note(const std::string& msg);
    // Loads the soundfont on first use, holding the instruments PRESETS:
    // at once without a device, in the background with one. False (said
    // once) when there is none or it cannot be loaded.
    bool ensureSynth(const std::vector<std::pair<int, int>>& presets);
    // Mixes FRAMES frames into OUT; the lock is held.
    void mix(float* out, int frames);
    // The two halves of mix: the synthesiser into OUT, then the sources.
    void synthesise(float* out, int frames);
    void mixSources(float* out, int frames);
    void advanceToLocked(int64_t gameMs);
    void openWav();
    void writeWav(const float* data, int frames);
    // Puts the sizes in the header and closes the recording.
    void closeWav();
    // Stops the recording at the first failed write, saying why.
    void wavFailed(int error);
    void openDevice();
};

using ImplPtr = std::shared_ptr<MediaSystem::Impl>;
std::unique_ptr<Component> makeMidiControl(ImplPtr m, const Control& c);
std::unique_ptr<Component> makeMoviePlayer(ImplPtr m, const Control& c);
// Its frames are the runtime's pictures of its asset.
std::unique_ptr<Component> makeAniGif(ImplPtr m, const Control& c);

}  // namespace az

// The one audio output: the sound sources mixed into a stream of 44100 Hz
// stereo, pulled by an SDL audio device on its own thread or mixed as game
// time passes (offline), and written to a WAV file when asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/media_options.h"
#include "media/recording.h"
#include "media/sound.h"
#include "runtime/clock.h"

namespace az {

class Mixer {
public:
    // Starts the recording MediaOptions::wavOut asks for; the device is
    // opened by openDevice().
    Mixer(Clock& clock, MediaOptions options, const MediaLog& log);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A source that lives as long as the mixer and guards its own state
    // (the sequencer): mixed first, outside the lock, so that a long buffer
    // of it keeps no handler waiting. Added before the device is opened.
    void addResident(SoundSource& s);
    // Sources that come and go (a playing movie), mixed after the
    // residents while the lock hold() takes is held.
    void addSource(SoundSource* s);
    void removeSource(SoundSource* s);
    [[nodiscard]] std::unique_lock<std::mutex> hold() { return std::unique_lock(mu_); }

    // Whether anything hears the output: an audio device or a recording.
    bool listening() const { return device_ != 0 || recording_.isOpen(); }
    bool hasDevice() const { return device_ != 0; }
    // Whether the game runs in real time (an audio device was asked for):
    // then what takes long, opening a movie, is done on a thread of its own.
    bool realTime() const { return options_.audio == MediaOptions::Audio::Device; }

    // Without a device: mixes the output up to the present game time, before
    // a component changes what sounds.
    void catchUp();
    // Without a device: mixes up to game time GAMEMS; earlier times are
    // ignored.
    void advanceTo(int64_t gameMs);

    // Device mode: opens the device, once; whether it did any work.
    bool openDevice();
    // Closes the device, or mixes up to the present without one, and closes
    // the recording: nothing is mixed after it.
    void finish();

    std::optional<double> recordedLevel(int64_t ms);
    std::string recordingFailure() const;
    // Records up to the present and closes the recording; its failure.
    std::string finishRecording();

private:
    static void audioCallback(void* user, uint8_t* stream, int len);
    // The device's thread: mixes a buffer and records it.
    void deviceBuffer(float* out, int frames);
    // Mixes FRAMES frames of every source into OUT, from silence.
    void mixResidents(float* out, int frames);
    void mixSources(float* out, int frames);
    void advanceToLocked(int64_t gameMs);
    void open();

    Clock& clock_;
    const MediaOptions options_;
    const MediaLog& log_;
    std::vector<SoundSource*> residents_;

    // Guards the sources that come and go, the recording and the count of
    // samples mixed: the device's thread takes it for each buffer.
    mutable std::mutex mu_;
    std::vector<SoundSource*> sources_;
    WavRecording recording_;
    int64_t mixed_ = 0;  // samples mixed so far
    std::vector<float> scratch_;

    std::atomic<unsigned> device_{0};  // SDL audio device, 0 for none
    bool deviceTried_ = false;
    bool sdlAudio_ = false;
};

}  // namespace az

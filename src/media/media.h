// The media components: the MIDI control, the movie player and the animated
// GIF banner, with the one audio output they share.
//
// MediaSystem owns the sound: its mixer (mixer.h) mixes the sound sources,
// the sequencer of the tunes (sequencer.h, a FluidSynth synthesiser) and the
// playing movies, into one stream of 44100 Hz stereo. Two ways to run:
//
//  - Device: an SDL audio device pulls the mixed samples on its own thread.
//    When no device can be opened the game runs on without sound, and the
//    stream follows the game clock instead (see pump()).
//  - Offline: no device at all. The stream is mixed as game time advances:
//    the host calls advanceTo() after each wait, and every command a handler
//    gives first mixes up to the game time of that moment, so the recording
//    is exact to the sample whatever the host does.
//
// Either way the stream can be written to a WAV file. Pictures (movie frames,
// banner frames) follow the game clock, so headless runs are deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/media_options.h"
#include "runtime/runtime.h"

namespace az {

class MediaSystem {
public:
    static constexpr int kRate = kMediaRate;

    MediaSystem(Clock& clock, MediaOptions options = {});
    ~MediaSystem();
    MediaSystem(const MediaSystem&) = delete;
    MediaSystem& operator=(const MediaSystem&) = delete;

    // Makes the components of the Movie, Midi and AniGif controls. The
    // MediaSystem outlives every component it makes: it is made before the
    // runtime that owns them, and goes after it; the runtime is given
    // it when it is made.
    ComponentFactory factory();

    // Offline (and device mode without a device): mixes the output up to
    // this game time. Times before the last one are ignored.
    void advanceTo(int64_t gameMs);

    // For the window system's loop, called before it paints and sleeps:
    // mixes up to the present when there is no device, marks the windows of
    // RT whose movie or banner shows a new frame as changed, and returns how
    // many ms until the next frame is due (0: nothing animates).
    int pump(Runtime& rt);

    // The tune sounding now ("01.mid"), empty when none.
    std::string currentTune();
    // The loudness (RMS, 0 to 1) of the last MS milliseconds as they stand in
    // the recording (--audio-out), read back from the file; nullopt when
    // nothing is recorded or the recording is shorter.
    std::optional<double> recordedLevel(int64_t ms);
    // The movie file ("intro.swf") a scene's player shows: opened and
    // played, running or holding its last frame. Empty when none.
    std::string movieShowing(const Runtime& rt, const std::string& scene, const std::string& control);

    // Device mode with deviceLater: opens the device now, once; whether it
    // did any work (false when there was nothing left to do).
    bool openDevice();

    // Whether the SDL audio device is open (device mode).
    bool hasDevice() const;
    // The soundfont in use, empty before the first tune or when none.
    std::string soundfont() const;
    // Why the recording (MediaOptions::wavOut) stopped short: the file could
    // not be made, or a write failed (a full disk). It stops at the first
    // failure, which is not given to the log sink: whoever asked for the
    // recording asks this. Empty while all is well.
    std::string recordingFailure() const;
    // Records up to the present, puts the sizes in the header and closes the
    // file; then returns recordingFailure(). Nothing is recorded after it.
    std::string finishRecording();

    // Where the one-line reports go (default: stderr with "agent-zaza: ").
    // Problems are what went wrong with a file or a device; notes are
    // informational (which soundfont plays). The sink is called until the
    // MediaSystem is gone, also from the thread loading the soundfont.
    using LogLevel = MediaLogLevel;
    using LogSink = MediaLogSink;
    void setLogSink(LogSink sink);

private:
    // Its parts: the mixer, the sequencer and the components' animations.
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace az

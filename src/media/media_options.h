// What the media system is made with and says, shared by its parts (the
// mixer, the sequencer, the recording) without their knowing the system.
#pragma once

#include <functional>
#include <string>

#include "runtime/picture.h"

namespace az {

// Samples per second of the mixed output, two channels.
constexpr int kMediaRate = 44100;

struct MediaOptions {
    enum class Audio { Device, Offline };
    Audio audio = Audio::Offline;
    std::string wavOut;     // write the mixed output here; empty for none
    std::string soundfont;  // empty: the best General MIDI soundfont installed
    // Device: the device is opened by openDevice(), not at construction.
    // Trying every audio driver of a machine without sound takes a tenth
    // of a second, which the first frame need not wait for.
    bool deviceLater = false;
    // The banners' pictures, borrowed for the system's life; none: no banner.
    PictureSource* pictures = nullptr;
};

// What went wrong (a file, a device), or only worth a note.
enum class MediaLogLevel { Problem, Note };
using MediaLogSink = std::function<void(MediaLogLevel, const std::string&)>;

}  // namespace az

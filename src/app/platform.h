// What the game runs on: its pictures, the window system, the clock and the
// media, made in the order they need one another and owned together with the
// runtime of the scenes. The game and the driver's --windows run on SDL
// windows (SdlPlatform, here); the driver's other runs are headless
// (HeadlessPlatform, script/headless.h).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "assets/catalogue.h"
#include "runtime/clock.h"
#include "runtime/runtime.h"

namespace az {

class MediaSystem;
class SdlWindowSystem;

struct PlatformOptions {
    PlatformOptions(std::string programFolder, double displayScale = 1.0)
        : folder(std::move(programFolder)), scale(displayScale) {}
    std::string folder;  // the program folder (programFolder())
    double scale;        // the display scale
    bool media = true;   // movies, tunes and the banner
    std::string wavOut;  // the mixed sound also goes into this WAV file
};

// The runtime given the program folder, the pictures, the scale and the media
// components.
void connect(Runtime& rt, const PlatformOptions& o, Catalogue& pictures, MediaSystem* media);

// SDL found a display, but none the player can see.
struct NoDisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The game in SDL windows, in real time, its sound on the sound device.
class SdlPlatform {
public:
    // Throws NoDisplay when SDL opened no display the player can see.
    SdlPlatform(std::vector<SceneDef> scenes, const PlatformOptions& o);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Runtime& runtime() { return *rt_; }
    SdlWindowSystem& windows() { return *ws_; }
    Clock& clock() { return clock_; }
    // Null with PlatformOptions::media off.
    MediaSystem* media() { return media_.get(); }

private:
    Catalogue pictures_;
    std::unique_ptr<SdlWindowSystem> ws_;
    SteadyClock clock_;
    std::unique_ptr<MediaSystem> media_;  // made before the runtime, gone after it
    std::unique_ptr<Runtime> rt_;
};

}  // namespace az

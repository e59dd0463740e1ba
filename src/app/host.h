// What the game runs on: its pictures, its windows, its clock and its media,
// made in the order they need one another and owned together with the
// runtime of the scenes, each complete when it is made. Two kinds:
//  - Windows: SDL windows in real time, the sound on the sound device (the
//    game, the driver's --windows).
//  - Headless: windows without a display whose state can be looked at, game
//    time on a manual clock from 0, the sound mixed as game time passes (the
//    driver, the gallery, the benchmark, the tests).
//
// Who holds what: the host owns everything it makes for its whole life and
// takes it down in the reverse order (the runtime first, then the media, the
// clock, the windows and the pictures). Pictures given in HostOptions are
// borrowed and must outlive the host.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/runtime.h"

namespace az {

class Catalogue;
class HeadlessWindowSystem;
class MediaSystem;
class SdlWindowSystem;

struct HostOptions {
    enum class Display { Headless, Windows };
    Display display = Display::Headless;
    std::string folder;  // the program folder (programFolder())
    double scale = 1.0;  // the display scale
    // The game's own pictures, from the folder's assets/ at the scale ...
    bool gamePictures = false;
    // ... or these, borrowed (tests); none: scenes are painted without.
    PictureSource* pictures = nullptr;
    bool media = false;     // movies, tunes and the banner
    std::string wavOut;     // the mixed sound also goes into this WAV file
    std::string soundfont;  // empty: the best General MIDI soundfont installed
    // Without media: what makes the media controls' components (tests).
    ComponentFactory components;

    // The whole game as it is played: its pictures and its media.
    static HostOptions game(Display display, std::string folder, double scale = 1.0) {
        HostOptions o;
        o.display = display;
        o.folder = std::move(folder);
        o.scale = scale;
        o.gamePictures = true;
        o.media = true;
        return o;
    }
};

// SDL found a display, but none the player can see.
struct NoDisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Host {
public:
    // With Display::Windows it throws NoDisplay when SDL opened no display
    // the player can see.
    explicit Host(std::vector<SceneDef> scenes, HostOptions options = {});
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Runtime& runtime() { return *rt_; }
    Clock& clock() { return *clock_; }
    // Null without media.
    MediaSystem* media() { return media_.get(); }
    // The headless host's windows and clock, to look at and to set; a
    // logic_error on a host with SDL windows.
    HeadlessWindowSystem& headless();
    ManualClock& manualClock();
    // The SDL windows; a logic_error on a headless host.
    SdlWindowSystem& windows();

    // Runs the game until it ends (SDL windows).
    void run();
    // Lets MS of game time pass, delivering every tick due in order:
    // headless, at once on the manual clock (0 to a day, else out_of_range),
    // the sound mixed up to the new time; in SDL windows, in real time.
    // A test may look at the game between the ticks.
    virtual void wait(int64_t ms);
    // After an input from outside: SDL windows handle what is pending and
    // show it; nothing to do headless.
    virtual void settle();

private:
    std::unique_ptr<Catalogue> ownPictures_;
    std::unique_ptr<WindowSystem> windows_;
    SdlWindowSystem* sdl_ = nullptr;            // windows_, when it is SDL's
    HeadlessWindowSystem* headless_ = nullptr;  // windows_, when it is headless
    std::unique_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;  // clock_, headless
    std::unique_ptr<MediaSystem> media_;
    std::unique_ptr<Runtime> rt_;
};

// The longest wait: a day of game time.
constexpr int64_t kMaxWaitMs = 24LL * 60 * 60 * 1000;

// Steps game time on a manual clock to T, delivering each tick due on the
// way at its own time.
void advanceTo(Runtime& rt, ManualClock& clock, int64_t t);

}  // namespace az

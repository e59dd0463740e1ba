/*
 * Builds what the game runs on and owns it. The pictures come first, in the member initializer,
 * then the windows and clock of the chosen kind, then the media on that clock, and last the
 * runtime, which is given all of them. Only one of sdl_ and headless_ is set, and manual_ is set
 * only beside the headless windows; the accessors, wait() and settle() choose their path by which
 * one is set. On the manual clock, wait() and advanceTo() move game time tick by tick, and the
 * media's sound follows.
 */
#include "app/host.h"

#include <limits>

#include "assets/catalogue.h"
#include "media/media.h"
#include "runtime/headless_window_system.h"
#include "runtime/sdl/process.h"
#include "runtime/sdl/sdl_window_system.h"

namespace az {

namespace {

// Null unless the game's own pictures are asked for; the host then owns a catalogue read from the
// folder's assets/ at the display scale.
std::unique_ptr<Catalogue> gamePictures(const HostOptions& o) {
    if (!o.gamePictures) return nullptr;
    return std::make_unique<Catalogue>(o.folder + "/assets", o.scale);
}

}  // namespace

Host::Host(std::vector<SceneDef> scenes, HostOptions o) : ownPictures_(gamePictures(o)) {
    // The host's own catalogue wins over borrowed pictures; with neither, scenes are painted
    // without pictures.
    PictureSource* pictures = ownPictures_ ? ownPictures_.get() : o.pictures;
    if (o.display == HostOptions::Display::Windows) {
        SdlWindowOptions w;
        w.scale = o.scale;
        if (Catalogue* c = ownPictures_.get()) w.images = [c](int asset, int) { return c->cursorImage(asset); };
        if (o.media) {
            // Both run in the loop, once everything here is made.
            w.frameInterval = [this](Runtime& rt) { return media_->pump(rt); };
            // The sound comes a moment after the first frame.
            w.idleWork = [this] { return media_->openDevice(); };
        }
        auto ws = std::make_unique<SdlWindowSystem>(std::move(w));
        // Thrown after the window system is made, so its unique_ptr takes it down again.
        if (auto why = displayInvisible()) throw NoDisplay(*why);
        sdl_ = ws.get();
        windows_ = std::move(ws);
        clock_ = std::make_unique<SteadyClock>();
    } else {
        auto ws = std::make_unique<HeadlessWindowSystem>();
        headless_ = ws.get();
        windows_ = std::move(ws);
        auto clock = std::make_unique<ManualClock>();
        manual_ = clock.get();
        clock_ = std::move(clock);
    }
    if (o.media) {
        MediaOptions m;
        // Device sound only with SDL windows; headless, the sound is mixed offline as wait()
        // advances game time.
        m.audio = sdl_ ? MediaOptions::Audio::Device : MediaOptions::Audio::Offline;
        m.wavOut = o.wavOut;
        m.soundfont = o.soundfont;
        m.deviceLater = sdl_ != nullptr;
        m.pictures = pictures;
        media_ = std::make_unique<MediaSystem>(*clock_, std::move(m));
    }
    // With media, its factory makes the media controls' components, and the options' own
    // components are not used.
    RuntimeOptions r{o.folder, pictures, o.scale, media_ ? media_->factory() : std::move(o.components)};
    rt_ = std::make_unique<Runtime>(std::move(scenes), *windows_, *clock_, std::move(r));
}

// In the reverse order: the runtime first, whose scenes' components belong
// to the media.
Host::~Host() = default;

HeadlessWindowSystem& Host::headless() {
    if (!headless_) throw std::logic_error("the host shows SDL windows, not headless ones");
    return *headless_;
}

ManualClock& Host::manualClock() {
    if (!manual_) throw std::logic_error("the host runs in real time, not on a manual clock");
    return *manual_;
}

SdlWindowSystem& Host::windows() {
    if (!sdl_) throw std::logic_error("the host is headless: it has no SDL windows");
    return *sdl_;
}

void Host::run() { windows().run(*rt_, *clock_); }

void Host::wait(int64_t ms) {
    if (sdl_) return sdl_->runFor(*rt_, *clock_, ms);
    // The wait is checked before the clock moves: with the clock 5 ms short of the largest
    // int64_t, a wait of 10 throws out_of_range rather than wrapping.
    if (ms < 0 || ms > kMaxWaitMs) throw std::out_of_range("a wait lasts 0 to " + std::to_string(kMaxWaitMs) + " ms");
    const int64_t now = manual_->now();
    if (now > std::numeric_limits<int64_t>::max() - ms) throw std::out_of_range("game time would overflow");
    advanceTo(*rt_, *manual_, now + ms);
    if (media_) media_->advanceTo(manual_->now());
}

void Host::settle() {
    if (sdl_) sdl_->pump(*rt_, *clock_);
}

// Each tick is delivered with the clock at its due time, and the clock never moves back. With the
// clock at 0, ticks due at 16 and 33, and T of 40, the clock goes to 16, then 33, then 40. Once
// the runtime ends, no more ticks are delivered, but the clock still reaches T.
void advanceTo(Runtime& rt, ManualClock& clock, int64_t t) {
    while (!rt.ended()) {
        auto due = rt.nextDue();
        if (!due || *due > t) break;
        if (*due > clock.now()) clock.set(*due);
        rt.deliverDueTicks();
    }
    if (clock.now() < t) clock.set(t);
}

}  // namespace az

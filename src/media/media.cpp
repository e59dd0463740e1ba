/*
 * Keeps the animated components in one list sorted by scene and control, and asks them for new
 * frames on each pump. Parts builds the log, mixer, sequencer and animations in dependency order
 * and bundles them as the MediaParts every component is made with. factory() hands the runtime a
 * function that makes each media control's component through a Maker. Callers that read sound
 * state (pump, currentTune) catch the mixer up first.
 */
#include "media/media.h"

#include <algorithm>
#include <cstdio>

#include "media/internal.h"

namespace az {

// ------------------------------------------------------------ animations

void Animations::add(AnimatedComponent& a, const Scene& scene, const Control& control) {
    // The scene's slot is stored so entries sort by the scene's place in the runtime.
    const Entry e{&a, &scene, &control, scene.slot()};
    auto before = [](const Entry& x, const Entry& y) {
        return std::pair(x.sceneIndex, x.control->order) < std::pair(y.sceneIndex, y.control->order);
    };
    // upper_bound keeps entries sorted by (sceneIndex, control order) and puts an equal key after
    // the ones already there. Each scene's entries stay adjacent, which advance() needs to mark a
    // scene only once.
    entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), e, before), e);
}

void Animations::remove(const AnimatedComponent& a) {
    // Every entry of that component goes; AnimatedComponent's destructor calls this.
    std::erase_if(entries_, [&a](const Entry& e) { return e.component == &a; });
}

std::optional<int64_t> Animations::advance(Runtime& rt, int64_t now) {
    std::optional<int64_t> next;
    const Scene* changed = nullptr;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry e = entries_[i];
        // A scene is marked once, when all of its own were asked.
        if (changed && changed != e.scene) {
            rt.changed(*changed);
            changed = nullptr;
        }
        // A hidden scene or invisible control is neither asked for a frame nor counted for the
        // next change.
        if (e.scene->state() != SceneState::Shown || !e.control->p.visible) continue;
        if (e.component->frameChanged(now)) changed = e.scene;
        // The earliest change of all shown entries wins: 1200 and 900 give 900.
        if (auto t = e.component->nextChange(now)) next = next ? std::min(*next, *t) : *t;
    }
    // The last scene in the list has no following entry to trigger its mark.
    if (changed) rt.changed(*changed);
    return next;
}

// ----------------------------------------------------------- MediaSystem

struct MediaSystem::Parts {
    // Members are built in declaration order, so sink exists before log is made from it, and log
    // before the mixer and sequencer that take it.
    Parts(Clock& c, MediaOptions o)
        : clock(c),
          log(sink),
          mixer(c, o, log),
          sequencer(c, mixer, log, o.soundfont),
          components{clock, log, mixer, sequencer, animations},
          pictures(o.pictures) {}

    Clock& clock;
    LogSink sink = [](LogLevel, const std::string& msg) { std::fprintf(stderr, "agent-zaza: %s\n", msg.c_str()); };
    const MediaLog log;
    Mixer mixer;
    Sequencer sequencer;
    Animations animations;
    const MediaParts components;
    PictureSource* const pictures;  // the banners' pictures, or null
};

MediaSystem::MediaSystem(Clock& clock, MediaOptions options) {
    // Read before options is moved into Parts.
    const bool device = options.audio == MediaOptions::Audio::Device;
    const bool later = options.deviceLater;
    parts_ = std::make_unique<Parts>(clock, std::move(options));
    // The sequencer is mixed as a resident sound source.
    parts_->mixer.addResident(parts_->sequencer);
    // A recording is made by the device's thread once there is one: from
    // the start, then.
    if (device && (!later || parts_->mixer.listening())) parts_->mixer.openDevice();
}

bool MediaSystem::openDevice() { return parts_->mixer.openDevice(); }

// Parts and its members are destroyed only after finish() returns.
MediaSystem::~MediaSystem() {
    // The device goes before the rest, then the tail is recorded.
    parts_->mixer.finish();
}

namespace {

// Makes the component a control of a media kind asks for, on its scene;
// the animated ones join the animations.
class Maker final : public ComponentMaker {
public:
    Maker(const MediaParts& parts, PictureSource* pictures, const Scene& scene)
        : parts_(parts), pictures_(pictures), scene_(scene) {}
    std::unique_ptr<Component> movie(const Control& c) override { return animated(makeMoviePlayer(parts_, c), c); }
    std::unique_ptr<Component> midi(const Control& c) override { return makeMidiControl(parts_, c); }
    std::unique_ptr<Component> aniGif(const Control& c) override { return animated(makeAniGif(parts_, c, pictures_), c); }

private:
    // The component joins the animations before it is handed out; its destructor takes it out
    // again.
    std::unique_ptr<Component> animated(std::unique_ptr<AnimatedComponent> a, const Control& c) {
        parts_.animations.add(*a, scene_, c);
        return a;
    }

    const MediaParts& parts_;
    PictureSource* const pictures_;
    const Scene& scene_;
};

}  // namespace

ComponentFactory MediaSystem::factory() {
    Parts* p = parts_.get();
    // The raw Parts pointer stays valid because the MediaSystem outlives the runtime that calls
    // this. makeComponent picks the Maker method for the control's kind.
    return [p](const Scene& scene, const Control& c) {
        Maker maker(p->components, p->pictures, scene);
        return c.makeComponent(maker);
    };
}

void MediaSystem::advanceTo(int64_t gameMs) { parts_->mixer.advanceTo(gameMs); }

int MediaSystem::pump(Runtime& rt) {
    // Mixing up to the present comes before the frames are checked.
    parts_->mixer.catchUp();
    const int64_t now = parts_->clock.now();
    const std::optional<int64_t> next = parts_->animations.advance(rt, now);
    if (!next) return 0;
    // A change due at 1540 with now at 1500 gives 40. One already past gives 1, and one far off
    // gives 1000.
    return static_cast<int>(std::clamp<int64_t>(*next - now, 1, 1000));
}

std::string MediaSystem::currentTune() {
    // Catching up first lets the sequencer report the tune sounding now.
    parts_->mixer.catchUp();
    return parts_->sequencer.currentTune();
}

std::optional<double> MediaSystem::recordedLevel(int64_t ms) { return parts_->mixer.recordedLevel(ms); }

bool MediaSystem::hasDevice() const { return parts_->mixer.hasDevice(); }

std::string MediaSystem::soundfont() const { return parts_->sequencer.soundfont(); }

std::string MediaSystem::recordingFailure() const { return parts_->mixer.recordingFailure(); }

std::string MediaSystem::finishRecording() { return parts_->mixer.finishRecording(); }

void MediaSystem::setLogSink(LogSink sink) { parts_->sink = std::move(sink); }

// A missing or unloaded scene, a missing control or component, or a "Showing" that is absent or
// not a string all give an empty string.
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

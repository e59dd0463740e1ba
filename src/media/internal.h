// What the media components share inside the library: the parts of the
// media system they are made with, and the animations the system pumps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/midi_file.h"
#include "media/mixer.h"
#include "media/sequencer.h"
#include "media/sound.h"
#include "runtime/files.h"
#include "runtime/runtime.h"

namespace az {

class AnimatedComponent;

// The components on screen that change their picture by themselves (a
// movie, a banner), as the media system's pump() looks at them: each is
// entered by the factory that made it and leaves when it goes.
class Animations {
public:
    Animations() = default;
    Animations(const Animations&) = delete;
    Animations& operator=(const Animations&) = delete;

    // Enters A, the component of CONTROL on SCENE of RT.
    void add(AnimatedComponent& a, const Scene& scene, const Control& control);
    void remove(const AnimatedComponent& a);
    // Asks each one shown whether its picture changed at game time NOW,
    // marks the scenes whose picture did as changed, and returns the game
    // time of the next change, nullopt when none will come.
    std::optional<int64_t> advance(Runtime& rt, int64_t now);

private:
    struct Entry {
        AnimatedComponent* component;
        const Scene* scene;
        const Control* control;
        size_t sceneIndex;  // the scene's place in the runtime
    };
    // In the order of the runtime's scenes and their controls.
    std::vector<Entry> entries_;
};

// A component that changes its picture by itself.
class AnimatedComponent : public Component {
public:
    explicit AnimatedComponent(Animations& animations) : animations_(animations) {}
    ~AnimatedComponent() override { animations_.remove(*this); }
    AnimatedComponent(const AnimatedComponent&) = delete;
    AnimatedComponent& operator=(const AnimatedComponent&) = delete;

    // Whether the picture at game time NOW differs from the one painted or
    // reported last; it is then taken as reported.
    virtual bool frameChanged(int64_t now) = 0;
    // Game time of the next change after NOW, nullopt when none will come.
    virtual std::optional<int64_t> nextChange(int64_t now) = 0;

private:
    Animations& animations_;
};

// The parts of the media system the components are made with. They all
// outlive the components: the runtime that owns those goes first.
struct MediaParts {
    Clock& clock;
    const MediaLog& log;
    Mixer& mixer;
    Sequencer& sequencer;
    Animations& animations;
};

// The largest media file read, and the largest a compressed movie may
// inflate to.
constexpr uint64_t kMaxMediaFile = kMaxWholeFile;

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

std::unique_ptr<Component> makeMidiControl(const MediaParts& m, const Control& c);
std::unique_ptr<AnimatedComponent> makeMoviePlayer(const MediaParts& m, const Control& c);
// Its frames are PICTURES' of its asset; none without them.
std::unique_ptr<AnimatedComponent> makeAniGif(const MediaParts& m, const Control& c, PictureSource* pictures);

}  // namespace az

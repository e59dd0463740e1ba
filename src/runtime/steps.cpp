/*
 * Builds the Step and Test values that handlers are written with, each builder filling the op, the
 * target and only the fields its op reads, the rest staying at their defaults. The say overloads
 * chain, each adding one field to the plainer one; setFile reuses set and then changes the op, and
 * the three scene steps share one helper. Nothing is resolved here: the targets' slots are left
 * for the runtime to fill in at start.
 */
#include "runtime/steps.h"

#include <algorithm>

namespace az {

// The own scene stands in when the target names none, so a target "Label8" in a handler of Form7
// reads "Form7." followed by controlName's form of the name and index.
std::string Target::display(const std::string& ownScene) const {
    std::string n = scene.empty() ? ownScene : scene;
    n += '.';
    return n + controlName(name, index);
}

// Each test fills only what its kind compares: the text for a caption or tag, the number for a
// value or list index.
Test isVisible(Target t) { return {Test::Visible, std::move(t), {}, 0}; }
Test captionIs(Target t, std::string text) { return {Test::CaptionIs, std::move(t), std::move(text), 0}; }
Test valueIs(Target t, int v) { return {Test::ValueIs, std::move(t), {}, v}; }
Test listIndexIs(Target t, int i) { return {Test::ListIndexIs, std::move(t), {}, i}; }
// No target, since the Tag belongs to the dropped item and not to a named control.
Test tagIs(std::string tag) { return {Test::TagIs, std::nullopt, std::move(tag), 0}; }

Step say(Target label, std::string caption) {
    Step s(Step::Say, std::move(label));
    s.text = std::move(caption);
    return s;
}

// Builds on the plain say, so the caption is set the same way and only the alignment is added.
Step say(Target label, int alignment, std::string caption) {
    Step s = say(std::move(label), std::move(caption));
    s.alignment = alignment;
    return s;
}

Step say(Target label, VbColor colour, int alignment, std::string caption) {
    Step s = say(std::move(label), alignment, std::move(caption));
    s.colour = colour;
    return s;
}

Step addItem(Target list, std::string entry) {
    Step s(Step::AddItem, std::move(list));
    s.text = std::move(entry);
    return s;
}

Step set(Target component, std::string property, Value v) {
    Step s(Step::Set, std::move(component));
    s.text = std::move(property);
    s.value = std::move(v);
    return s;
}

// The file name travels as a Value through set, so validation checks it exactly like a set; only
// the op tells the runtime it names a file.
Step setFile(Target component, std::string property, std::string file) {
    Step s = set(std::move(component), std::move(property), Value(std::move(file)));
    s.op = Step::SetFile;
    return s;
}

Step call(Target component, std::string method) {
    Step s(Step::Call, std::move(component));
    s.text = std::move(method);
    return s;
}

namespace {
// Scene steps carry no target; an empty scene stands for the handler's own.
Step sceneStep(Step::Op op, std::string scene) {
    Step s{op, std::nullopt};
    s.scene = std::move(scene);
    return s;
}
}  // namespace

Step showScene(std::string scene) { return sceneStep(Step::ShowScene, std::move(scene)); }
Step hideScene(std::string scene) { return sceneStep(Step::HideScene, std::move(scene)); }
Step unloadScene(std::string scene) { return sceneStep(Step::UnloadScene, std::move(scene)); }
Step endProgram() { return Step(Step::End); }
Step hideSource() { return Step(Step::HideSource); }

// Every When built here has a test, which validation dereferences without checking.
Step when(Test t, Steps then, Steps otherwise) {
    Step s(Step::When, std::nullopt);
    s.test = std::move(t);
    s.then = std::move(then);
    s.otherwise = std::move(otherwise);
    return s;
}

// The selected entry picks the list by position: entry 0 runs cases[0].
Step choose(Target list, std::vector<Steps> cases) {
    Step s(Step::Choose, std::move(list));
    s.cases = std::move(cases);
    return s;
}

// The first list is taken by value and extended in place, the second copied after it.
Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace az

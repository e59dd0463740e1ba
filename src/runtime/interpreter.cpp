// The handlers' steps at run time: every name they use resolved to its
// place once, when the runtime is made, then each step run in order on its
// event.
#include "runtime/runtime.h"

namespace az {

// Fills in the target's slots. An empty scene name means the handler's own scene, `own`; any other
// name means that scene's slot. A control that placeOf cannot place falls back to control slot 0.
void Runtime::resolve(Target& t, size_t own) {
    t.slot.scene = t.scene.empty() ? own : named(t.scene).slot_;
    t.slot.control = placeOf(t.slot.scene, t.name, t.index).value_or(0);
}

// Walks the steps and, recursively, every nested list (then, otherwise and each case). Every
// target, every test's target and every step's scene become slots, so run and holds never look a
// name up.
void Runtime::resolve(Steps& steps, size_t own) {
    for (Step& s : steps) {
        if (s.target) resolve(*s.target, own);
        if (s.test && s.test->target) resolve(*s.test->target, own);
        // Every step gets a scene slot, even one that never uses a scene; an empty name gives
        // `own`.
        s.sceneSlot = s.scene.empty() ? own : named(s.scene).slot_;
        resolve(s.then, own);
        resolve(s.otherwise, own);
        for (Steps& list : s.cases) resolve(list, own);
    }
}

namespace {
// The targets and scenes are places already, resolved when the game started.
ControlRef refOf(Runtime& rt, const SceneRef&, const Target& t) { return ControlRef(rt, t.slot); }
// Like refOf, it ignores the SceneRef passed in, because the slot was already fixed by resolve.
SceneRef sceneOf(Runtime& rt, const SceneRef&, const Step& s) { return SceneRef(rt, s.sceneSlot); }
}  // namespace

// Reads the controls' state at the moment the When step runs. TagIs compares the event's source
// control and is false when the event has none; any kind not listed is false.
bool Runtime::holds(const Test& t, const SceneRef& me, const Event& e) {
    switch (t.kind) {
    case Test::Visible: return refOf(*this, me, *t.target).visible();
    case Test::CaptionIs: return refOf(*this, me, *t.target).caption() == t.text;
    case Test::ValueIs: return refOf(*this, me, *t.target).value() == t.number;
    case Test::ListIndexIs: return refOf(*this, me, *t.target).listIndex() == t.number;
    case Test::TagIs: return e.source && e.source->tag() == t.text;
    }
    return false;
}

// Runs the steps in order. When and Choose recurse with the same scene and event, so nested steps
// see the same dragged source.
void Runtime::run(const Steps& steps, const SceneRef& me, const Event& e) {
    for (const Step& s : steps) {
        switch (s.op) {
        case Step::Show: refOf(*this, me, *s.target).setVisible(true); break;
        case Step::Hide: refOf(*this, me, *s.target).setVisible(false); break;
        // Start and Stop share the enable switch with Enable and Disable; for a Timer, being
        // enabled is what makes it tick.
        case Step::Enable:
        case Step::Start: refOf(*this, me, *s.target).setEnabled(true); break;
        case Step::Disable:
        case Step::Stop: refOf(*this, me, *s.target).setEnabled(false); break;
        // Colour and alignment change only when the step carries them, and both are set before the
        // caption.
        case Step::Say: {
            ControlRef c = refOf(*this, me, *s.target);
            if (s.colour) c.setForeColor(*s.colour);
            if (s.alignment) c.setAlignment(*s.alignment);
            c.setCaption(s.text);
            break;
        }
        case Step::AddItem: refOf(*this, me, *s.target).addItem(s.text); break;
        case Step::Set: refOf(*this, me, *s.target).set(s.text, s.value); break;
        // The value must hold a string here, or std::get throws std::bad_variant_access. The
        // string goes through programPath before it is set.
        case Step::SetFile: refOf(*this, me, *s.target).set(s.text, programPath(std::get<std::string>(s.value))); break;
        case Step::Call: refOf(*this, me, *s.target).call(s.text); break;
        case Step::ShowScene: sceneOf(*this, me, s).show(); break;
        case Step::HideScene: sceneOf(*this, me, s).setVisible(false); break;
        case Step::UnloadScene: sceneOf(*this, me, s).unload(); break;
        case Step::End: end();
        case Step::HideSource:
            // Only an event with a source control can hide it; otherwise this throws, naming the
            // scene.
            if (!e.source) throw RuntimeError("no dragged control to hide in " + me.name());
            e.source->setVisible(false);
            break;
        case Step::When: run(holds(*s.test, me, e) ? s.then : s.otherwise, me, e); break;
        case Step::Choose: {
            // The target's ListIndex picks the case list: index 2 runs cases[2]. Index -1 (no
            // selection), or an index past the last case, runs nothing.
            const int i = refOf(*this, me, *s.target).listIndex();
            if (i >= 0 && i < static_cast<int>(s.cases.size())) run(s.cases[static_cast<size_t>(i)], me, e);
            break;
        }
        }
    }
}

}  // namespace az

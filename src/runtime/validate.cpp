/*
 * Checks the scene descriptions and their handlers before the game runs, collecting every problem
 * as a "where: what" line rather than stopping at the first; an empty result means nothing was
 * found. validate walks each scene in turn: its name against the others, its asset ids, its
 * controls for duplicates, frame order, timers and cursors, then its handlers. StepCheck walks one
 * handler's steps, descending into both branches of a When and every case of a Choose, finds each
 * target by scene, name and index, and checks that the control's kind allows the use. All names
 * are compared exactly.
 */
#include <set>

#include "runtime/runtime.h"

namespace az {

namespace {

// A linear search; if two scenes share a name, the first one listed answers.
const SceneDef* defNamed(const std::vector<SceneDef>& defs, const std::string& name) {
    for (const auto& d : defs)
        if (d.desc.window.name == name) return &d;
    return nullptr;
}

// Every name, kind and property the steps of one handler use.
class StepCheck {
public:
    // where_ starts every problem line; out_ is the caller's list held by reference, so a
    // StepCheck lives only as long as the call that uses it.
    StepCheck(const std::vector<SceneDef>& defs, const SceneDef& own, std::string where, EventKind ev,
              std::vector<std::string>& out)
        : defs_(defs), own_(own), where_(std::move(where)), ev_(ev), out_(out) {}

    void steps(const Steps& list) {
        for (const Step& s : list) step(s);
    }

private:
    void problem(const std::string& what) { out_.push_back(where_ + ": " + what); }

    // Name and index must both match, so a target without an index (-1) never finds an element of
    // a control array, nor an indexed target a plain control.
    const ControlDesc* control(const Target& t, const char* use) {
        const std::string sn = t.scene.empty() ? own_.desc.window.name : t.scene;
        const SceneDef* d = defNamed(defs_, sn);
        if (!d) {
            problem(std::string(use) + " " + t.display(sn) + ": no scene " + sn);
            return nullptr;
        }
        for (const auto& c : d->desc.controls)
            if (c.name == t.name && c.index == t.index) return &c;
        problem(std::string(use) + " " + t.display(sn) + ": no such control");
        return nullptr;
    }

    // The control must be there and of a kind that allows the use (use::).
    const ControlDesc* typed(const Target& t, const char* use, unsigned allows) {
        // A kind that does not allow the use is reported, yet the control is still returned.
        const ControlDesc* c = control(t, use);
        if (c && !(kindInfo(c->kind).uses & allows))
            problem(std::string(use) + " " + t.display(own_.desc.window.name) + ": a " + kindName(c->kind));
        return c;
    }

    // A component's property or method that the component must have.
    void component(const Step& s, const char* use, const char* what, bool (*has)(ControlKind, std::string_view)) {
        // The step's text is the property or method name, checked by the given function against
        // the control's kind; a missing control was already reported by control.
        const ControlDesc* c = control(*s.target, use);
        if (c && !has(c->kind, s.text))
            problem(std::string(use) + " " + s.target->display(own_.desc.window.name) + "." + s.text + ": a " +
                    kindName(c->kind) + " has no such " + what);
    }

    void scene(const std::string& name) {
        // An empty name is the handler's own scene, which exists since its description is being
        // checked.
        if (!name.empty() && !defNamed(defs_, name)) problem("no scene " + name);
    }

    void step(const Step& s) {
        // Show and Hide accept a control of any kind; End names nothing and has nothing to check.
        switch (s.op) {
        case Step::Show:
        case Step::Hide: control(*s.target, "show or hide"); return;
        case Step::Enable:
        case Step::Disable: typed(*s.target, "enable or disable (start or stop for timers)", use::enable); return;
        case Step::Start:
        case Step::Stop: typed(*s.target, "start or stop", use::startStop); return;
        case Step::Say: typed(*s.target, "caption of", use::caption); return;
        case Step::AddItem: typed(*s.target, "add an entry to", use::entries); return;
        case Step::Set:
        case Step::SetFile: component(s, "set", "property", hasComponentProperty); return;
        case Step::Call: component(s, "call", "method", hasComponentMethod); return;
        case Step::ShowScene:
        case Step::HideScene:
        case Step::UnloadScene: scene(s.scene); return;
        case Step::End: return;
        case Step::HideSource:
            // HideSource and a Tag test both need the dragged control, which only a DragDrop event
            // has.
            if (ev_ != EventKind::DragDrop) problem("only a DragDrop has a dragged control to hide");
            return;
        case Step::When: {
            // The test is dereferenced unchecked, relying on every When having one; both branches
            // are checked, whichever one would run.
            const Test& t = *s.test;
            if (t.kind == Test::TagIs) {
                if (ev_ != EventKind::DragDrop) problem("only a DragDrop has a dragged control's Tag");
            } else if (t.kind == Test::ListIndexIs) {
                typed(*t.target, "list index of", use::entries);
            } else if (t.kind == Test::ValueIs) {
                typed(*t.target, "value of", use::value);
            } else {
                control(*t.target, "test");
            }
            steps(s.then);
            steps(s.otherwise);
            return;
        }
        case Step::Choose: {
            typed(*s.target, "list index of", use::entries);
            // Every case list is checked, whatever the list box holds at run time.
            for (const auto& list : s.cases) steps(list);
            return;
        }
        }
    }

    const std::vector<SceneDef>& defs_;
    const SceneDef& own_;
    std::string where_;
    EventKind ev_;
    std::vector<std::string>& out_;
};

}  // namespace

std::vector<std::string> validate(const std::vector<SceneDef>& defs) {
    std::vector<std::string> out;
    std::set<std::string> sceneNames;
    // An id of 0 passes; any other id must lie in 1..kAssetCount, so -3 or kAssetCount + 1 is
    // reported.
    auto asset = [&](const std::string& where, int id) {
        if (id != 0 && (id < 1 || id > kAssetCount)) out.push_back(where + ": no asset " + std::to_string(id));
    };
    for (const auto& d : defs) {
        const std::string& sn = d.desc.window.name;
        // A scene described twice is reported, and its controls and handlers are still checked.
        if (!sceneNames.insert(sn).second) out.push_back(sn + ": described twice");
        asset(sn + " picture", d.desc.window.picture);
        asset(sn + " icon", d.desc.window.icon);

        std::set<std::pair<std::string, int>> seen;
        std::set<std::string> frames;
        for (const auto& c : d.desc.controls) {
            const std::string where = sn + "." + controlName(c.name, c.index);
            if (!seen.insert({c.name, c.index}).second) out.push_back(where + ": listed twice");
            // Frames are recorded while walking, so a control passes the frame check only when its
            // frame was listed earlier; a frame listed after its child is reported as missing.
            if (kindInfo(c.kind).container) frames.insert(c.name);
            if (!c.container.empty() && !frames.count(c.container))
                out.push_back(where + ": its frame " + c.container + " is not listed before it");
            if (kindInfo(c.kind).periodic && c.interval == 0) out.push_back(where + ": timer without interval");
            asset(where + " picture", c.picture);
            asset(where + " mouse icon", c.mouseIcon);
            // A custom pointer needs an icon to show, so kCustomPointer with mouseIcon 0 is
            // reported.
            if (c.mousePointer == kCustomPointer && c.mouseIcon == 0) out.push_back(where + ": custom cursor without icon");
        }
        // Both plain controls and array elements must not share a name.
        for (const auto& c : d.desc.controls)
            if (c.index < 0)
                for (const auto& e : d.desc.controls)
                    if (e.name == c.name && e.index >= 0) out.push_back(sn + "." + c.name + ": both a control and an array");

        std::set<std::pair<std::string, EventKind>> bound;
        for (const auto& h : d.handlers) {
            // A handler with no control belongs to the scene itself and is shown as "(scene)".
            std::string where = sn + "." + (h.control.empty() ? "(scene)" : h.control) + " " + eventName(h.event);
            if (h.steps.empty()) out.push_back(where + ": empty handler");
            // The steps are checked before the binding, so they are reported even for a handler
            // bound twice or on a missing control.
            StepCheck(defs, d, where, h.event, out).steps(h.steps);
            if (!bound.insert({h.control, h.event}).second) out.push_back(where + ": bound twice");
            if (h.control.empty()) {
                if (h.event != EventKind::Load && h.event != EventKind::Unload)
                    out.push_back(where + ": a scene has only Load and Unload");
                continue;
            }
            const ControlDesc* found = nullptr;
            // Matched by name alone, the last one listed winning: any element of an array stands
            // for the array, and its kind decides whether the event exists.
            for (const auto& c : d.desc.controls)
                if (c.name == h.control) found = &c;
            if (!found) {
                out.push_back(where + ": no such control");
                continue;
            }
            if (!kindInfo(found->kind).has(h.event)) out.push_back(where + ": a " + kindName(found->kind) + " has no such event");
        }
    }
    return out;
}

}  // namespace az

/*
 * Runs a program of scenes: Runtime holds one Scene per definition for the whole run, checks the
 * definitions when it is built, and binds each handler to a slot indexed by scene, control
 * position and event kind. A scene is loaded on demand through ensureLoaded when it is shown,
 * hidden or reached through a SceneRef or ControlRef. Loading builds its window and controls from
 * the description and then raises Load. Entries from outside (start, closeBox, timer ticks) go
 * through dispatch, which turns End and run-time errors into the end of the run, and ends the
 * program once no scene is shown. Timer ticks are found by scanning every loaded scene for the
 * earliest due one.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <cstdio>

#include "runtime/kinds.h"
#include "runtime/text.h"

namespace az {

namespace {

// The pictures a scene shows as designed: its background, its images, its
// window's icon and the cursors of its controls.
void prepareShown(PictureSource& pictures, const SceneDesc& d) {
    if (d.window.picture) pictures.prepareLater(d.window.picture);
    if (d.window.icon) pictures.prepareLater(d.window.icon);
    for (const ControlDesc& c : d.controls) {
        // Only kinds that show a picture, visible, with an asset, are asked for. They are asked
        // for at their designed size converted from twips to pixels, since an image may stretch
        // its picture.
        if (kindInfo(c.kind).showsPicture && c.visible && c.picture)
            pictures.prepareLater(c.picture, twipsToPx(c.width), twipsToPx(c.height));
        // A control's own mouse icon matters only when its pointer is the custom one.
        if (c.mousePointer == kCustomPointer && c.mouseIcon) pictures.prepareLater(c.mouseIcon);
    }
}

// Thrown by End: unwinds every handler and nested load at once.
struct ProgramEnd {};

}  // namespace

// "?" is reached only by a value outside the three named states.
const char* stateName(SceneState s) {
    switch (s) {
    case SceneState::Unloaded: return "unloaded";
    case SceneState::Hidden: return "hidden";
    case SceneState::Shown: return "shown";
    }
    return "?";
}

// ---------------------------------------------------------------- Scene

const Control* Scene::find(std::string_view n, int index) const {
    // Members of a control array share a name and differ by index, so both must match. The first
    // match wins.
    for (const auto& c : controls_)
        if (c->name() == n && c->index() == index) return c.get();
    return nullptr;
}

const Control* Scene::frameOf(const Control& c) const {
    // frameOrder is the containing frame's position in controls_, set during load; a negative
    // value means the control sits on the window itself.
    if (c.frameOrder < 0) return nullptr;
    return controls_[static_cast<size_t>(c.frameOrder)].get();
}

// The control must be focusable, visible and enabled, and so must its frame if it has one. Only
// the one frame from frameOf is checked.
bool Scene::canFocus(const Control& c) const {
    if (!c.focusable() || !c.p.visible || !c.p.enabled) return false;
    const Control* f = frameOf(c);
    return !f || (f->p.visible && f->p.enabled);
}

const Control* Scene::focused() const {
    // focus_ is -1 after load and destroy. A stored focus whose control has since become hidden or
    // disabled reads as null without being cleared.
    if (focus_ < 0 || static_cast<size_t>(focus_) >= controls_.size()) return nullptr;
    const Control* c = controls_[static_cast<size_t>(focus_)].get();
    return canFocus(*c) ? c : nullptr;
}

// Adds the frame's offset to the control's own. For example, a control at (10, 5) in a frame at
// (100, 40) lands at (110, 45). Only one frame's offset is added.
Rect Scene::clientRect(const Control& c) const {
    Rect r = c.rectInContainer();
    if (const Control* f = frameOf(c)) {
        Rect fr = f->rectInContainer();
        r.x += fr.x;
        r.y += fr.y;
    }
    return r;
}

// -------------------------------------------------------------- Runtime

Runtime::Runtime(std::vector<SceneDef> defs, WindowSystem& ws, Clock& clock, RuntimeOptions options)
    : defs_(std::move(defs)),
      ws_(ws),
      clock_(clock),
      factory_(std::move(options.components)),
      folder_(std::move(options.folder)),
      pictures_(options.pictures),
      scale_(options.scale) {
    // Every mismatch is collected and reported together, one per line, in a single logic_error.
    auto problems = validate(defs_);
    if (!problems.empty()) {
        std::string msg = "the scene descriptions do not match their handlers:";
        for (const auto& p : problems) msg += "\n  " + p;
        throw std::logic_error(msg);
    }
    // Scenes are made once and never removed. def_ points into defs_, which is not resized
    // afterwards, and slot_ is the index that handlers_ and SceneRef use.
    for (size_t i = 0; i < defs_.size(); ++i) {
        auto s = std::make_unique<Scene>();
        s->def_ = &defs_[i];
        s->slot_ = i;
        scenes_.push_back(std::move(s));
    }
    // Every name the handlers use becomes a place, once; validate() has
    // made sure that each one is there.
    handlers_.resize(defs_.size());
    for (size_t i = 0; i < defs_.size(); ++i) {
        const auto& controls = defs_[i].desc.controls;
        // Row 0 holds the scene's own handlers and row c + 1 those of control c, kEventKinds slots
        // each. For example, control 2 and event value 1 give slot 3 * kEventKinds + 1.
        handlers_[i].assign((controls.size() + 1) * kEventKinds, nullptr);
        for (HandlerBinding& h : defs_[i].handlers) {
            resolve(h.steps, i);
            // An empty control name binds the handler to the scene itself.
            if (h.control.empty()) {
                handlerOf(i, nullptr, h.event) = &h;
                continue;
            }
            // Every control with that name gets the binding, so all members of a control array
            // share one handler. A later binding for the same slot replaces an earlier one.
            for (size_t c = 0; c < controls.size(); ++c)
                if (controls[c].name == h.control) handlers_[i][(c + 1) * kEventKinds + size_t(h.event)] = &h;
        }
    }
}

// Returned by reference so that the constructor can store into the same slot it reads here.
const HandlerBinding*& Runtime::handlerOf(size_t scene, const Control* c, EventKind ev) {
    const size_t row = c ? c->order + 1 : 0;
    return handlers_[scene][row * kEventKinds + size_t(ev)];
}

Runtime::~Runtime() = default;

std::string Runtime::programPath(std::string_view file) const {
    // The separator is added even when the folder already ends in one.
    return folder_ + "/" + std::string(file);
}

// Throws RuntimeError for an unknown name; the scene is not loaded here.
SceneRef Runtime::scene(std::string_view name) { return SceneRef(*this, named(name).slot_); }

// Caught by dispatch, which ends the run with exit code 0.
void Runtime::end() { throw ProgramEnd{}; }

std::vector<const Scene*> Runtime::scenes() const {
    std::vector<const Scene*> all;
    for (const auto& s : scenes_) all.push_back(s.get());
    return all;
}

// A scene already loaded is returned as it is, shown or hidden.
const Scene& Runtime::loadHidden(std::string_view name) { return ensureLoaded(named(name).slot_); }

const Scene* Runtime::find(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

// Unlike find, an unknown name is an error here.
SceneState Runtime::state(std::string_view name) const {
    const Scene* s = find(name);
    if (!s) throw RuntimeError("no scene named " + std::string(name));
    return s->state_;
}

// Null both for an unknown name and for a scene that is loaded but hidden.
Scene* Runtime::shown(std::string_view name) {
    for (auto& s : scenes_)
        if (s->name() == name) return s->state_ == SceneState::Shown ? s.get() : nullptr;
    return nullptr;
}

Scene& Runtime::named(std::string_view name) {
    for (auto& s : scenes_)
        if (s->name() == name) return *s;
    throw RuntimeError("no scene named " + std::string(name));
}

// Goes through dispatch so that the first scene's Load handler can use End and have its errors
// reported.
void Runtime::start(std::string_view first) {
    dispatch([&] { show(named(first).slot_); });
}

// depth_ counts nested dispatches. Once the run has ended, nothing more runs.
void Runtime::dispatch(const std::function<void()>& f) {
    if (ended_) return;
    ++depth_;
    try {
        f();
    } catch (const ProgramEnd&) {
        --depth_;
        finish(0);
        return;
    } catch (const std::exception& e) {
        --depth_;
        error_ = e.what();
        std::fprintf(stderr, "agent-zaza: run-time error: %s\n", e.what());
        ws_.fatalError(std::string("Run-time error: ") + e.what());
        finish(1);
        return;
    }
    --depth_;
    // Only the outermost dispatch checks for the end, so a handler that hides one scene and then
    // shows another does not end the program midway.
    if (depth_ == 0) endCheck();
}

void Runtime::endCheck() {
    if (ended_) return;
    // The program ends when no scene is loaded any more, and also when the
    // scenes still loaded are all hidden: no process without a window.
    for (const auto& s : scenes_)
        if (s->state_ == SceneState::Shown) return;
    finish(0);
}

// Runs once: the first exit code given stays.
void Runtime::finish(int code) {
    if (ended_) return;
    ended_ = true;
    exitCode_ = code;
    // A drag or press in progress is dropped before its scene goes.
    drag_.reset();
    press_.reset();
    // The process ends: windows and components go without Unload handlers.
    for (auto& s : scenes_)
        if (s->isLoaded()) destroy(*s);
}

// ----------------------------------------------------------- lifecycle

Scene& Runtime::ensureLoaded(size_t scene) {
    // After the end, any further load unwinds the caller as End does.
    if (ended_) throw ProgramEnd{};
    Scene& s = *scenes_[scene];
    if (!s.isLoaded()) load(s);  // a scene that is loading is reached as it is
    return s;
}

// The state and loading_ are set before anything runs, so that controls or the Load handler
// reaching this scene again find it loaded and do not load it twice.
void Runtime::load(Scene& s) {
    const SceneDesc& d = s.def_->desc;
    s.state_ = SceneState::Hidden;
    s.loading_ = true;
    // A Load handler that unloads and reloads this scene raises the generation. This load then
    // leaves the newer load's loading_ alone.
    const uint64_t gen = ++s.generation_;
    s.window_ = ws_.createWindow(s.name(), d.window);

    // A reloaded scene starts again from its designed controls and values.
    s.controls_.clear();
    s.focus_ = -1;
    s.controls_.reserve(d.controls.size());
    for (size_t i = 0; i < d.controls.size(); ++i) {
        auto c = kindInfo(d.controls[i].kind).make(d.controls[i]);
        c->order = i;
        s.controls_.push_back(std::move(c));
    }
    Context ctx(*this, s);
    // Each control's frame is resolved, then the control is loaded in description order. When
    // several frames share the name, the last one listed is taken.
    for (auto& c : s.controls_) {
        if (!c->p.container.empty())
            for (const auto& f : s.controls_)
                if (f->info().container && f->name() == c->p.container) c->frameOrder = static_cast<int>(f->order);
        c->load(ctx);
    }

    // Raised only after every control has loaded, so the handler can reach them all.
    raise(s, nullptr, EventKind::Load, Event{});
    // Not cleared if the Load handler unloaded the scene, since destroy has already done that.
    if (s.generation_ == gen && s.isLoaded()) s.loading_ = false;
}

void Runtime::show(size_t scene) {
    Scene& s = ensureLoaded(scene);
    // The Load handler may have unloaded the scene, which is then not shown.
    if (!s.isLoaded()) return;
    s.state_ = SceneState::Shown;
    ws_.showWindow(s.window_);
    prepareNext(s);
}

// A scene that a timer shows comes by itself, whatever the player does:
// what it shows at once is asked for ahead, to be ready by the time it does.
void Runtime::prepareNext(const Scene& s) {
    if (!pictures_) return;
    // Looks through this scene's Timer handlers for steps that show another scene, using the
    // sceneSlot that resolve set when the runtime was built.
    for (const HandlerBinding& h : s.def()->handlers)
        if (h.event == EventKind::Timer)
            for (const Step& step : h.steps)
                if (step.op == Step::ShowScene && !step.scene.empty()) prepareShown(*pictures_, defs_[step.sceneSlot].desc);
}

// The first call warms up the text and returns true. Later calls each make one picture ready, and
// false means nothing is waiting, so idle time can call it until it returns false.
bool Runtime::warmUp() {
    if (!textReady_) {
        warmUpText(Font{}, scale_);
        textReady_ = true;
        return true;
    }
    return pictures_ && pictures_->warmUp();
}

// Hiding a scene that is not loaded loads it hidden. A press pending in it is dropped.
void Runtime::hide(size_t scene) {
    Scene& s = ensureLoaded(scene);
    if (!s.isLoaded()) return;
    s.state_ = SceneState::Hidden;
    ws_.hideWindow(s.window_);
    if (press_ && press_->scene == s.slot_) press_.reset();
}

void Runtime::unload(size_t scene) {
    Scene& s = *scenes_[scene];
    // unloading_ keeps an Unload handler that unloads its own scene from raising Unload again.
    if (!s.isLoaded() || s.unloading_) return;
    s.unloading_ = true;
    try {
        raise(s, nullptr, EventKind::Unload, Event{});
    } catch (...) {
        // If the Unload handler fails, the scene stays loaded and can be unloaded again later.
        s.unloading_ = false;
        throw;
    }
    s.unloading_ = false;
    destroy(s);
}

// Tears the scene down without raising Unload; used both by unload and at the end of the run.
void Runtime::destroy(Scene& s) {
    if (drag_ && drag_->sceneSlot == s.slot_) drag_.reset();  // ends without a drop
    if (press_ && press_->scene == s.slot_) press_.reset();
    s.controls_.clear();  // timers with their pending ticks, components, controls
    s.focus_ = -1;
    ws_.destroyWindow(s.window_);
    s.window_ = 0;
    s.state_ = SceneState::Unloaded;
    s.loading_ = false;
}

// With no handler bound, the event is ignored; the steps run with a reference to this scene.
void Runtime::raise(Scene& s, const Control* c, EventKind ev, const Event& e) {
    const HandlerBinding* found = handlerOf(s.slot_, c, ev);
    if (!found) return;
    run(found->steps, SceneRef(*this, s.slot_), e);
}

// An unloaded scene has no window to redraw.
void Runtime::changed(const Scene& s) {
    if (s.isLoaded()) ws_.invalidate(s.window_);
}

void Runtime::closeBox(std::string_view scene) {
    // Through dispatch, so that a scene closed last ends the program once its Unload handler has
    // run.
    dispatch([&] { unload(named(scene).slot_); });
}

// --------------------------------------------------------------- timers

void Runtime::enable(Scene& s, Control& c, bool on) {
    // Through a Context, so that a timer being enabled starts its period from the current time.
    Context ctx(*this, s);
    c.setEnabled(ctx, on);
}

struct Runtime::DueTick {
    Scene* scene;
    kinds::Timer* timer;
    kinds::Timer::Due due;
};

// Rescans every control of every loaded scene on each call. Ties go to the earlier start: two
// ticks due at 1000 with start numbers 3 and 5 come in the order 3, then 5.
std::optional<Runtime::DueTick> Runtime::earliest(const std::vector<std::unique_ptr<Scene>>& scenes) {
    std::optional<DueTick> best;
    for (const auto& s : scenes) {
        if (!s->isLoaded()) continue;
        for (const auto& c : s->controls_) {
            auto* t = dynamic_cast<kinds::Timer*>(c.get());
            const auto due = t ? t->due() : std::nullopt;
            if (!due) continue;
            // Ticks due at the same game time come in the order their timers
            // were started: in real time the one started later falls due a
            // moment later.
            if (!best || std::pair(due->at, due->start) < std::pair(best->due.at, best->due.start))
                best = DueTick{s.get(), t, *due};
        }
    }
    return best;
}

// None after the end, or when no timer is enabled with a non-zero interval.
std::optional<int64_t> Runtime::nextDue() const {
    if (ended_) return std::nullopt;
    auto d = earliest(scenes_);
    if (!d) return std::nullopt;
    return d->due.at;
}

void Runtime::deliverDueTicks() {
    while (!ended_) {
        // Read again on each pass, since a handler may take time.
        const int64_t now = clock_.now();
        auto d = earliest(scenes_);
        if (!d || d->due.at > now) return;
        // The next due time is moved on before the handler runs, so periods missed by a slow
        // handler are skipped, not delivered in a burst.
        d->timer->ticked(now);
        // Each tick runs in its own dispatch, so it can end the run or report its own error.
        dispatch([&] { raise(*d->scene, d->timer, EventKind::Timer, Event{}); });
    }
}

// ------------------------------------------------- cursors and tooltips

Runtime::Hover Runtime::hoverAt(std::string_view scene, int x, int y) const {
    // No cursor or tooltip changes while a drag is under way.
    if (drag_) return {};
    const Scene* s = find(scene);
    if (!s || s->state_ != SceneState::Shown) return {};
    const Control* c = hitTest(*s, x, y);
    if (!c) return {};
    return {c->cursor(), c->p.toolTip};
}

// ------------------------------------------------------------ SceneRef

std::optional<size_t> Runtime::placeOf(size_t scene, std::string_view name, int index) const {
    // Searches the descriptions, not the loaded controls, so a reference can be made without
    // loading the scene.
    const auto& controls = defs_[scene].desc.controls;
    for (size_t c = 0; c < controls.size(); ++c)
        if (controls[c].name == name && controls[c].index == index) return c;
    return std::nullopt;
}

ControlRef SceneRef::control(std::string_view name, int index) const {
    if (const auto c = rt_->placeOf(scene_, name, index)) return ControlRef(*rt_, ControlSlot{scene_, *c});
    throw RuntimeError("control not found: " + this->name() + "." + controlName(name, index));
}

const std::string& SceneRef::name() const { return rt_->defs_[scene_].desc.window.name; }

// Asking whether a scene is visible loads it hidden if it was not loaded.
bool SceneRef::visible() const { return rt_->ensureLoaded(scene_).state() == SceneState::Shown; }

void SceneRef::setVisible(bool v) const {
    if (v)
        rt_->show(scene_);
    else
        rt_->hide(scene_);
}

// ---------------------------------------------------------- ControlRef

const ControlDesc& ControlRef::design() const { return rt_->defs_[slot_.scene].desc.controls[slot_.control]; }

const std::string& ControlRef::sceneName() const { return rt_->defs_[slot_.scene].desc.window.name; }

// Loads the scene if need be; the control is found by its position in the description.
Control& ControlRef::resolve() const { return *rt_->ensureLoaded(slot_.scene).controls_[slot_.control]; }

template <class F>
void ControlRef::write(F&& f) const {
    Control& c = resolve();
    // A copy of the properties, so that a write that changes nothing causes no redraw.
    const ControlDesc before = c.p;
    f(c);
    // Writing what a control already shows changes nothing on screen; a
    // timer shows nothing at all.
    if (!c.paints() || c.p == before) return;
    rt_->changed(rt_->ensureLoaded(slot_.scene));
}

bool ControlRef::visible() const { return resolve().p.visible; }
void ControlRef::setVisible(bool v) const {
    write([&](Control& c) { c.p.visible = v; });
}
bool ControlRef::enabled() const { return resolve().p.enabled; }
void ControlRef::setEnabled(bool v) const {
    // Goes through the runtime, so that a timer enabled here starts its period.
    write([&](Control& c) { rt_->enable(rt_->ensureLoaded(slot_.scene), c, v); });
}
std::string ControlRef::caption() const { return resolve().p.caption; }
void ControlRef::setCaption(std::string text) const {
    write([&](Control& c) { c.p.caption = std::move(text); });
}
void ControlRef::setForeColor(VbColor color) const {
    write([&](Control& c) {
        c.p.foreColor = color;
        // Marks the fore colour as set rather than taken from the kind's default.
        c.p.hasForeColor = true;
    });
}
void ControlRef::setAlignment(int a) const {
    write([&](Control& c) { c.p.alignment = a; });
}
std::string ControlRef::tag() const { return resolve().p.tag; }
int ControlRef::value() const { return resolve().p.value; }
int ControlRef::listIndex() const {
    const auto* list = dynamic_cast<const kinds::ListBox*>(&resolve());
    // Kinds other than ListBox answer -1.
    return list ? list->listIndex() : -1;
}
void ControlRef::addItem(std::string item) const {
    auto* list = dynamic_cast<kinds::ListBox*>(&resolve());
    // Only a ListBox takes items; any other kind is a run-time error.
    if (!list) throw RuntimeError("AddItem on " + resolve().displayName());
    list->addItem(std::move(item));
    // Always redraws, whatever the item.
    rt_->changed(rt_->ensureLoaded(slot_.scene));
}
// A property or method the component does not have is a failing
// operation, as a misspelt control name is.
void ControlRef::set(std::string_view property, const Value& v) const {
    Control& c = resolve();
    // The name must be one the kind lists for its component. A known name is dropped without error
    // when no component was loaded.
    if (!hasComponentProperty(c.kind(), property))
        throw RuntimeError(sceneName() + "." + c.displayName() + " has no property " + std::string(property));
    if (Component* m = c.component()) m->setProperty(property, v);
}
void ControlRef::call(std::string_view method) const {
    Control& c = resolve();
    // Same rule as set: unknown methods fail, known ones do nothing without a component.
    if (!hasComponentMethod(c.kind(), method))
        throw RuntimeError(sceneName() + "." + c.displayName() + " has no method " + std::string(method));
    if (Component* m = c.component()) m->call(method);
}

}  // namespace az

// The scene runtime: one Scene per form name, their lifecycle, the handler
// table, timers, hit test, clicks and drag-and-drop. One thread, no SDL.
//
// Who holds what, and for how long:
// - The Runtime owns every Scene for the whole run; a Scene owns its
//   Controls, and a Control its media Component, from the scene's load to
//   its unload. Nothing else creates or destroys them.
// - Handlers reach scenes and controls through their places in the registry
//   (SceneRef, ControlRef, the steps' resolved targets), never holding a
//   Scene or a Control. Names are resolved once, when the Runtime is made.
// - The window system, the painter, the media system, the scenario driver
//   and the tests get const Scene and const Control pointers from find()
//   and hitTest(). Such a pointer is good until the next event is
//   dispatched: any handler may unload the scene and free its controls.
//   They read through it; what they change goes through the Runtime's
//   entry points (input, changed()). The media system keeps
//   the Scene and the Control of a component it made for as long as the
//   component lives: the Control owns it and takes it along.
// - A control reaches its scene and the runtime only through the
//   ControlContext the runtime lends it for one call (runtime/control.h).
// - Pictures come from the PictureSource, which owns them for its own
//   lifetime; a surface it hands out is borrowed for the one paint.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/clock.h"
#include "runtime/control.h"
#include "runtime/description.h"
#include "runtime/events.h"
#include "runtime/picture.h"
#include "runtime/steps.h"
#include "runtime/window_system.h"

namespace az {

class Runtime;
class ControlRef;
class SceneRef;

enum class SceneState { Unloaded, Hidden, Shown };
const char* stateName(SceneState s);

// What a handler's steps may ask of the event that runs them.
struct Event {
    const ControlRef* source = nullptr;  // the dragged control of a DragDrop
};

// A handler: steps, checked against the descriptions (runtime/steps.h).
struct HandlerBinding {
    std::string control;  // empty for the scene's own Load and Unload
    EventKind event;
    Steps steps;
};

// A scene as the game is written: its description and its handlers.
struct SceneDef {
    SceneDesc desc;
    std::vector<HandlerBinding> handlers;

    SceneDef& on(std::string control, EventKind ev, Steps steps) {
        handlers.push_back({std::move(control), ev, std::move(steps)});
        return *this;
    }
    SceneDef& onLoad(Steps steps) { return on("", EventKind::Load, std::move(steps)); }
    SceneDef& onUnload(Steps steps) { return on("", EventKind::Unload, std::move(steps)); }
    SceneDef& onClick(std::string control, Steps steps) { return on(std::move(control), EventKind::Click, std::move(steps)); }
    SceneDef& onTimer(std::string timer, Steps steps) { return on(std::move(timer), EventKind::Timer, std::move(steps)); }
    SceneDef& onDrop(std::string image, Steps steps) { return on(std::move(image), EventKind::DragDrop, std::move(steps)); }
};

// A failing operation on a scene or control: fatal for the program.
struct RuntimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes the media component of a control when its scene loads.
class Scene;
using ComponentFactory = std::function<std::unique_ptr<Component>(const Scene& scene, const Control& c)>;

// What the runtime is given with its scenes, for its whole life.
struct RuntimeOptions {
    std::string folder;                 // the program folder (programPath)
    PictureSource* pictures = nullptr;  // none: scenes are painted without pictures
    double scale = 1.0;                 // the display scale (scale())
    ComponentFactory components;        // none: media controls have no component
};

// The run-time state of one form name. Only the Runtime changes it; to
// everyone else a Scene is read-only.
class Scene {
public:
    const SceneDef* def() const { return def_; }
    // Its place in the registry, for the whole run.
    size_t slot() const { return slot_; }
    SceneState state() const { return state_; }
    // Counts loads: tells a rebuilt scene from the old one.
    uint64_t generation() const { return generation_; }
    WindowId window() const { return window_; }
    // The controls in description order, to read.
    auto controls() const {
        return std::views::transform(controls_, [](const std::unique_ptr<Control>& c) -> const Control& { return *c; });
    }

    const std::string& name() const { return def_->desc.window.name; }
    const WindowDesc& windowDesc() const { return def_->desc.window; }
    bool isLoaded() const { return state_ != SceneState::Unloaded; }
    const Control* find(std::string_view name, int index = -1) const;
    // The control's rectangle in client pixels (frames' items included).
    Rect clientRect(const Control& c) const;
    const Control* frameOf(const Control& c) const;
    // A standard control that can take the keyboard focus now: one of a
    // kind that takes it, visible and enabled, in a visible frame.
    bool canFocus(const Control& c) const;
    // The control with the keyboard focus, or null.
    const Control* focused() const;

private:
    friend class Runtime;
    friend class ControlRef;

    const SceneDef* def_ = nullptr;
    size_t slot_ = 0;
    SceneState state_ = SceneState::Unloaded;
    bool loading_ = false;
    bool unloading_ = false;
    uint64_t generation_ = 0;
    WindowId window_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    int focus_ = -1;  // the order of the control with the keyboard focus, -1 for none
};

// Checks every handler binding, container and asset id against the
// descriptions. Returns the problems found, empty when all is well.
std::vector<std::string> validate(const std::vector<SceneDef>& defs);

class Runtime {
public:
    Runtime(std::vector<SceneDef> defs, WindowSystem& ws, Clock& clock, RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    PictureSource* pictures() const { return pictures_; }
    // The display scale the scenes are painted at (windows, screenshots).
    // Geometry, input and hit test stay in logical pixels whatever it is.
    double scale() const { return scale_; }
    // The program folder with the separator and a file name appended.
    std::string programPath(std::string_view file) const;

    // --- what handlers use ---------------------------------------------
    SceneRef scene(std::string_view name);
    // Ends the program at once: no Unload handler runs, nothing more is delivered.
    [[noreturn]] void end();

    // --- the program ------------------------------------------------------
    void start(std::string_view first = "Form1");
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }
    const std::string& error() const { return error_; }  // the fatal error, if any
    Clock& clock() { return clock_; }

    // Observation without loading anything (scripts, tests, painter).
    const Scene* find(std::string_view name) const;
    SceneState state(std::string_view name) const;
    std::vector<const Scene*> scenes() const;

    // --- input from the window system ---------------------------------
    // Coordinates are client pixels of the scene's window.
    void mouseDown(std::string_view scene, int x, int y);
    // The release: the scene under the pointer (empty when outside every
    // window of the game) and the point in its client area.
    void mouseUp(std::string_view sceneUnderPointer, int x, int y);
    void mouseMove(std::string_view sceneUnderPointer, int x, int y);
    void closeBox(std::string_view scene);
    // The wheel turned over a point of the scene: NOTCHES, positive towards
    // the player (the list scrolls down).
    void mouseWheel(std::string_view scene, int x, int y, int notches);
    // A key pressed while the scene's window is active.
    void keyDown(std::string_view scene, Key k);

    // --- timers ------------------------------------------------------------
    std::optional<int64_t> nextDue() const;
    // Delivers every tick due at the clock's present time, in order.
    void deliverDueTicks();

    // --- hit test, cursors, drag ---------------------------------------
    const Control* hitTest(const Scene& s, int x, int y) const;
    // What the pointer shows over a point of a shown scene: the cursor
    // asset (0 for the default arrow) and the tooltip of the control there
    // (empty for none). Nothing during a drag.
    struct Hover {
        int cursor = 0;
        std::string toolTip;
    };
    Hover hoverAt(std::string_view scene, int x, int y) const;
    struct Drag {
        std::string scene;
        size_t sceneSlot = 0;
        uint64_t generation = 0;
        size_t order = 0;
        int offsetX = 0, offsetY = 0;
        std::string pointerScene;  // where the pointer is now
        int pointerX = 0, pointerY = 0;
        int w = 0, h = 0;
    };
    const std::optional<Drag>& drag() const { return drag_; }

    // Something on the scene changed on screen by itself (a component's
    // frame): its window is painted again.
    void changed(const Scene& s);

    // Does one piece of the work asked for ahead, in idle time once the
    // first frame is on screen: the game's font made ready, or a picture
    // (PictureSource::warmUp). False when none is left.
    bool warmUp();

    // Loads a scene hidden outside the event loop, without the end check:
    // for drawing a scene as its load leaves it (the gallery).
    const Scene& loadHidden(std::string_view name);

    // Runs one event from outside (input, tick, start) with the fatal-error
    // handling and the program end check after it.
    void dispatch(const std::function<void()>& f);

private:
    friend class SceneRef;
    friend class ControlRef;
    Scene& ensureLoaded(size_t scene);
    void show(size_t scene);
    void hide(size_t scene);
    void unload(size_t scene);
    void prepareNext(const Scene& s);
    void enable(Scene& s, Control& c, bool on);
    Control* hitTest(Scene& s, int x, int y);

    // The scene of a name that comes from outside (input, scripts): the one
    // place a scene is looked up by name.
    Scene& named(std::string_view name);
    // The place of a control in a scene's description, by its design name
    // and element index; nullopt when it has none of that name.
    std::optional<size_t> placeOf(size_t scene, std::string_view name, int index) const;
    // The scene of that name when it is shown, else null.
    Scene* shown(std::string_view name);
    void resolve(Steps& steps, size_t own);
    void resolve(Target& t, size_t own);
    void load(Scene& s);
    void destroy(Scene& s);
    // Raises the event of the control (null: of the scene itself) when a
    // handler is bound to it.
    void raise(Scene& s, const Control* c, EventKind ev, const Event& e);
    void run(const Steps& steps, const SceneRef& me, const Event& e);
    bool holds(const Test& t, const SceneRef& me, const Event& e);
    void setFocus(Scene& s, const Control* c);
    void finish(int code);
    void endCheck();

    std::vector<SceneDef> defs_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    // Per scene, the handler of each event of the scene and of each of its
    // controls (an array's elements share theirs): see handlerOf().
    std::vector<std::vector<const HandlerBinding*>> handlers_;
    const HandlerBinding*& handlerOf(size_t scene, const Control* c, EventKind ev);
    WindowSystem& ws_;
    Clock& clock_;
    const ComponentFactory factory_;
    const std::string folder_;
    PictureSource* const pictures_;
    const double scale_;
    bool textReady_ = false;  // the game's font made ready by warmUp()
    bool ended_ = false;
    int exitCode_ = 0;
    std::string error_;
    int depth_ = 0;             // nesting of dispatch
    uint64_t timerStarts_ = 0;  // counts timer starts, to order ticks due together

    struct Press {
        size_t scene = 0;
        uint64_t generation = 0;
        std::optional<size_t> order;  // the control pressed, none for the background
        Grip grip;                    // what the control holds on to
    };
    std::optional<Press> press_;
    std::optional<Drag> drag_;

    // What a control reaches of its scene and the runtime while it answers.
    class Context;
    // The timer whose tick falls due first, and the controls the keyboard
    // moves through: controls of scenes to change.
    struct DueTick;
    static std::optional<DueTick> earliest(const std::vector<std::unique_ptr<Scene>>& scenes);
    static std::vector<Control*> tabStops(const Scene& s, const ControlContext& ctx);
};

// What a control reaches of its scene and the runtime while it answers
// (runtime.cpp, input.cpp).
class Runtime::Context final : public ControlContext {
public:
    Context(Runtime& rt, Scene& s) : rt_(rt), s_(s) {}
    size_t count() const override { return s_.controls_.size(); }
    Control& at(size_t order) const override { return *s_.controls_.at(order); }
    Rect rectOf(const Control& c) const override { return s_.clientRect(c); }
    bool canFocus(const Control& c) const override { return s_.canFocus(c); }
    void setFocus(const Control& c) override { rt_.setFocus(s_, &c); }
    void changed() override { rt_.changed(s_); }
    void raise(const Control& c, EventKind ev) override { rt_.raise(s_, &c, ev, Event{}); }
    int64_t now() const override { return rt_.clock_.now(); }
    uint64_t nextStart() override { return ++rt_.timerStarts_; }
    std::unique_ptr<Component> component(const Control& c) override { return rt_.factory_ ? rt_.factory_(s_, c) : nullptr; }

private:
    Runtime& rt_;
    Scene& s_;
};

// A scene as handlers reach it, by its place in the registry: every access
// gets or loads it.
class SceneRef {
public:
    SceneRef(Runtime& rt, size_t scene) : rt_(&rt), scene_(scene) {}
    // The control of that name; a name the scene does not have is a failing
    // operation.
    ControlRef control(std::string_view name, int index = -1) const;
    void show() const { rt_->show(scene_); }
    void unload() const { rt_->unload(scene_); }
    bool visible() const;
    void setVisible(bool v) const;
    const std::string& name() const;
    size_t slot() const { return scene_; }

private:
    Runtime* rt_;
    size_t scene_;
};

// A control as handlers reach it, by its place: scene and control.
class ControlRef {
public:
    ControlRef(Runtime& rt, ControlSlot slot) : rt_(&rt), slot_(slot) {}

    bool visible() const;
    void setVisible(bool v) const;
    bool enabled() const;
    void setEnabled(bool v) const;  // on a timer: starts or stops it
    std::string caption() const;
    void setCaption(std::string c) const;
    void setForeColor(VbColor c) const;
    void setAlignment(int a) const;
    std::string tag() const;
    int value() const;  // check box 0/1, option button -1 (true) or 0
    int listIndex() const;
    void addItem(std::string item) const;
    // Media components: a property write and a method call.
    void set(std::string_view property, const Value& v) const;
    void set(std::string_view property, const char* text) const { set(property, Value(std::string(text))); }
    void set(std::string_view property, const std::string& text) const { set(property, Value(text)); }
    void set(std::string_view property, bool b) const { set(property, Value(b)); }
    void call(std::string_view method) const;

    const std::string& sceneName() const;
    const std::string& name() const { return design().name; }
    int index() const { return design().index; }

private:
    const ControlDesc& design() const;
    Control& resolve() const;
    template <class F>
    void write(F&& f) const;

    Runtime* rt_;
    ControlSlot slot_;
};

}  // namespace az

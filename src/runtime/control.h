// A control at run time: its design values, changed by handlers, and the
// interface every kind of control answers through. The kinds themselves
// live in runtime/kinds.h.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/description.h"
#include "runtime/events.h"
#include "runtime/picture.h"

namespace az {

// A property value as handlers and scripts see it.
using Value = std::variant<bool, int64_t, std::string>;
std::string formatValue(const Value& v);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A media component living inside a control (movie, MIDI, GIF). The runtime
// creates one when its scene loads and destroys it when the scene unloads.
class Component {
public:
    virtual ~Component() = default;
    virtual void setProperty(std::string_view name, const Value& v) = 0;
    virtual void call(std::string_view method) = 0;
    // Read a property for scripts and tests; nullopt when unknown.
    virtual std::optional<Value> property(std::string_view name) const = 0;
    // Draws the component into its rectangle (client pixels), clipped to it:
    // every pixel of it, its ground first, as a window of its own does. The
    // painter leaves out what lies wholly beneath.
    virtual void paint(cairo_t*, const Rect&) const {}
    // True while it changes on screen by itself (a movie or a banner
    // playing): its window is then repainted every frame.
    virtual bool animating() const { return false; }
};

// A control's name as messages show it: Name, or Name(i) for an element of
// a control array.
std::string controlName(std::string_view name, int index);

class Control;

// What a control reaches of its scene and of the runtime while it loads
// and answers the player: the scene's other controls, the keyboard focus,
// the screen, its own handlers, the game time. The runtime lends one for
// the one call.
class ControlContext {
public:
    // The scene's controls in description order.
    virtual size_t count() const = 0;
    virtual Control& at(size_t order) const = 0;
    // A control's rectangle in client pixels (frames' items included).
    virtual Rect rectOf(const Control& c) const = 0;
    virtual bool canFocus(const Control& c) const = 0;
    virtual void setFocus(const Control& c) = 0;
    // What the scene shows has changed: its window is painted again.
    virtual void changed() = 0;
    // Runs the handler bound to the control's event. The handler may unload
    // the scene: the control must not touch itself after it.
    virtual void raise(const Control& c, EventKind ev) = 0;
    // The game time now, and the place of a timer started now among all
    // the starts (ticks due together come in that order).
    virtual int64_t now() const = 0;
    virtual uint64_t nextStart() = 0;
    // The media component for a control of a component kind, or null.
    virtual std::unique_ptr<Component> component(const Control& c) = 0;

protected:
    ~ControlContext() = default;
};

// Makes the media components, told apart by the kinds that hold them: each
// of those asks for its own (the media system is one).
class ComponentMaker {
public:
    virtual std::unique_ptr<Component> movie(const Control& c) = 0;
    virtual std::unique_ptr<Component> midi(const Control& c) = 0;
    virtual std::unique_ptr<Component> aniGif(const Control& c) = 0;

protected:
    ~ComponentMaker() = default;
};

// Where and how the painter has a control draw itself.
struct Canvas {
    cairo_t* cr = nullptr;
    Rect rect;       // the control's, in client pixels
    Rect container;  // its frame's, empty when on the scene itself
    PictureSource* pictures = nullptr;
    bool captions = true;          // false: labels are left without their text
    bool focused = false;          // it has the keyboard focus
    std::function<void()> inside;  // paints the controls a frame holds
};

// Where a control takes part in the hit test: windowed controls first, the
// first listed winning, then labels and images; some never.
enum class Layer { Windowed, Graphic, Never };

// What a press on a control holds on to until the release.
struct Grip {
    bool onScrollBar = false;      // a list box's scroll bar: no selection, no Click
    std::optional<int> thumbGrab;  // the thumb held, this far below its top edge
};

class Control {
public:
    explicit Control(const ControlDesc& d) : desc(&d), p(d) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const ControlDesc* desc;  // the design entry
    // The properties as they are now: a copy of the design entry at load,
    // changed by handlers (through ControlRef) and by the player's clicks.
    ControlDesc p;
    size_t order = 0;     // place in the description
    int frameOrder = -1;  // the order of its Frame, -1 when on the scene

    const KindInfo& info() const { return kindInfo(p.kind); }
    ControlKind kind() const { return p.kind; }
    const std::string& name() const { return p.name; }
    int index() const { return p.index; }
    std::string displayName() const;  // Name or Name(i)

    // Rectangle in client pixels of its container.
    Rect rectInContainer() const { return {twipsToPx(p.left), twipsToPx(p.top), twipsToPx(p.width), twipsToPx(p.height)}; }

    // Generic read by property name, as scripts use it.
    virtual std::optional<Value> property(std::string_view name) const;

    // --- its scene loads and handlers change it
    virtual void load(ControlContext&) {}
    // Enabled or disabled by a handler; a timer starts or stops.
    virtual void setEnabled(ControlContext&, bool on) { p.enabled = on; }
    // Its media component, for the kinds that have one: to read and draw,
    // and for the runtime to change.
    virtual const Component* component() const { return nullptr; }
    virtual Component* component() { return nullptr; }
    // The component of its kind, as the maker makes it; none for the kinds
    // without one.
    virtual std::unique_ptr<Component> makeComponent(ComponentMaker&) const { return nullptr; }

    // --- on screen
    virtual Layer layer() const { return Layer::Never; }
    // False for what never shows on screen.
    virtual bool paints() const { return true; }
    virtual void paint(const Canvas&) const {}
    // The rectangle its drawing can reach, given its own: nullopt when it is
    // always drawn, even where windowed controls hide its rectangle.
    virtual std::optional<Rect> reach(const Rect& r) const { return r; }
    // Asks ahead for the pictures it shows while something hides it.
    virtual void prepare(PictureSource&, const Rect&) const {}
    // The cursor asset over it, 0 for the default arrow.
    virtual int cursor() const { return p.mousePointer == kCustomPointer ? p.mouseIcon : 0; }

    // --- the player's mouse and keys
    // Standard controls take the keyboard focus.
    virtual bool focusable() const { return false; }
    // Whether the tab key stops at it (it can take the focus), and whether
    // the focus on it stands on STOP's tab stop.
    virtual bool tabStop(const ControlContext&) const { return true; }
    virtual bool onStopOf(const Control& stop) const { return &stop == this; }
    // A press, the pointer moving with the thumb it holds, the release over
    // it (a click), the wheel and a key while it has the focus.
    virtual Grip press(ControlContext&, int /*x*/, int /*y*/) { return {}; }
    virtual void dragThumb(ControlContext&, int /*y*/, int /*grab*/) {}
    virtual void click(ControlContext&, int /*x*/, int /*y*/) {}
    virtual void wheel(ControlContext&, int /*notches*/) {}
    virtual void key(ControlContext&, Key) {}
};

}  // namespace az

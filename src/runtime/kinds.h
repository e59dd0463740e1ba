// The kinds of control, one class each: what it keeps, how it looks, where
// the hit test finds it, how it answers the mouse and the keys and what it
// tells scripts. The registry (kindInfo) makes them from their design entries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/control.h"

namespace az {

// Height of one list box entry in pixels.
constexpr int kListItemHeight = 13;
// Width of a list box's vertical scroll bar and height of its arrows.
constexpr int kScrollBarWidth = 16;

// Where the parts of a list box lie, in the same pixels as its rectangle:
// the rows and, when the items do not fit, a standard vertical scroll bar.
struct ListLayout {
    Rect rows;         // the area inside the border that the rows use
    int fullRows = 1;  // rows that fit entirely
    int maxTop = 0;    // the highest first visible row
    bool scrollBar = false;
    Rect up, down, track;  // the arrows and the track between them
    Rect thumb;            // empty when the track is too short to hold one
};

namespace kinds {

// Makes the run-time control of a design entry; the registry names one per kind.
template <class K>
std::unique_ptr<Control> make(const ControlDesc& d) {
    return std::make_unique<K>(d);
}

// Labels and images: found by the hit test after the windowed controls,
// anywhere in their rectangles; a click raises their Click.
class Graphic : public Control {
public:
    using Control::Control;
    Layer layer() const override { return Layer::Graphic; }
    void click(ControlContext& ctx, int x, int y) override;
};

class Label : public Graphic {
public:
    using Graphic::Graphic;
    void paint(const Canvas& c) const override;
};

class Image : public Graphic {
public:
    using Graphic::Graphic;
    void paint(const Canvas& c) const override;
    void prepare(PictureSource& pictures, const Rect& r) const override;
};

// Holds other controls; a press on it goes to the one beneath, if any.
class Frame : public Control {
public:
    using Control::Control;
    Layer layer() const override { return Layer::Windowed; }
    void paint(const Canvas& c) const override;
    int cursor() const override { return 0; }
};

class Shape : public Control {
public:
    using Control::Control;
    void paint(const Canvas& c) const override;
    std::optional<Rect> reach(const Rect& r) const override;
};

class Line : public Control {
public:
    using Control::Control;
    void paint(const Canvas& c) const override;
    std::optional<Rect> reach(const Rect&) const override { return std::nullopt; }
};

// The standard controls: windows of their own that take the keyboard focus.
class Standard : public Control {
public:
    using Control::Control;
    Layer layer() const override { return Layer::Windowed; }
    bool focusable() const override { return true; }
};

class CheckBox : public Standard {
public:
    using Standard::Standard;
    void paint(const Canvas& c) const override;
    void click(ControlContext& ctx, int x, int y) override;
    void key(ControlContext& ctx, Key k) override;

private:
    void toggle(ControlContext& ctx);
};

// One of a group: the option buttons of one container, one of them chosen.
class OptionButton : public Standard {
public:
    using Standard::Standard;
    std::optional<Value> property(std::string_view name) const override;
    void paint(const Canvas& c) const override;
    bool tabStop(const ControlContext& ctx) const override;
    bool onStopOf(const Control& stop) const override;
    void click(ControlContext& ctx, int x, int y) override;
    void key(ControlContext& ctx, Key k) override;

private:
    bool sameGroup(const Control& o) const;
    void choose(ControlContext& ctx);
    // The group's buttons that can take the focus, top to bottom, then left
    // to right.
    std::vector<OptionButton*> group(const ControlContext& ctx) const;
};

class ListBox : public Standard {
public:
    using Standard::Standard;
    std::optional<Value> property(std::string_view name) const override;
    void paint(const Canvas& c) const override;
    Grip press(ControlContext& ctx, int x, int y) override;
    void dragThumb(ControlContext& ctx, int y, int grab) override;
    void click(ControlContext& ctx, int x, int y) override;
    void wheel(ControlContext& ctx, int notches) override;
    void key(ControlContext& ctx, Key k) override;

    const std::vector<std::string>& items() const { return items_; }
    void addItem(std::string item) { items_.push_back(std::move(item)); }
    int listIndex() const { return listIndex_; }
    int topIndex() const { return topIndex_; }
    // Where its parts lie when its rectangle is R.
    ListLayout layout(const Rect& r) const;

private:
    // The row the keyboard moves from: the selection, else the first row.
    int caretIndex() const { return listIndex_ >= 0 ? listIndex_ : 0; }
    // Scrolls so that the row is entirely in view; true when it moved.
    bool scrollIntoView(int row, const Rect& r);
    // Scrolls to the given first row, kept within range; true when it moved.
    bool scrollTo(int top, const Rect& r);
    void moveSelection(ControlContext& ctx, int row);

    std::vector<std::string> items_;
    int listIndex_ = -1;
    int topIndex_ = 0;
};

// Ticks at its interval while enabled; the runtime keeps the schedule.
class Timer : public Control {
public:
    using Control::Control;
    bool paints() const override { return false; }
    void load(ControlContext& ctx) override;
    void setEnabled(ControlContext& ctx, bool on) override;

    struct Due {
        int64_t at;      // game time of the next tick
        uint64_t start;  // when it was started, in start order
    };
    // The next tick while it runs.
    std::optional<Due> due() const;
    // Its tick due at NOW is taken: the next one falls a period after it,
    // the periods missed while the game was busy collapsing into this one.
    void ticked(int64_t now);

private:
    void start(ControlContext& ctx);

    int64_t nextDue_ = 0;
    uint64_t startSeq_ = 0;
};

// A control that wraps a media component (movie, MIDI, animated GIF).
class ComponentControl : public Control {
public:
    using Control::Control;
    std::optional<Value> property(std::string_view name) const override;
    void load(ControlContext& ctx) override;
    const Component* component() const override { return component_.get(); }
    Component* component() override { return component_.get(); }

private:
    std::unique_ptr<Component> component_;
};

class MoviePlayer : public ComponentControl {
public:
    using ComponentControl::ComponentControl;
    std::unique_ptr<Component> makeComponent(ComponentMaker& m) const override { return m.movie(*this); }
    Layer layer() const override { return Layer::Windowed; }
    void paint(const Canvas& c) const override;
};

// Sounds without an on-screen presence.
class MidiControl : public ComponentControl {
public:
    using ComponentControl::ComponentControl;
    std::unique_ptr<Component> makeComponent(ComponentMaker& m) const override { return m.midi(*this); }
    bool paints() const override { return false; }
};

class AniGif : public ComponentControl {
public:
    using ComponentControl::ComponentControl;
    std::unique_ptr<Component> makeComponent(ComponentMaker& m) const override { return m.aniGif(*this); }
    Layer layer() const override { return Layer::Windowed; }
    void paint(const Canvas& c) const override;
};

}  // namespace kinds
}  // namespace az

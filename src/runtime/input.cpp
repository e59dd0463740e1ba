// The player's mouse and keys, as the runtime routes them: the hit test
// finds the control under the pointer; the press and the release over the
// same control make a click, a draggable control is dragged, the wheel goes
// to the control under the pointer and the keys to the one with the
// keyboard focus. What a control does with them is its own.
#include <algorithm>

#include "runtime/runtime.h"

namespace az {

// ------------------------------------------------------------- hit test

Control* Runtime::hitTest(Scene& s, int x, int y) {
    return const_cast<Control*>(static_cast<const Runtime&>(*this).hitTest(static_cast<const Scene&>(s), x, y));
}

const Control* Runtime::hitTest(const Scene& s, int x, int y) const {
    auto takesPart = [&](const Control& c) {
        if (!c.p.visible || !c.p.enabled || c.layer() == Layer::Never) return false;
        if (const Control* f = s.frameOf(c))
            if (!f->p.visible || !f->p.enabled) return false;
        return true;
    };
    // Windowed controls first, first listed wins.
    for (const auto& c : s.controls_) {
        if (c->frameOrder >= 0 || c->layer() != Layer::Windowed || !takesPart(*c)) continue;
        if (!s.clientRect(*c).contains(x, y)) continue;
        // A frame's own controls before the frame.
        for (const auto& item : s.controls_)
            if (item->frameOrder == static_cast<int>(c->order) && takesPart(*item) && s.clientRect(*item).contains(x, y))
                return item.get();
        return c.get();
    }
    // Then labels and images, anywhere in their rectangles.
    for (const auto& c : s.controls_) {
        if (c->frameOrder >= 0 || c->layer() != Layer::Graphic || !takesPart(*c)) continue;
        if (s.clientRect(*c).contains(x, y)) return c.get();
    }
    return nullptr;
}

// ------------------------------------------------------ clicks and drag

void Runtime::mouseDown(std::string_view scene, int x, int y) {
    dispatch([&] {
        press_.reset();
        drag_.reset();
        Scene* s = shown(scene);
        if (!s) return;
        Scene& scene = *s;
        Control* c = hitTest(scene, x, y);
        if (c && c->p.dragMode == 1) {
            Rect r = s->clientRect(*c);
            drag_ = Drag{s->name(), s->slot_, s->generation_, c->order, x - r.x, y - r.y, s->name(), x, y, r.w, r.h};
            return;
        }
        press_ = Press{s->slot_, s->generation_, c ? std::optional<size_t>(c->order) : std::nullopt, {}};
        if (!c) return;
        // A standard control takes the keyboard focus when pressed.
        if (scene.canFocus(*c)) setFocus(scene, c);
        Context ctx(*this, scene);
        press_->grip = c->press(ctx, x, y);
    });
}

void Runtime::setFocus(Scene& s, const Control* c) {
    const int f = c ? static_cast<int>(c->order) : -1;
    if (f == s.focus_) return;
    s.focus_ = f;
    changed(s);
}

void Runtime::mouseWheel(std::string_view scene, int x, int y, int notches) {
    dispatch([&] {
        Scene* found = shown(scene);
        if (!found || drag_) return;
        Scene& s = *found;
        Control* c = hitTest(s, x, y);
        if (!c) return;
        Context ctx(*this, s);
        c->wheel(ctx, notches);
    });
}

void Runtime::mouseMove(std::string_view sceneUnderPointer, int x, int y) {
    if (press_ && press_->grip.thumbGrab && press_->order) {
        Scene& s = *scenes_[press_->scene];
        if (s.name() != sceneUnderPointer) return;
        if (s.state_ == SceneState::Shown && s.generation_ == press_->generation) {
            Context ctx(*this, s);
            s.controls_[*press_->order]->dragThumb(ctx, y, *press_->grip.thumbGrab);
        }
        return;
    }
    if (!drag_) return;
    drag_->pointerScene = std::string(sceneUnderPointer);
    drag_->pointerX = x;
    drag_->pointerY = y;
}

void Runtime::mouseUp(std::string_view sceneUnderPointer, int x, int y) {
    dispatch([&] {
        if (drag_) {
            Drag d = *drag_;
            drag_.reset();
            Scene& src = *scenes_[d.sceneSlot];
            if (!src.isLoaded() || src.generation_ != d.generation) return;
            Scene* target = shown(sceneUnderPointer);
            if (!target) return;
            const Control* winner = hitTest(*target, x, y);
            Control* source = src.controls_[d.order].get();
            if (!winner || winner == source) return;
            const ControlRef sourceRef(*this, ControlSlot{src.slot_, source->order});
            raise(*target, winner, EventKind::DragDrop, Event{&sourceRef});
            return;
        }
        if (!press_) return;
        Press p = *press_;
        press_.reset();
        if (!p.order) return;
        Scene& s = *scenes_[p.scene];
        if (s.name() != sceneUnderPointer) return;
        if (s.state_ != SceneState::Shown || s.generation_ != p.generation) return;
        if (p.grip.onScrollBar) return;  // scrolling selects nothing
        Control* c = hitTest(s, x, y);
        if (!c || c->order != *p.order) return;
        Context ctx(*this, s);
        c->click(ctx, x, y);
    });
}

// ------------------------------------------------------------ keyboard

// Tab stops in description order.
std::vector<Control*> Runtime::tabStops(const Scene& s, const ControlContext& ctx) {
    std::vector<Control*> stops;
    for (const auto& c : s.controls_)
        if (s.canFocus(*c) && c->tabStop(ctx)) stops.push_back(c.get());
    return stops;
}

void Runtime::keyDown(std::string_view scene, Key k) {
    dispatch([&] {
        Scene* found = shown(scene);
        if (!found || drag_) return;
        Scene& s = *found;
        Control* f = const_cast<Control*>(s.focused());
        Context ctx(*this, s);
        if (k == Key::Tab || k == Key::ShiftTab) {
            const auto stops = tabStops(s, ctx);
            if (stops.empty()) return;
            const int n = static_cast<int>(stops.size());
            int at = -1;
            for (int i = 0; i < n && f; ++i)
                if (f->onStopOf(*stops[size_t(i)])) at = i;
            int next = k == Key::Tab ? (at + 1) % n : (at < 0 ? n - 1 : (at + n - 1) % n);
            setFocus(s, stops[size_t(next)]);
            return;
        }
        if (f) f->key(ctx, k);
    });
}

}  // namespace az

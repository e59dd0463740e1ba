// The context the runtime lends a control for one call: its scene, the
// focus, the screen, its handlers and the game time (runtime.cpp, input.cpp).
#pragma once

#include "runtime/runtime.h"

namespace az {

// What a control reaches of its scene and the runtime while it answers.
class Runtime::Context final : public ControlContext {
public:
    Context(Runtime& rt, Scene& s) : rt_(rt), s_(s) {}
    size_t count() const override { return s_.controls_.size(); }
    Control& at(size_t order) const override { return *s_.controls_.at(order); }
    Rect rectOf(const Control& c) const override { return s_.clientRect(c); }
    bool canFocus(const Control& c) const override { return s_.canFocus(c); }
    void setFocus(const Control& c) override { rt_.setFocus(s_, &c); }
    void changed() override { rt_.changed(s_); }
    void raise(const Control& c, EventKind ev) override { rt_.raise(s_, &c, ev, Event{c.index(), nullptr}); }
    int64_t now() const override { return rt_.clock_.now(); }
    uint64_t nextStart() override { return ++rt_.timerStarts_; }
    std::unique_ptr<Component> component(const Control& c) override { return rt_.factory_ ? rt_.factory_(s_, c) : nullptr; }

private:
    Runtime& rt_;
    Scene& s_;
};

}  // namespace az

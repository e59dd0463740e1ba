// Timers and the controls that wrap a media component.
#include "runtime/draw.h"
#include "runtime/kinds.h"

namespace az::kinds {

// ---------------------------------------------------------------- Timer

void Timer::start(ControlContext& ctx) {
    nextDue_ = ctx.now() + p.interval;
    startSeq_ = ctx.nextStart();
}

void Timer::load(ControlContext& ctx) {
    if (p.enabled) start(ctx);
}

void Timer::setEnabled(ControlContext& ctx, bool on) {
    if (on == p.enabled) return;  // starting a running timer changes nothing
    p.enabled = on;
    if (on) start(ctx);
}

std::optional<Timer::Due> Timer::due() const {
    if (!p.enabled || p.interval == 0) return std::nullopt;
    return Due{nextDue_, startSeq_};
}

void Timer::ticked(int64_t now) {
    const int64_t due = nextDue_;
    const int64_t iv = p.interval;
    // Drift-free: the next tick is one period after this one was due.
    nextDue_ = due + iv;
    if (nextDue_ <= now) nextDue_ = due + iv * ((now - due) / iv + 1);
}

// ------------------------------------------------------------ components

void ComponentControl::load(ControlContext& ctx) { component_ = ctx.component(*this); }

std::optional<Value> ComponentControl::property(std::string_view name) const {
    if (auto v = Control::property(name)) return v;
    if (component_) return component_->property(name);
    return std::nullopt;
}

namespace {

// A component draws every pixel of its rectangle; without one, the ground.
void paintComponent(const Canvas& k, const Component* c, VbColor ground) {
    const Rect& r = k.rect;
    const ClipTo clip(k.cr, r);
    if (c)
        c->paint(k.cr, r);
    else
        fillRect(k.cr, r.x, r.y, r.w, r.h, ground);
}

}  // namespace

void MoviePlayer::paint(const Canvas& k) const { paintComponent(k, component(), 0); }

void AniGif::paint(const Canvas& k) const { paintComponent(k, component(), p.effectiveBackColor()); }

}  // namespace az::kinds

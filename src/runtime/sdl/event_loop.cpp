// The event loop: paint what changed, sleep until the next timer tick,
// frame or input, deliver it.
#include <algorithm>

#include "runtime/sdl/sdl_window_system.h"

namespace az {

class SdlWindowSystem::Running {
public:
    Running(SdlWindowSystem& ws, Runtime& rt, Clock& clock) : ws_(ws) {
        ws_.rt_ = &rt;
        ws_.clock_ = &clock;
    }
    ~Running() {
        ws_.rt_ = nullptr;
        ws_.clock_ = nullptr;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    SdlWindowSystem& ws_;
};

void SdlWindowSystem::step(int64_t until) {
    Runtime& rt = *rt_;
    // Movies and banners mark their windows changed when a new frame is due
    // and say when the next one is.
    const int frameIn = frameInterval_ ? frameInterval_(rt) : 0;
    const bool settling = markSettling();
    repaintAll();
    const int64_t now = clock_->now();
    int64_t wake = until;
    if (settling) wake = std::min<int64_t>(wake, now + kSettleFrameMs);
    if (auto due = rt.nextDue()) wake = std::min(wake, *due);
    if (frameIn > 0) wake = std::min(wake, now + frameIn);
    wake = restingPointer(now, wake);
    SDL_Event ev;
    int timeout = static_cast<int>(std::clamp<int64_t>(wake - now, 0, 1000000));
    // Time to spare: one piece of the work asked for ahead, then round
    // again to see what fell due meanwhile.
    if (timeout > 0 && presented_ && ((idleWork_ && idleWork_()) || rt.warmUp())) timeout = 0;
    if (SDL_WaitEventTimeout(&ev, timeout)) {
        handle(ev);
        while (!rt.ended() && SDL_PollEvent(&ev)) handle(ev);
    }
    if (!rt.ended()) rt.deliverDueTicks();
}

void SdlWindowSystem::run(Runtime& rt, Clock& clock) {
    const Running running(*this, rt, clock);
    while (!rt.ended()) step(clock.now() + 1000000);
}

void SdlWindowSystem::runFor(Runtime& rt, Clock& clock, int64_t ms) {
    const Running running(*this, rt, clock);
    const int64_t until = clock.now() + ms;
    do {
        step(until);
    } while (!rt.ended() && clock.now() < until);
    // Whoever runs us for a while finds the windows painted.
    if (!rt.ended()) repaintAll();
}

}  // namespace az

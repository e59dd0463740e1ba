// Input translation: SDL's events to the runtime's input, in logical pixels
// of the scene under the pointer.
#include <cstdarg>
#include <cstdio>

#include "runtime/scale.h"
#include "runtime/sdl/sdl_window_system.h"

namespace az {

namespace {

// The key of the game's keyboard handling, if the event is one.
std::optional<Key> keyOf(const SDL_KeyboardEvent& ev) {
    switch (ev.keysym.sym) {
    case SDLK_SPACE: return ev.repeat ? std::nullopt : std::optional(Key::Space);
    case SDLK_TAB: return (ev.keysym.mod & KMOD_SHIFT) ? Key::ShiftTab : Key::Tab;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    default: return std::nullopt;
    }
}

}  // namespace
void SdlWindowSystem::note(const char* format, ...) const {
    if (!debugInput_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void SdlWindowSystem::handle(const SDL_Event& ev) {
    // A press or the pointer leaving ends the rest: no tooltip comes up
    // during a drag (it would come between the pointer and the windows).
    if (ev.type == SDL_MOUSEBUTTONDOWN || (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_LEAVE)) {
        hideToolTip();
        rest_ = Rest{};
    }
    switch (ev.type) {
    case SDL_QUIT:
        // Interrupted from outside: end as End does.
        rt_->dispatch([this] { rt_->end(); });
        break;
    case SDL_WINDOWEVENT: onWindowEvent(ev.window); break;
    case SDL_MOUSEBUTTONDOWN: onPress(ev.button); break;
    case SDL_MOUSEBUTTONUP: onRelease(ev.button); break;
    case SDL_MOUSEMOTION: onMotion(ev.motion); break;
    case SDL_MOUSEWHEEL: onWheel(ev.wheel); break;
    case SDL_KEYDOWN: onKey(ev.key); break;
    default: break;
    }
}

void SdlWindowSystem::onWindowEvent(const SDL_WindowEvent& ev) {
    Window* w = bySdlId(ev.windowID);
    if (!w) return;
    // The runtime is given copies of scene names: a handler may unload the
    // scene, and its window with the name, before the call returns.
    switch (ev.event) {
    case SDL_WINDOWEVENT_CLOSE: rt_->closeBox(std::string(w->scene)); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN: w->dirty = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: toFront(w->id); break;
    case SDL_WINDOWEVENT_LEAVE: currentCursor_ = -1; break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Scenes cannot be minimised; a window manager that offers it
        // anyway would leave a player without a taskbar no way back.
        if (w->visible) SDL_RestoreWindow(w->sdl.get());
        break;
    default: break;
    }
}

void SdlWindowSystem::onPress(const SDL_MouseButtonEvent& ev) {
    if (ev.button != SDL_BUTTON_LEFT) return;
    Window* w = bySdlId(ev.windowID);
    if (!w) return;
    const std::string scene = w->scene;
    note("press on %s %d,%d\n", scene.c_str(), ev.x, ev.y);
    rt_->mouseDown(scene, toLogical(ev.x, scale_), toLogical(ev.y, scale_));
    if (rt_->drag()) {
        // During a drag the pointer is the arrow.
        SDL_SetCursor(arrow_.get());
        currentCursor_ = 0;
        if (Window* still = bySdlId(ev.windowID)) still->dirty = true;
    }
}

void SdlWindowSystem::onRelease(const SDL_MouseButtonEvent& ev) {
    if (ev.button != SDL_BUTTON_LEFT) return;
    // The pressed window has the pointer captured: its coordinates go on
    // outside it, and with its place they give the point on the screen.
    Window* pressed = bySdlId(ev.windowID);
    if (!pressed) return;
    const SDL_Point g = globalPoint(pressed->sdl.get(), ev.x, ev.y);
    const ScenePoint p = sceneAt(g);
    const bool dragging = rt_->drag().has_value();
    note("release at %d,%d global, %s %d,%d\n", g.x, g.y, p.scene.c_str(), p.x, p.y);
    rt_->mouseUp(p.scene, p.x, p.y);
    if (dragging) markAllChanged();  // the outline goes
    if (!p.scene.empty()) {
        updateCursor(rt_->hoverAt(p.scene, p.x, p.y).cursor, p.scene, p.x, p.y);
        rest_ = Rest{p.scene, p.x, p.y, SDL_GetTicks(), false, {}};
    }
}

void SdlWindowSystem::onMotion(const SDL_MouseMotionEvent& ev) {
    Window* w = bySdlId(ev.windowID);
    if (!w) return;
    // A list box's scroll thumb follows the held pointer.
    if ((ev.state & SDL_BUTTON_LMASK) && !rt_->drag()) rt_->mouseMove(w->scene, toLogical(ev.x, scale_), toLogical(ev.y, scale_));
    if (rt_->drag())
        onDragMotion(*w, ev);
    else
        onHover(*w, ev);
}

void SdlWindowSystem::onDragMotion(const Window& w, const SDL_MouseMotionEvent& ev) {
    // The outline follows the pointer across the windows.
    const SDL_Point g = globalPoint(w.sdl.get(), ev.x, ev.y);
    const ScenePoint p = sceneAt(g);
    rt_->mouseMove(p.scene, p.x, p.y);
    note("drag over %s %d,%d (global %d,%d)\n", p.scene.c_str(), p.x, p.y, g.x, g.y);
    markAllChanged();
}

void SdlWindowSystem::onHover(const Window& w, const SDL_MouseMotionEvent& ev) {
    const int x = toLogical(ev.x, scale_), y = toLogical(ev.y, scale_);
    // One look at what lies under the pointer gives the cursor and the tooltip.
    const Runtime::Hover under = rt_->hoverAt(w.scene, x, y);
    updateCursor(under.cursor, w.scene, x, y);
    // A tooltip stays while the pointer stays over the same control.
    if (rest_.shown && under.toolTip != rest_.tip) hideToolTip();
    if (!rest_.shown) rest_ = Rest{w.scene, x, y, SDL_GetTicks(), false, {}};
}

void SdlWindowSystem::onWheel(const SDL_MouseWheelEvent& ev) {
    Window* w = bySdlId(ev.windowID);
    if (!w || ev.y == 0) return;
    const int up = ev.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.y : ev.y;
    rt_->mouseWheel(std::string(w->scene), toLogical(ev.mouseX, scale_), toLogical(ev.mouseY, scale_), -up);
}

void SdlWindowSystem::onKey(const SDL_KeyboardEvent& ev) {
    Window* w = bySdlId(ev.windowID);
    if (!w) return;
    if (auto k = keyOf(ev)) rt_->keyDown(std::string(w->scene), *k);
}

}  // namespace az

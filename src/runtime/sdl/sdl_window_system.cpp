// The game's windows: one SDL window per loaded scene, their order on the
// screen and the points on it.
#include "runtime/sdl/sdl_window_system.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "runtime/painter.h"
#include "runtime/scale.h"
#include "runtime/sdl/error_box.h"
#include "runtime/sdl/x11_errors.h"
#include "runtime/sdl/x11_hints.h"

namespace az {

SdlWindowSystem::Video::Video() {
    // The click that activates an inactive scene window must still reach it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The game decides when it ends, not the last window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Every window of the game groups under its desktop entry whatever the
    // executable is called: its class on X11 (the entry's StartupWMClass),
    // the entry's own name as its application id on Wayland. SDL takes them
    // from the environment, where a name the player set stays.
    ::setenv("SDL_VIDEO_X11_WMCLASS", AZ_WM_CLASS, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", AZ_APP_ID, 0);
#ifdef SDL_HINT_APP_ID
    SDL_SetHint(SDL_HINT_APP_ID, AZ_APP_ID);
#endif
    // A display busy taking many clients at once may refuse a connection
    // for a moment: a few short tries before giving up.
    int tries = 0;
    for (Uint32 wait = 50; SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0; wait *= 2) {
        if (++tries == 4) throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
        SDL_Delay(wait);
    }
    if (const char* d = SDL_GetCurrentVideoDriver(); d && std::strcmp(d, "x11") == 0) {
        // Present our painted canvases with X11's own framebuffer: an
        // accelerated one would make SDL create the window anew, losing the
        // hints we set on it. Elsewhere (Wayland) the accelerated one is
        // the only one there is.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        handleX11Errors();
    }
}

SdlWindowSystem::Video::~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

SdlWindowSystem::SdlWindowSystem(SdlWindowOptions options)
    : scale_(options.scale),
      images_(std::move(options.images)),
      frameInterval_(std::move(options.frameInterval)),
      idleWork_(std::move(options.idleWork)),
      arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    onX11_ = driver && std::strcmp(driver, "x11") == 0;
    debugInput_ = std::getenv("AZ_DEBUG_INPUT") != nullptr;
}

SdlWindowSystem::~SdlWindowSystem() = default;

SdlWindowSystem::Window* SdlWindowSystem::byId(WindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

SdlWindowSystem::Window* SdlWindowSystem::bySdlId(Uint32 id) {
    for (auto& [wid, w] : windows_)
        if (w.sdl && SDL_GetWindowID(w.sdl.get()) == id) return &w;
    return nullptr;
}

// ---------------------------------------------------------------- windows

WindowId SdlWindowSystem::createWindow(const std::string& scene, const WindowDesc& d) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!d.taskbar) flags |= SDL_WINDOW_SKIP_TASKBAR;
    // The fixed tool window is a utility window: window managers may draw
    // it with a small caption. It is transient for no window and in no
    // group, so the scenes behind it still come to the front when clicked.
    if (d.border == Border::FixedToolWindow) flags |= SDL_WINDOW_UTILITY;
    const Size size = deviceSize(d.widthPx(), d.heightPx(), scale_);
    if (auto kept = kept_.find(scene); kept != kept_.end()) {
        const WindowId id = next_++;
        windows_[id] = Window{id, scene, std::move(kept->second)};
        kept_.erase(kept);
        return id;
    }
    SdlWindowPtr win(SDL_CreateWindow(d.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags));
    if (!win) throw std::runtime_error(std::string("cannot create a window: ") + SDL_GetError());
    nameX11Window(win.get(), d.caption, d.border == Border::FixedToolWindow);
    // Only a scene with an icon of its own carries one; the others show the
    // window system's default.
    if (images_ && d.icon)
        if (auto img = images_(d.icon, 32))
            if (SdlSurfacePtr s = wrapImage(*img)) SDL_SetWindowIcon(win.get(), s.get());
    const WindowId id = next_++;
    windows_[id] = Window{id, scene, std::move(win)};
    return id;
}

void SdlWindowSystem::destroyWindow(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    if (!onX11_ && it->second.sdl) {
        // Under Wayland the compositor may still send news of a window's
        // frame after SDL has freed the window, and SDL would read the freed
        // window: a scene's window is hidden instead and kept for the next
        // time the scene loads.
        SDL_HideWindow(it->second.sdl.get());
        kept_[it->second.scene] = std::move(it->second.sdl);
    }
    windows_.erase(it);
    std::erase(zorder_, id);
}

void SdlWindowSystem::showWindow(WindowId id) {
    Window* w = byId(id);
    if (!w) return;
    note("show %s\n", w->scene.c_str());
    w->visible = true;
    w->dirty = true;
    // SDL writes its own decoration hints while creating the window; ours
    // go on last, before the window manager sees the window mapped.
    applyX11Hints(w->sdl.get());
    // A Wayland compositor places windows itself.
    if (!w->placed && onX11_) {
        centreOnScreen(w->sdl.get());
        w->placed = true;
    }
    SDL_ShowWindow(w->sdl.get());
    SDL_RaiseWindow(w->sdl.get());
    // A Wayland compositor may drop what a window shows before it has
    // configured it: the first moments of a window are painted again.
    if (!onX11_) w->freshUntil = SDL_GetTicks64() + kSettleMs;
    toFront(id);
}

void SdlWindowSystem::hideWindow(WindowId id) {
    Window* w = byId(id);
    if (!w) return;
    w->visible = false;
    SDL_HideWindow(w->sdl.get());
}

void SdlWindowSystem::invalidate(WindowId id) {
    if (Window* w = byId(id)) w->dirty = true;
}

void SdlWindowSystem::markAllChanged() {
    for (auto& [id, w] : windows_) w.dirty = true;
}

void SdlWindowSystem::toFront(WindowId id) {
    std::erase(zorder_, id);
    zorder_.push_back(id);
}

void SdlWindowSystem::fatalError(const std::string& message) {
    // The tooltip goes; the scenes stay as they were behind the box until
    // the program ends.
    hideToolTip();
    ErrorBox(message, scale_).run("Agent Zaza");
}

SDL_Point SdlWindowSystem::globalPoint(SDL_Window* win, int x, int y) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(win, &wx, &wy);
    return {wx + x, wy + y};
}

SdlWindowSystem::ScenePoint SdlWindowSystem::sceneAt(SDL_Point g) {
    for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it) {
        Window* w = byId(*it);
        if (!w || !w->visible) continue;
        int x, y, ww, hh;
        SDL_GetWindowPosition(w->sdl.get(), &x, &y);
        SDL_GetWindowSize(w->sdl.get(), &ww, &hh);
        if (g.x >= x && g.y >= y && g.x < x + ww && g.y < y + hh)
            return {w->scene, toLogical(g.x - x, scale_), toLogical(g.y - y, scale_)};
    }
    return {};
}

}  // namespace az

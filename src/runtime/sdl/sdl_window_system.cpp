#include "runtime/sdl/sdl_window_system.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cairo.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "runtime/painter.h"
#include "runtime/scale.h"
#include "runtime/sdl/error_box.h"
#include "runtime/sdl/x11_errors.h"
#include "runtime/text.h"

namespace az {

namespace {

constexpr Uint32 kToolTipDelay = 500;  // ms the pointer rests before a tooltip
// Under Wayland a window just shown is painted again every kSettleFrameMs
// for kSettleMs.
constexpr Uint64 kSettleMs = 400;
constexpr int kSettleFrameMs = 50;

SdlSurfacePtr wrapImage(CursorImage& img) { return wrapPixels(img.argb.data(), img.w, img.h, img.w * 4); }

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

SdlWindowSystem::SdlWindowSystem() : arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    onX11_ = driver && std::strcmp(driver, "x11") == 0;
    // The benchmark listens on this descriptor for each frame put on screen.
    if (const char* fd = std::getenv("AZ_TRACE_FD")) traceFd_ = std::atoi(fd);
    debugInput_ = std::getenv("AZ_DEBUG_INPUT") != nullptr;
}

SdlWindowSystem::~SdlWindowSystem() = default;

void SdlWindowSystem::note(const char* format, ...) const {
    if (!debugInput_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

SdlWindowSystem::Window* SdlWindowSystem::byId(WindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

SdlWindowSystem::Window* SdlWindowSystem::bySdlId(Uint32 id) {
    for (auto& [wid, w] : windows_)
        if (w.sdl && SDL_GetWindowID(w.sdl.get()) == id) return &w;
    return nullptr;
}

// -------------------------------------------------------------------- X11

namespace {

struct X11Window {
    Display* dpy = nullptr;
    ::Window xw = 0;
};

std::optional<X11Window> x11Of(SDL_Window* win) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// The legacy name properties in a proper encoding: Latin-1 where the
// caption fits it, else compound text, so that tools reading WM_NAME find
// the Czech captions (SDL writes raw UTF-8 labelled as Latin-1 there).
void setLegacyNames(const X11Window& x, const std::string& caption) {
    char* list[] = {const_cast<char*>(caption.c_str())};
    XTextProperty prop{};
    if (Xutf8TextListToTextProperty(x.dpy, list, 1, XStdICCTextStyle, &prop) < Success) return;
    XSetWMName(x.dpy, x.xw, &prop);
    XSetWMIconName(x.dpy, x.xw, &prop);
    XFree(prop.value);
}

// SDL puts all our windows in one window group. Window managers keep a
// utility window of a group above the whole group, as if it were transient
// for it; out of the group, the other scenes come to the front over it.
void leaveWindowGroup(const X11Window& x) {
    XWMHints* h = XGetWMHints(x.dpy, x.xw);
    if (!h) return;
    h->flags &= ~WindowGroupHint;
    h->window_group = 0;
    XSetWMHints(x.dpy, x.xw, h);
    XFree(h);
}

bool hasWindowManager(Display* dpy) {
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                                    &data) == Success &&
                 n == 1;
    if (data) XFree(data);
    return found;
}

// The frame the window manager will put around the window: left, right,
// top, bottom. Asked for before the window is mapped; zeros without a
// window manager or when it does not answer in time.
std::array<long, 4> frameExtents(const X11Window& x) {
    std::array<long, 4> ext{0, 0, 0, 0};
    if (!hasWindowManager(x.dpy)) return ext;
    Atom extents = XInternAtom(x.dpy, "_NET_FRAME_EXTENTS", False);
    XEvent req{};
    req.xclient.type = ClientMessage;
    req.xclient.window = x.xw;
    req.xclient.message_type = XInternAtom(x.dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    req.xclient.format = 32;
    XSendEvent(x.dpy, DefaultRootWindow(x.dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &req);
    for (int tries = 0; tries < 30; ++tries) {
        XSync(x.dpy, False);
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        const bool got =
            XGetWindowProperty(x.dpy, x.xw, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
            n == 4 && format == 32;
        if (got) {
            const long* v = reinterpret_cast<const long*>(data);
            for (int i = 0; i < 4; ++i) ext[size_t(i)] = v[i];
        }
        if (data) XFree(data);
        if (got) break;
        SDL_Delay(10);
    }
    return ext;
}

}  // namespace

void SdlWindowSystem::applyX11Hints(SDL_Window* win) {
    auto x = x11Of(win);
    if (!x) return;
    Display* dpy = x->dpy;
    ::Window xw = x->xw;

    // Fixed windows: a caption with a close box, no minimise or maximise,
    // asked for both through the Motif hints and the allowed actions.
    struct {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } motif{1 | 2, 4 | 32 /* move, close */, 2 | 8 /* border, title */, 0, 0};
    Atom motifAtom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    XChangeProperty(dpy, xw, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&motif), 5);
    Atom actions[] = {XInternAtom(dpy, "_NET_WM_ACTION_MOVE", False), XInternAtom(dpy, "_NET_WM_ACTION_CLOSE", False)};
    XChangeProperty(dpy, xw, XInternAtom(dpy, "_NET_WM_ALLOWED_ACTIONS", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(actions), 2);
    XFlush(dpy);
}

void SdlWindowSystem::centre(SDL_Window* win) {
    // The client area, not the frame, goes to the middle of the screen.
    std::array<long, 4> ext{0, 0, 0, 0};
    if (auto x = x11Of(win)) ext = frameExtents(*x);
    SDL_Rect screen;
    int w, h;
    SDL_GetWindowSize(win, &w, &h);
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(win)), &screen) != 0) return;
    const int cx = screen.x + (screen.w - w) / 2, cy = screen.y + (screen.h - h) / 2;
    // Before mapping, the window manager puts the frame's corner where the
    // window stands.
    SDL_SetWindowPosition(win, cx - int(ext[0]), cy - int(ext[2]));
}

std::optional<double> SdlWindowSystem::desktopDpi() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return std::nullopt;
    const char* res = XResourceManagerString(dpy);
    std::optional<double> dpi = res ? xftDpiFromResources(res) : std::nullopt;
    XCloseDisplay(dpy);
    return dpi;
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
    if (auto x = x11Of(win.get())) {
        setLegacyNames(*x, d.caption);
        if (d.border == Border::FixedToolWindow) leaveWindowGroup(*x);
    }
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
        centre(w->sdl.get());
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

// ------------------------------------------------------- cursors and tips

SDL_Cursor* SdlWindowSystem::cursorOf(int asset) {
    auto it = cursors_.find(asset);
    if (it == cursors_.end()) {
        SdlCursorPtr made;
        if (auto img = images_(asset, static_cast<int>(std::lround(32 * scale_))))
            if (SdlSurfacePtr s = wrapImage(*img)) made.reset(SDL_CreateColorCursor(s.get(), img->hotX, img->hotY));
        it = cursors_.emplace(asset, std::move(made)).first;
    }
    return it->second.get();
}

void SdlWindowSystem::updateCursor(const std::string& scene, int x, int y) {
    const int asset = rt_ ? rt_->cursorAt(scene, x, y) : 0;
    note("cursor %d over %s %d,%d\n", asset, scene.c_str(), x, y);
    if (asset == currentCursor_) return;
    currentCursor_ = asset;
    SDL_Cursor* c = asset && images_ ? cursorOf(asset) : nullptr;
    SDL_SetCursor(c ? c : arrow_.get());
}

void SdlWindowSystem::showToolTip(const std::string& text, SDL_Point g) {
    hideToolTip();
    // Measure and paint the tip like any other text of the game.
    const Font font;
    TextExtent e = measureText(font, text, 0);
    const int lw = e.widestPx + 8, lh = e.heightPx + 4;
    const Size d = deviceSize(lw, lh, scale_);
    tip_.reset(SDL_CreateWindow("", g.x, g.y + static_cast<int>(std::lround(20 * scale_)), d.w, d.h,
                                SDL_WINDOW_TOOLTIP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP));
    if (!tip_) return;
    CanvasPtr canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h));
    cairo_surface_set_device_scale(canvas.get(), scale_, scale_);
    {
        CairoPtr owner(cairo_create(canvas.get()));
        cairo_t* cr = owner.get();
        Rgb bg = rgbOf(sysColor(24));
        cairo_set_source_rgb(cr, bg.r, bg.g, bg.b);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5, 0.5, lw - 1, lh - 1);
        cairo_stroke(cr);
        PangoLayout* layout = makeLayout(cr, font, text, 0, 0);
        cairo_move_to(cr, 4, 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    blit(canvas.get(), tip_.get());
}

void SdlWindowSystem::hideToolTip() {
    tip_.reset();
    rest_.shown = false;
}

int64_t SdlWindowSystem::restingPointer(int64_t now, int64_t wake) {
    // SDL 2 has no popup windows under Wayland: a tooltip would be a window
    // of its own, framed and placed by the compositor. None is shown there.
    if (!onX11_) return wake;
    if (rest_.shown || rest_.scene.empty() || rt_->drag()) return wake;
    const std::string tip = rt_->toolTipAt(rest_.scene, rest_.x, rest_.y);
    if (tip.empty()) return wake;
    const Uint32 restedFor = SDL_GetTicks() - rest_.since;
    if (restedFor < kToolTipDelay) return std::min<int64_t>(wake, now + (kToolTipDelay - restedFor));
    for (auto& [id, w] : windows_)
        if (w.scene == rest_.scene && w.visible)
            showToolTip(tip, globalPoint(w.sdl.get(), toDevice(rest_.x, scale_), toDevice(rest_.y, scale_)));
    rest_.shown = true;
    return wake;
}

// ------------------------------------------------------------------ input

void SdlWindowSystem::handle(const SDL_Event& ev) {
    if (!rt_) return;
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
        updateCursor(p.scene, p.x, p.y);
        rest_ = Rest{p.scene, p.x, p.y, SDL_GetTicks(), false};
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
    updateCursor(w.scene, x, y);
    // A tooltip stays while the pointer stays over the same control.
    const std::string tip = rt_->toolTipAt(w.scene, x, y);
    if (rest_.shown && tip != rt_->toolTipAt(rest_.scene, rest_.x, rest_.y)) hideToolTip();
    if (!rest_.shown) rest_ = Rest{w.scene, x, y, SDL_GetTicks(), false};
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

// ------------------------------------------------------------------ paint

void SdlWindowSystem::present(Window& w) {
    const Scene* s = rt_ ? rt_->find(w.scene) : nullptr;
    if (!s || !s->isLoaded()) return;
    if (!SDL_GetWindowSurface(w.sdl.get())) {
        // Never a game nobody can see: without a first frame it ends.
        if (!presented_) {
            const std::string why = SDL_GetError();
            throw std::runtime_error("cannot show the game's windows: the display gives them nothing to paint on" +
                                     (why.empty() ? "" : " (" + why + ")"));
        }
        return;
    }
    CanvasPtr canvas(renderScene(*rt_, *s));
    // The drag outline follows the pointer, inverted, also across windows.
    if (const auto& d = rt_->drag(); d && d->pointerScene == w.scene) {
        CairoPtr cr(cairo_create(canvas.get()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_set_line_width(cr.get(), 1);
        cairo_rectangle(cr.get(), d->pointerX - d->offsetX + 0.5, d->pointerY - d->offsetY + 0.5, d->w - 1, d->h - 1);
        cairo_stroke(cr.get());
    }
    if (blit(canvas.get(), w.sdl.get())) {
        trace(w.scene);
        presented_ = true;
    }
    w.dirty = false;
}

void SdlWindowSystem::trace(const std::string& scene) {
    if (traceFd_ < 0) return;
    // "present SCENE GAME-MS MONOTONIC-NS": the steady clock is the
    // system's monotonic one, which the listener reads too.
    const auto mono =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    char line[160];
    const int n = std::snprintf(line, sizeof line, "present %s %lld %lld\n", scene.c_str(),
                                static_cast<long long>(clock_ ? clock_->now() : -1), static_cast<long long>(mono));
    if (n > 0 && write(traceFd_, line, static_cast<size_t>(std::min<int>(n, sizeof line - 1))) < 0) traceFd_ = -1;
}

bool SdlWindowSystem::markSettling() {
    bool any = false;
    const Uint64 ticks = SDL_GetTicks64();
    for (auto& [id, w] : windows_)
        if (w.visible && ticks < w.freshUntil) w.dirty = any = true;
    return any;
}

// The one place windows are painted: those shown and marked changed, by the
// runtime (invalidate), the window system (exposure, the drag outline) or a
// movie or banner frame falling due (the frame interval).
void SdlWindowSystem::repaintAll() {
    for (auto& [id, w] : windows_)
        if (w.visible && w.dirty) present(w);
}

// ------------------------------------------------------------------- loop

void SdlWindowSystem::step(Clock& clock, int64_t until) {
    clock_ = &clock;
    // Movies and banners mark their windows changed when a new frame is due
    // and say when the next one is.
    const int frameIn = frameInterval_ ? frameInterval_() : 0;
    const bool settling = markSettling();
    repaintAll();
    const int64_t now = clock.now();
    int64_t wake = until;
    if (settling) wake = std::min<int64_t>(wake, now + kSettleFrameMs);
    if (auto due = rt_->nextDue()) wake = std::min(wake, *due);
    if (frameIn > 0) wake = std::min(wake, now + frameIn);
    wake = restingPointer(now, wake);
    SDL_Event ev;
    int timeout = static_cast<int>(std::clamp<int64_t>(wake - now, 0, 1000000));
    // Time to spare: one piece of the work asked for ahead, then round
    // again to see what fell due meanwhile.
    if (timeout > 0 && presented_ && ((idleWork_ && idleWork_()) || rt_->warmUp())) timeout = 0;
    if (SDL_WaitEventTimeout(&ev, timeout)) {
        handle(ev);
        while (!rt_->ended() && SDL_PollEvent(&ev)) handle(ev);
    }
    if (!rt_->ended()) rt_->deliverDueTicks();
}

void SdlWindowSystem::run(Clock& clock) {
    while (rt_ && !rt_->ended()) step(clock, clock.now() + 1000000);
}

void SdlWindowSystem::runFor(Clock& clock, int64_t ms) {
    const int64_t until = clock.now() + ms;
    do {
        step(clock, until);
    } while (rt_ && !rt_->ended() && clock.now() < until);
    // Whoever runs us for a while finds the windows painted.
    if (rt_ && !rt_->ended()) repaintAll();
}

}  // namespace az

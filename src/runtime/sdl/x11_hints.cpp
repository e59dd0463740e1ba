// The X11 side of the game's windows: what SDL does not say for us in the
// window manager's hints, and where a window goes on the screen.
#include "runtime/sdl/x11_hints.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>

#include "runtime/scale.h"

namespace az {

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

void nameX11Window(SDL_Window* win, const std::string& caption, bool toolWindow) {
    auto x = x11Of(win);
    if (!x) return;
    setLegacyNames(*x, caption);
    if (toolWindow) leaveWindowGroup(*x);
}

void applyX11Hints(SDL_Window* win) {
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

void centreOnScreen(SDL_Window* win) {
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

std::optional<double> desktopDpi() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return std::nullopt;
    const char* res = XResourceManagerString(dpy);
    std::optional<double> dpi = res ? xftDpiFromResources(res) : std::nullopt;
    XCloseDisplay(dpy);
    return dpi;
}

}  // namespace az

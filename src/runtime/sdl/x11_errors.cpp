#include "runtime/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace az {

namespace {

bool debugX11 = false;
std::atomic<int> told{0};
constexpr int kMostTold = 20;  // the rest of a storm of errors goes untold

// An error about a resource that is no longer there.
bool aboutSomethingGone(const XErrorEvent& e) {
    switch (e.error_code) {
    case BadWindow:
    case BadDrawable:
    case BadPixmap:
    case BadCursor: return true;
    // Moving the focus to a window as it goes.
    case BadMatch: return e.request_code == X_SetInputFocus || e.request_code == X_ConfigureWindow;
    default: return false;
    }
}

int onError(Display* dpy, XErrorEvent* e) {
    const bool gone = aboutSomethingGone(*e);
    if (gone && !debugX11) return 0;
    if (told.fetch_add(1) >= kMostTold) return 0;
    char text[96] = "";
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "agent-zaza: the X server refused request %d.%d on 0x%lx: %s%s\n", e->request_code, e->minor_code,
                 e->resourceid, text, gone ? " (it has gone; passed over)" : "; the game goes on");
    return 0;
}

int onConnectionLost(Display*) {
    static const char line[] = "agent-zaza: lost the connection to the X server\n";
    (void)!::write(2, line, sizeof line - 1);
    ::_exit(1);
}

}  // namespace

void handleX11Errors() {
    debugX11 = std::getenv("AZ_DEBUG_X11") != nullptr;
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onConnectionLost);
}

}  // namespace az

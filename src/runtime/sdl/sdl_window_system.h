// The SDL2 window system: one window per loaded scene, input routed to the
// runtime in client pixels, each scene painted by the painter and presented.
// Its jobs lie in files of their own: the windows (sdl_window_system.cpp)
// and their X11 hints (x11_hints.cpp), cursors and tooltips (pointer.cpp),
// input translation (input.cpp), presentation (present.cpp), the event loop
// (event_loop.cpp) and the benchmark's frame trace (frame_trace.cpp).
//
// The runtime is made with the window system and so after it: the window
// system meets it in run(), runFor() and pump(), and holds it only while
// one of them runs.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/picture.h"
#include "runtime/runtime.h"
#include "runtime/sdl/canvas.h"
#include "runtime/sdl/frame_trace.h"

namespace az {

struct SdlWindowOptions {
    // The display scale: windows are this many times their size in the
    // window table and painted at it; input comes back in logical pixels.
    double scale = 1.0;
    // Cursors and icons, from the asset catalogue; none: the arrow and the
    // window system's default icon.
    std::function<std::optional<CursorImage>(int asset, int size)> images;
    // Movies and banners: marks the windows whose frame is due as changed
    // and says in how many ms the next one is (0: none is coming).
    std::function<int(Runtime&)> frameInterval;
    // Work for time to spare once the first frame is on screen, before the
    // runtime's: true when it did some.
    std::function<bool()> idleWork;
};

class SdlWindowSystem : public WindowSystem {
public:
    explicit SdlWindowSystem(SdlWindowOptions options = {});
    ~SdlWindowSystem() override;

    double scale() const { return scale_; }

    WindowId createWindow(const std::string& scene, const WindowDesc& w) override;
    void destroyWindow(WindowId id) override;
    void showWindow(WindowId id) override;
    void hideWindow(WindowId id) override;
    void invalidate(WindowId id) override;
    void fatalError(const std::string& message) override;

    // Runs the game until it ends: sleeps in the event wait until the next
    // timer tick, frame or input, delivers it, repaints what changed.
    void run(Runtime& rt, Clock& clock);
    // Runs for a while (scripts in real windows), or until the game ends.
    void runFor(Runtime& rt, Clock& clock, int64_t ms);
    // Handles what is pending without waiting and repaints.
    void pump(Runtime& rt, Clock& clock) { runFor(rt, clock, 0); }
    // The SDL window of a scene's window, for tests; null when it has none.
    SDL_Window* sdlWindow(WindowId id) {
        Window* w = byId(id);
        return w ? w->sdl.get() : nullptr;
    }

    // SDL's video, up from before the first window to after the last. The
    // window system holds it; the game brings it up earlier, before it
    // starts any thread (SDL counts how often it is up).
    struct Video {
        Video();
        ~Video();
        Video(const Video&) = delete;
        Video& operator=(const Video&) = delete;
    };

private:
    // Under Wayland a window just shown is painted again every
    // kSettleFrameMs for kSettleMs.
    static constexpr Uint64 kSettleMs = 400;
    static constexpr int kSettleFrameMs = 50;

    struct Window {
        WindowId id = 0;
        std::string scene;
        SdlWindowPtr sdl;
        bool dirty = true;
        bool visible = false;
        bool placed = false;    // centred once, when first shown
        Uint64 freshUntil = 0;  // SDL ticks; Wayland: painted again until then
    };

    // The pointer at rest shows the tooltip of what lies under it.
    struct Rest {
        std::string scene;
        int x = 0, y = 0;  // logical pixels
        Uint32 since = 0;
        bool shown = false;
        std::string tip;  // the tooltip shown
    };

    // A point of a scene's client area, in logical pixels; no scene when
    // the point lies outside every window of the game.
    struct ScenePoint {
        std::string scene;
        int x = 0, y = 0;
    };

    Window* byId(WindowId id);
    Window* bySdlId(Uint32 id);
    // The topmost shown window at a point of the screen.
    ScenePoint sceneAt(SDL_Point global);
    // A point of a window's client area on the screen.
    static SDL_Point globalPoint(SDL_Window* win, int x, int y);
    void toFront(WindowId id);
    void markAllChanged();

    // The runtime and the clock of the loop running now.
    class Running;
    // The loop: paint what changed, sleep until something is due, handle it.
    void step(int64_t until);
    void repaintAll();
    // Marks the windows shown a moment ago changed; whether there are any.
    bool markSettling();
    void present(Window& w);

    // Input, one kind of event each.
    void handle(const SDL_Event& ev);
    void onWindowEvent(const SDL_WindowEvent& ev);
    void onPress(const SDL_MouseButtonEvent& ev);
    void onRelease(const SDL_MouseButtonEvent& ev);
    void onMotion(const SDL_MouseMotionEvent& ev);
    void onDragMotion(const Window& w, const SDL_MouseMotionEvent& ev);
    void onHover(const Window& w, const SDL_MouseMotionEvent& ev);
    void onWheel(const SDL_MouseWheelEvent& ev);
    void onKey(const SDL_KeyboardEvent& ev);
    // What the input does, on stderr when AZ_DEBUG_INPUT is set.
    void note(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // The cursor ASSET over a point of a scene.
    void updateCursor(int asset, const std::string& scene, int x, int y);
    SDL_Cursor* cursorOf(int asset);
    // Wakes at the tooltip's time, or brings it up; the wake time, at most `wake`.
    int64_t restingPointer(int64_t now, int64_t wake);
    void showToolTip(const std::string& text, SDL_Point at);
    void hideToolTip();

    Video video_;  // first: the windows and cursors below go before it
    const double scale_;
    const std::function<std::optional<CursorImage>(int, int)> images_;
    const std::function<int(Runtime&)> frameInterval_;
    const std::function<bool()> idleWork_;
    Runtime* rt_ = nullptr;         // while a loop runs (Running)
    const Clock* clock_ = nullptr;  // the same
    std::map<WindowId, Window> windows_;
    std::vector<WindowId> zorder_;  // bottom to top, as we raised them
    WindowId next_ = 1;
    std::map<int, SdlCursorPtr> cursors_;  // by asset; null where it has none
    SdlCursorPtr arrow_;
    int currentCursor_ = -1;
    Rest rest_;
    SdlWindowPtr tip_;
    FrameTrace trace_;
    bool presented_ = false;  // a frame is on screen: idle time may do work ahead
    bool debugInput_ = false;
    bool onX11_ = false;
    std::map<std::string, SdlWindowPtr> kept_;  // Wayland: unloaded scenes' windows, hidden
};

}  // namespace az

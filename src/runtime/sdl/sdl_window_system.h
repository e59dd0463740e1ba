// The SDL2 window system: one window per loaded scene, input routed to the
// runtime in client pixels, each scene painted by the painter and presented.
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

namespace az {

class SdlWindowSystem : public WindowSystem {
public:
    SdlWindowSystem();
    ~SdlWindowSystem() override;

    void attach(Runtime& rt) { rt_ = &rt; }
    // Cursors and icons come from the asset catalogue.
    void setImageSource(std::function<std::optional<CursorImage>(int asset, int size)> f) { images_ = std::move(f); }
    // The display scale: windows are this many times their size in the
    // window table and painted at it; input comes back in logical pixels.
    // Set before the first window.
    void setScale(double s) { scale_ = s; }
    double scale() const { return scale_; }
    // Xft.dpi of the display's X resources, if the desktop sets it.
    static std::optional<double> desktopDpi();
    // Movies and banners: marks the windows whose frame is due as changed
    // and says in how many ms the next one is (0: none is coming).
    void setFrameInterval(std::function<int()> f) { frameInterval_ = std::move(f); }
    // Work for time to spare once the first frame is on screen, before the
    // runtime's: true when it did some.
    void setIdleWork(std::function<bool()> f) { idleWork_ = std::move(f); }

    WindowId createWindow(const std::string& scene, const WindowDesc& w) override;
    void destroyWindow(WindowId id) override;
    void showWindow(WindowId id) override;
    void hideWindow(WindowId id) override;
    void invalidate(WindowId id) override;
    void fatalError(const std::string& message) override;

    // Runs the game until it ends: sleeps in the event wait until the next
    // timer tick, frame or input, delivers it, repaints what changed.
    void run(Clock& clock);
    // Runs for a while (scripts in real windows), or until the game ends.
    void runFor(Clock& clock, int64_t ms);
    // Handles what is pending without waiting and repaints.
    void pump(Clock& clock) { runFor(clock, 0); }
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

    // The loop: paint what changed, sleep until something is due, handle it.
    void step(Clock& clock, int64_t until);
    void repaintAll();
    // Marks the windows shown a moment ago changed; whether there are any.
    bool markSettling();
    void present(Window& w);
    void trace(const std::string& scene);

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

    void updateCursor(const std::string& scene, int x, int y);
    SDL_Cursor* cursorOf(int asset);
    // Wakes at the tooltip's time, or brings it up; the wake time, at most `wake`.
    int64_t restingPointer(int64_t now, int64_t wake);
    void showToolTip(const std::string& text, SDL_Point at);
    void hideToolTip();

    void applyX11Hints(SDL_Window* win);
    static void centre(SDL_Window* win);

    Video video_;  // first: the windows and cursors below go before it
    Runtime* rt_ = nullptr;
    std::map<WindowId, Window> windows_;
    std::vector<WindowId> zorder_;  // bottom to top, as we raised them
    WindowId next_ = 1;
    std::function<std::optional<CursorImage>(int, int)> images_;
    std::function<int()> frameInterval_;
    std::function<bool()> idleWork_;
    std::map<int, SdlCursorPtr> cursors_;  // by asset; null where it has none
    SdlCursorPtr arrow_;
    int currentCursor_ = -1;
    double scale_ = 1.0;
    Rest rest_;
    SdlWindowPtr tip_;
    const Clock* clock_ = nullptr;  // the loop's, for the trace
    int traceFd_ = -1;
    bool presented_ = false;  // a frame is on screen: idle time may do work ahead
    bool debugInput_ = false;
    bool onX11_ = false;
    std::map<std::string, SdlWindowPtr> kept_;  // Wayland: unloaded scenes' windows, hidden
};

}  // namespace az

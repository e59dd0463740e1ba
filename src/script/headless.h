// The game without a display, for tests, scripts and the gallery: headless
// windows whose state tests can look at, and game time on a manual clock.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"
#include "runtime/runtime.h"
#include "script/script.h"

namespace az {

// A window system without a display. It keeps the windows' state so that
// tests can look at it.
class HeadlessWindowSystem : public WindowSystem {
public:
    struct Window {
        std::string scene;
        WindowDesc desc;
        bool visible = false;
        int dirty = 0;
    };

    WindowId createWindow(const std::string& scene, const WindowDesc& w) override {
        WindowId id = next_++;
        windows_[id] = Window{scene, w, false, 1};
        return id;
    }
    void destroyWindow(WindowId id) override {
        windows_.erase(id);
        std::erase(zorder_, id);
    }
    void showWindow(WindowId id) override {
        windows_.at(id).visible = true;
        std::erase(zorder_, id);
        zorder_.push_back(id);
    }
    void hideWindow(WindowId id) override { windows_.at(id).visible = false; }
    void invalidate(WindowId id) override { windows_.at(id).dirty++; }
    void fatalError(const std::string& message) override { errors.push_back(message); }

    const std::map<WindowId, Window>& windows() const { return windows_; }
    // The scene of the topmost visible window, or empty.
    std::string topScene() const {
        for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it)
            if (windows_.at(*it).visible) return windows_.at(*it).scene;
        return {};
    }

    std::vector<std::string> errors;

private:
    WindowId next_ = 1;
    std::map<WindowId, Window> windows_;
    std::vector<WindowId> zorder_;  // bottom to top
};

// Lets MS of game time pass on the manual clock (0 to kMaxWaitMs),
// delivering every due tick in order.
void advanceGameTime(Runtime& rt, ManualClock& clock, int64_t ms);

// A headless host: headless windows and a manual clock at game time 0.
class HeadlessHost : public ScriptHost {
public:
    explicit HeadlessHost(std::vector<SceneDef> defs) : rt_(std::move(defs), ws_, clock_) {}
    Runtime& runtime() override { return rt_; }
    void wait(int64_t ms) override { advanceGameTime(rt_, clock_, ms); }
    HeadlessWindowSystem& windows() { return ws_; }
    ManualClock& clock() { return clock_; }

private:
    HeadlessWindowSystem ws_;
    ManualClock clock_;
    Runtime rt_;
};

// The whole game headless, as the driver runs it: its pictures, headless
// windows, a manual clock at game time 0, and the sound mixed as game time
// passes (with PlatformOptions::wavOut, into the file).
class HeadlessPlatform : public ScriptHost {
public:
    HeadlessPlatform(std::vector<SceneDef> scenes, const PlatformOptions& o);
    ~HeadlessPlatform() override;
    Runtime& runtime() override { return *rt_; }
    void wait(int64_t ms) override;
    // Null with PlatformOptions::media off.
    MediaSystem* media() { return media_.get(); }

private:
    Catalogue pictures_;
    HeadlessWindowSystem ws_;
    ManualClock clock_;
    std::unique_ptr<MediaSystem> media_;  // made before the runtime, gone after it
    std::unique_ptr<Runtime> rt_;
};

}  // namespace az

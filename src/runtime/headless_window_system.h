// A window system without a display, for the headless host: it keeps the
// windows' state so that tests and scripts can look at it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/window_system.h"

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

}  // namespace az

// What the runtime needs from a window system. The runtime owns the scenes;
// the window system owns the windows and feeds input back to the runtime.
#pragma once

#include <string>

#include "runtime/description.h"

namespace az {

using WindowId = int;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // A new window, hidden, centred on the screen.
    virtual WindowId createWindow(const std::string& scene, const WindowDesc& w) = 0;
    virtual void destroyWindow(WindowId id) = 0;
    // Visible, on top of the others and active.
    virtual void showWindow(WindowId id) = 0;
    virtual void hideWindow(WindowId id) = 0;
    // Something on the window changed; repaint at the next frame.
    virtual void invalidate(WindowId id) = 0;
    // A fatal run-time error: tell the player.
    virtual void fatalError(const std::string& message) = 0;
};

}  // namespace az

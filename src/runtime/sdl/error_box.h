// The fatal-error box: the message and an OK button in a window of its own,
// painted by the game like its scenes (its own font, crisp at the display
// scale), so it shows wherever the game's windows show.
#pragma once

#include <cairo.h>

#include <string>

#include "runtime/control.h"
#include "runtime/sdl/canvas.h"

namespace az {

class ErrorBox {
public:
    ErrorBox(std::string message, double scale);

    // Logical pixels.
    int width() const { return w_; }
    int height() const { return h_; }
    bool onButton(int x, int y) const { return button_.contains(x, y); }

    // The box at its scale, the button drawn pressed or not.
    CanvasPtr render(bool pressed) const;

    // Shows the box over the game and waits until the player closes it:
    // OK, Enter, Escape or the close box. Nothing else of the game's
    // windows answers meanwhile. Returns at once when no window can be made.
    void run(const std::string& title) const;

private:
    std::string message_;
    double scale_;
    int w_ = 0, h_ = 0;
    Rect text_{}, button_{};
};

}  // namespace az

// What the game's windows tell an X11 window manager beyond what SDL says,
// and where they go on the screen. Each does nothing off X11 (Wayland).
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace az {

// The caption in the legacy name properties, in an encoding tools can read;
// a tool window leaves SDL's window group.
void nameX11Window(SDL_Window* win, const std::string& caption, bool toolWindow);
// A fixed window: a caption with a close box, no minimise or maximise.
void applyX11Hints(SDL_Window* win);
// The client area in the middle of the screen, the window manager's frame
// around it. Before the window is mapped.
void centreOnScreen(SDL_Window* win);
// Xft.dpi of the display's X resources, if the desktop sets it.
std::optional<double> desktopDpi();

}  // namespace az

// What the game does when the X server reports an error.
#pragma once

namespace az {

// Once SDL's video is up on X11. The X server answers requests in its own
// time: a request about a window that has gone meanwhile (a scene unloaded
// under the pointer, or the frame the window manager had put around it)
// fails, and that ends nothing. Such errors are told on stderr only with
// AZ_DEBUG_X11 set; any other error is told in one line and the game goes
// on. A lost connection to the X server ends the game with one line and
// exit status 1.
void handleX11Errors();

}  // namespace az

// What the game's process does about its surroundings: signals, the
// programs it might start and the display it needs. The memory it shares
// with the X server is its user's alone in the programs that link
// private_shm.cpp (the game and the scenario driver).
#pragma once

#include <optional>
#include <string>

namespace az {

// Run first thing in main:
//  - every process forked by the game or its libraries (SDL's message box)
//    dies with it, whatever ended the game;
//  - no session bus is started for the libraries (D-Bus autolaunch runs
//    dbus-launch) when the desktop has none.
void guardProcess();

// SIGTERM and SIGINT end the game at once in any state (a handler busy,
// the fatal-error box up): one thread of its own waits for them. Run once
// SDL's video is up, before the game starts threads of its own: while a
// process has a second thread, every character Xlib reads from its tables
// at start-up (the compose table, half a megabyte) takes a lock.
void endOnSignals();

// Why the game cannot open its windows, before trying: no display at all.
// Empty when a display is there or the user chose SDL's video driver. With
// only an X display SDL is held to it.
std::optional<std::string> displayMissing();

// After SDL's video started: the display it opened is none the player can
// see (SDL's offscreen or dummy driver, not asked for by the user).
std::optional<std::string> displayInvisible();

}  // namespace az

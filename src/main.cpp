// Agent Zaza: the game.
#include <cstdio>
#include <exception>
#include <string>

#include "app/host.h"
#include "app/program.h"
#include "runtime/sdl/process.h"
#include "runtime/sdl/sdl_window_system.h"
#include "runtime/sdl/x11_hints.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
    az::CommandLine cl;
    if (auto code = az::handleCommandLine(argc, argv, &cl)) return *code;
    // Without its pictures the game would show nothing: one line naming
    // where they were looked for, and exit status 1.
    if (auto why = az::dataFolderMissing()) {
        std::fprintf(stderr, "agent-zaza: %s\n", why->c_str());
        return 1;
    }
    az::guardProcess();
    // No display to show the game on: one line and exit status 1, here or,
    // for a display nobody can see, from the host (NoDisplay).
    if (auto why = az::displayMissing()) {
        std::fprintf(stderr, "agent-zaza: %s\n", why->c_str());
        return 1;
    }
    try {
        const double scale = az::displayScale(cl, az::desktopDpi());
        // SDL's video comes up before any thread of the game's runs.
        const az::SdlWindowSystem::Video video;
        az::endOnSignals();
        az::Host game(az::gameScenes(),
                      az::HostOptions::game(az::HostOptions::Display::Windows, az::programFolder().string(), scale));
        game.runtime().start();
        game.run();
        return game.runtime().exitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "agent-zaza: %s\n", e.what());
        return 1;
    }
}

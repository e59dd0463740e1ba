// Agent Zaza: the game.
#include <cstdio>
#include <exception>
#include <future>
#include <string>

#include "app/platform.h"
#include "app/program.h"
#include "runtime/sdl/process.h"
#include "runtime/sdl/sdl_window_system.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
    az::CommandLine cl;
    if (auto code = az::handleCommandLine(argc, argv, &cl)) return *code;
    az::guardProcess();
    // No display to show the game on: one line and exit status 1, here or,
    // for a display nobody can see, from the platform (NoDisplay).
    if (auto why = az::displayMissing()) {
        std::fprintf(stderr, "agent-zaza: %s\n", why->c_str());
        return 1;
    }
    try {
        // The desktop's DPI comes over an X connection of its own, asked for
        // while SDL opens its display.
        auto dpi = std::async(std::launch::async, az::SdlWindowSystem::desktopDpi);
        const az::SdlWindowSystem::Video video;
        const double scale = az::displayScale(cl, dpi.get());
        az::SdlPlatform game(az::gameScenes(), {az::programFolder().string(), scale});
        game.runtime().start();
        game.windows().run(game.clock());
        return game.runtime().exitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "agent-zaza: %s\n", e.what());
        return 1;
    }
}

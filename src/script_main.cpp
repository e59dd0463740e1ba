// agent-zaza-script: runs the game from a scenario script.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/platform.h"
#include "app/program.h"
#include "media/media.h"
#include "runtime/files.h"
#include "runtime/scale.h"
#include "runtime/sdl/sdl_window_system.h"
#include "scenes/scenes.h"
#include "script/headless.h"
#include "script/media_expectations.h"
#include "script/script.h"

namespace {

// The same script in real windows and real time.
class WindowHost : public az::ScriptHost {
public:
    WindowHost(std::vector<az::SceneDef> scenes, const az::PlatformOptions& o) : game_(std::move(scenes), o) {}
    az::Runtime& runtime() override { return game_.runtime(); }
    void wait(int64_t ms) override { game_.windows().runFor(game_.clock(), ms); }
    void settle() override { game_.windows().pump(game_.clock()); }
    az::MediaSystem* media() { return game_.media(); }

private:
    az::SdlPlatform game_;
};

int usage() {
    std::fprintf(stderr, "usage: agent-zaza-script [--windows] [--audio-out FILE.wav | --no-media] [--scale S] SCRIPT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool windows = false;
    bool noMedia = false;  // no movies, tunes or banner (the benchmark's floor)
    const char* file = nullptr;
    std::string audioOut;
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--windows") == 0)
            windows = true;
        else if (std::strcmp(argv[i], "--no-media") == 0)
            noMedia = true;
        else if (std::strcmp(argv[i], "--audio-out") == 0 && i + 1 < argc)
            audioOut = argv[++i];
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            // Windows and screenshots at a display scale.
            auto s = az::parseScale(argv[++i]);
            if (!s) return usage();
            scale = *s;
        } else if (argv[i][0] == '-' || file)
            return usage();
        else
            file = argv[i];
    }
    if (!file || (noMedia && !audioOut.empty())) return usage();
    // Through the same guard as the game's files: a folder, a pipe or a
    // device in place of the script is refused, not waited on or read forever.
    std::string why;
    const auto text = az::readWholeFile(file, &why, az::IfEmpty::Accept);
    if (!text) {
        std::fprintf(stderr, "%s: cannot open the script: %s\n", file, why.c_str());
        return 2;
    }
    if (auto missing = az::dataFolderMissing()) {
        std::fprintf(stderr, "agent-zaza-script: %s\n", missing->c_str());
        return 2;
    }
    try {
        az::PlatformOptions options(az::programFolder().string(), scale);
        options.media = !noMedia;
        options.wavOut = audioOut;
        std::unique_ptr<az::ScriptHost> host;
        az::MediaSystem* media = nullptr;
        if (windows) {
            try {
                auto w = std::make_unique<WindowHost>(az::gameScenes(), options);
                media = w->media();
                host = std::move(w);
            } catch (const az::NoDisplay&) {
                // A script run where nobody can see it would pass without
                // showing anything.
                std::fprintf(stderr, "%s: --windows needs a display, and there is none (is DISPLAY set?)\n", file);
                return 2;
            }
        } else {
            auto h = std::make_unique<az::HeadlessPlatform>(az::gameScenes(), options);
            media = h->media();
            host = std::move(h);
        }
        // The recording asked for cannot be made: nothing to listen to.
        if (media && !media->recordingFailure().empty()) {
            std::fprintf(stderr, "%s: %s\n", file, media->recordingFailure().c_str());
            return 2;
        }
        host->runtime().start();
        host->settle();
        az::ScriptRunner runner(*host);
        const auto folder = std::filesystem::path(file).parent_path();
        runner.setIncludeFolder(folder.empty() ? "." : folder.string());
        if (media) az::addMediaExpectations(runner, *media);
        az::ScriptResult r = runner.run(*text);
        if (r.exitCode != 0) {
            std::fprintf(stderr, "%s\n", az::failureReport(file, r).c_str());
            return r.exitCode;
        }
        // The last of the recording and its header reach the disk, or the
        // run is an error.
        if (media) {
            if (const std::string failed = media->finishRecording(); !failed.empty()) {
                std::fprintf(stderr, "%s: %s\n", file, failed.c_str());
                return 2;
            }
        }
        std::printf("%s: %d commands passed\n", file, r.commands);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file, e.what());
        return 2;
    }
}

// agent-zaza-script: runs the game from a scenario script.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "app/host.h"
#include "app/program.h"
#include "media/media.h"
#include "runtime/files.h"
#include "scenes/scenes.h"
#include "script/media_expectations.h"
#include "script/script.h"

int main(int argc, char** argv) {
    az::CommandLine cl;
    if (auto code = az::handleCommandLine(argc, argv, &cl, az::Program::Script)) return *code;
    const char* file = cl.script->c_str();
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
        // Windows and screenshots at a display scale, 1 unless asked for.
        az::HostOptions options =
            az::HostOptions::game(cl.windows ? az::HostOptions::Display::Windows : az::HostOptions::Display::Headless,
                                  az::programFolder().string(), cl.scale.value_or(1.0));
        options.media = !cl.noMedia;
        options.wavOut = cl.audioOut;
        std::unique_ptr<az::Host> host;
        try {
            host = std::make_unique<az::Host>(az::gameScenes(), options);
        } catch (const az::NoDisplay&) {
            // A script run where nobody can see it would pass without
            // showing anything.
            std::fprintf(stderr, "%s: --windows needs a display, and there is none (is DISPLAY set?)\n", file);
            return 2;
        }
        az::MediaSystem* media = host->media();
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

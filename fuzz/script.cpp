// The scenario driver's parser, running the game headless as the driver
// does, with the media's expectations but no media files: whatever the
// script, the run ends with a verdict, and a failed one says why.
//
// A script can write screenshots: they go to a folder of the target's own,
// the current folder while a script runs, and a file named with a folder
// in the script given is written there instead. Includes are found in the
// test scripts' folder, as the game's own scripts are written.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/host.h"
#include "fuzz/fuzz.h"
#include "media/media.h"
#include "scenes/scenes.h"
#include "script/media_expectations.h"
#include "script/script.h"

namespace {

using az::fuzz::check;

// The game headless as the driver runs it, without its pictures, and its
// media with no files to play: nothing is read but the scripts.
az::HostOptions headlessWithoutFiles() {
    az::HostOptions o;
    o.folder = "/nonexistent/agent-zaza-fuzz";
    o.media = true;
    return o;
}

// The script with the file of each screenshot taken in the current folder.
std::string screenshotsHere(const std::string& script) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        std::string err;
        const auto w = az::splitWords(line, &err);
        if (err.empty() && w.size() == 3 && w[0] == "screenshot" && w[2].find('/') != std::string::npos) {
            std::string file = w[2];
            for (char& c : file)
                if (c == '/') c = '_';
            line = w[0] + " " + w[1] + " " + file;
        }
        out += line + "\n";
    }
    return out;
}

// Where the screenshots go: made once, removed when the target ends.
const std::filesystem::path& shots() {
    // Left to the end of the process: the removal runs after the statics go.
    static const auto* dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "az-fuzz-script-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) az::fuzz::broken("cannot make a folder for the screenshots");
        return new std::filesystem::path(tmpl);
    }();
    static const int removed = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*dir, ec);
    });
    (void)removed;
    return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script = screenshotsHere(az::fuzz::bytesOf(data, size));
    az::Host host(az::gameScenes(), headlessWithoutFiles());
    host.media()->setLogSink([](az::MediaSystem::LogLevel, const std::string&) {});
    host.runtime().start();
    az::ScriptRunner runner(host);
    runner.setIncludeFolder(AZ_SCRIPTS_DIR);
    az::addMediaExpectations(runner, *host.media());

    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(shots());
    const az::ScriptResult r = runner.run(script);
    std::filesystem::current_path(back);

    check(r.exitCode >= 0 && r.exitCode <= 2, "exit code " + std::to_string(r.exitCode));
    check(r.commands >= 0, "a negative count of commands");
    if (r.exitCode != 0) check(!r.message.empty() && !az::failureReport("fuzz.azs", r).empty(), "a failure that says nothing");
    return 0;
}

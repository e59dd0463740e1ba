/*
 * Backs StoryGame. AZ_TEST_OUT decides whether shot() writes a screenshot line and whether
 * ForShots loads the game's pictures. The picture catalogue is made before the host, which is
 * handed its raw pointer. A failed script run is turned into one readable message.
 */
#include "support/story.h"

#include <cstdlib>

namespace az::testing {

std::string testOutput() {
    const char* dir = std::getenv("AZ_TEST_OUT");
    return dir ? dir : "";
}

std::string shot(const std::string& scene, const std::string& name) {
    const std::string dir = testOutput();
    return dir.empty() ? "" : "screenshot " + scene + " " + dir + "/" + name + ".png\n";
}

namespace {

std::unique_ptr<Catalogue> picturesFor(Pictures p) {
    // None, or ForShots while AZ_TEST_OUT is unset or empty, gives a null catalogue, so the host
    // gets no picture source.
    if (p == Pictures::None || (p == Pictures::ForShots && testOutput().empty())) return nullptr;
    return std::make_unique<Catalogue>(AZ_ASSET_DIR);
}

HostOptions withPictures(HostOptions o, PictureSource* pictures) {
    o.pictures = pictures;
    return o;
}

}  // namespace

StoryGame::StoryGame(std::vector<SceneDef> defs, Pictures pictures, HostOptions options)
    : pictures_(picturesFor(pictures)), host(std::move(defs), withPictures(std::move(options), pictures_.get())) {}

void StoryGame::show(const std::string& scene) {
    rt().dispatch([&] { rt().scene(scene).show(); });
}

ScriptResult StoryGame::run(const std::string& script) { return ScriptRunner(host).run(script); }

std::string StoryGame::play(const std::string& script) {
    ScriptResult r = run(script);
    // Exit code 0 means every expectation held, so the empty string signals success to callers
    // like EXPECT_EQ(play(...), "").
    if (r.exitCode == 0) return "";
    std::string why = r.message;
    if (!rt().error().empty()) why += "\nrun-time error: " + rt().error();
    return why + "\nin the script:\n" + script;
}

}  // namespace az::testing

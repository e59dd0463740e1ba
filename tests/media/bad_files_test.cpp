// The whole game, headless, with one of the five files it reads put wrong
// in every way a player, a packager or someone hostile might: each run
// keeps its schedule, stays small and says in one line what is wrong.
//
// Each case runs in a child process, so that a hang is a failure (the child
// is killed) and its peak memory can be read when it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "assets/catalogue.h"
#include "media/media.h"
#include "scenes/scenes.h"
#include "script/headless.h"
#include "script/media_expectations.h"
#include "support/bad_media.h"
#include "support/child.h"
#include "support/scratch.h"

namespace az {
namespace {

namespace fs = std::filesystem;
using namespace az::testing;

const fs::path kProgram(AZ_PROGRAM_DIR);
const char* const kFiles[] = {"intro.swf", "outro.swf", "01.mid", "02.mid", "03.mid"};

const ScratchFolder scratch("az-bad-files");

// ----------------------------------------------------------- the cases

// What a case puts in place of the file.
struct Case {
    std::string what;
    std::function<void(const fs::path&)> make;
    // What the one log line says (besides the file's name); empty when the
    // file plays and no line is written.
    std::string says;
    bool record = false;  // with a recording: checks that it sounds
};

// The ways any file can be put wrong. GOOD is the file as the build made
// it, OTHER a file of another kind; CUT and NOT are what the line says of
// GOOD cut short and of bytes that are not such a file.
std::vector<Case> anyFileCases(const std::string& good, const std::string& other, const std::string& cut,
                               const std::string& notIt) {
    return {
        {"missing", [](const fs::path&) {}, "missing"},
        {"empty", [](const fs::path& p) { spit(p, ""); }, "empty"},
        {"cut short", [good](const fs::path& p) { spit(p, good.substr(0, good.size() / 2)); }, cut},
        {"random bytes", [good](const fs::path& p) { spit(p, randomBytes(good.size(), 7)); }, notIt},
        {"the wrong kind", [other](const fs::path& p) { spit(p, other); }, notIt},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "folder"},
        {"a named pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "named pipe"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "device"},
        {"a link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }, "device"},
        {"too big", [](const fs::path& p) { fs::resize_file((std::ofstream(p), p), (64u << 20) + 1); }, "too big"},
    };
}

std::vector<Case> cases(const std::string& file) {
    const bool midi = file.ends_with(".mid");
    const std::string good = slurp(kProgram / file);
    const std::string other = slurp(kProgram / (midi ? "intro.swf" : "01.mid"));
    std::vector<Case> c = anyFileCases(good, other, "truncated", "not a");
    if (midi) {
        c.push_back({"an absurd header",
                     [good](const fs::path& p) {
                         std::string b = good;
                         b[10] = b[11] = char(0xFF);  // 65535 tracks
                         spit(p, b);
                     },
                     "tracks"});
        c.push_back({"a million notes", [](const fs::path& p) { spit(p, millionNotes()); }, "events"});
        c.push_back({"5000 tracks", [](const fs::path& p) { spit(p, manyTracks()); }, "5000 tracks"});
        c.push_back({"no note", [](const fs::path& p) { spit(p, midiFile(0, 1, 480, notes(0, 0))); }, "no note"});
        c.push_back({"SMPTE time", [](const fs::path& p) { spit(p, smpteTune()); }, "", true});
    } else {
        c.push_back({"an absurd header",
                     [good](const fs::path& p) {
                         std::string b = good;
                         b[4] = b[5] = b[6] = b[7] = char(0xFF);  // 4 GiB
                         spit(p, b);
                     },
                     "truncated"});
        c.push_back(
            {"compressed, declaring 4 GiB", [](const fs::path& p) { spit(p, cwsBomb(0xFFFFFFFFu)); }, "more than 64 MiB"});
        c.push_back({"compressed, zeros up to the cap", [](const fs::path& p) { spit(p, cwsBomb(64u << 20)); }, "FFmpeg"});
        c.push_back({"FWS and random bytes",
                     [](const fs::path& p) {
                         std::string b = "FWS\x0A";
                         uint32_t n = (1u << 20) + 8;
                         for (int i = 0; i < 4; ++i) b += char((n >> (8 * i)) & 0xFF);
                         spit(p, b + randomBytes(1u << 20, 11));
                     },
                     "nothing"});
    }
    return c;
}

// ------------------------------------------------------ running the game

// The game as the driver runs it: headless, the sound mixed with game time.
class Game : public HeadlessHost {
public:
    Game() : HeadlessHost(gameScenes()) {}
    void setMedia(MediaSystem* m) { media_ = m; }
    void wait(int64_t ms) override {
        HeadlessHost::wait(ms);
        if (media_) media_->advanceTo(clock().now());
    }

private:
    MediaSystem* media_ = nullptr;
};

// The script each file is tried with: the intro for exactly 19998 ms, then
// the menu; the tunes 2 and 3 are chosen in the options; the end movie
// runs its 7000 ms. SOUNDS: the tune is expected to be heard.
std::string scriptFor(const std::string& file, bool sounds) {
    std::string s = "wait 19997\nexpect Form1 shown\nwait 1\nexpect Form1 unloaded\nexpect Form2 shown\n";
    if (file == "02.mid" || file == "03.mid")
        s += std::string("click Form2.Image5\nclick Options.Option") + file[1] + "\nclick Options.Label4\n";
    if (file.ends_with(".mid")) {
        s += "wait 1500\nexpect music " + (sounds ? file : std::string("none")) + "\n";
        if (sounds) s += "expect sound loud 1000\nwait 1000\nexpect sound silent 400\nexpect music none\n";
    }
    s += "wait 3000\nexpect Form2 shown\n";
    return s;
}

// The game stays small whatever the file: 40 to 120 MB resident at its
// peak. AddressSanitizer adds its shadow and keeps freed memory aside.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMaxResidentKb = 2 * 200 * 1024;
#else
constexpr long kMaxResidentKb = 200 * 1024;
#endif

// The child is this program again, told what to run by its environment.
constexpr const char* kChildVar = "AZ_BAD_FILES_GAME";

// Runs in the child: reports what happened, one item a line. The pictures
// are drawn at SCALE.
[[noreturn]] void runGame(const fs::path& folder, const std::string& file, bool record, double scale) {
    std::string report;
    try {
        Catalogue pictures((folder / "assets").string(), scale);
        pictures.setLogSink([&](const std::string& m) { report += "line " + m + "\n"; });
        // Made after the game, whose clock it follows, and gone after the
        // game's runtime with the components it made.
        std::unique_ptr<MediaSystem> made;
        Game game;
        MediaOptions o;
        o.audio = MediaOptions::Audio::Offline;
        if (record) o.wavOut = (folder / "out.wav").string();
        if (fs::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")) o.soundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
        made = std::make_unique<MediaSystem>(game.clock(), o);
        MediaSystem& media = *made;
        media.setLogSink([&](MediaSystem::LogLevel l, const std::string& m) {
            if (l == MediaSystem::LogLevel::Problem) report += "line " + m + "\n";
        });
        game.setMedia(&media);
        media.attach(game.runtime());
        Runtime& rt = game.runtime();
        rt.setProgramFolder(folder.string());
        rt.setPictures(&pictures);
        rt.setScale(scale);
        rt.start();
        ScriptRunner runner(game);
        addMediaExpectations(runner, media);
        // Headless, the pictures are drawn when a scene is painted: the
        // menu's, whose background is the intro's too.
        std::istringstream script(scriptFor(file, record) + "screenshot Form2 " + (folder / "Form2.png").string() + "\n");
        ScriptResult r = runner.run(script);
        if (r.exitCode) report += "script " + r.message + "\n";
        if (file == "outro.swf") {
            rt.dispatch([&] { rt.scene("theend").show(); });
            std::istringstream end("wait 6999\nexpect theend shown\nwait 1\nexpect theend unloaded\nexpect Form3 shown\n");
            if (ScriptResult e = runner.run(end); e.exitCode) report += "script " + e.message + "\n";
        }
        if (!rt.error().empty()) report += "script run-time error " + rt.error() + "\n";
    } catch (const std::exception& e) {
        report += std::string("script exception ") + e.what() + "\n";
    }
    report += "done\n";
    reportAndExit(report);
}

struct Outcome {
    bool finished = false;
    long maxRssKb = 0;
    std::vector<std::string> lines, failures;
};

// Runs the game in a child; kills it when it has not ended within the guard
// time (only a guard against a hang: a run takes a second or two).
Outcome tryFile(const fs::path& folder, const std::string& file, const Case& c, double scale = 1) {
    const ChildRun run =
        runChild(kChildVar, folder.string() + "\n" + file + "\n" + (c.record ? "1" : "0") + "\n" + std::to_string(scale), 120);
    Outcome o;
    if (run.killed) o.failures.push_back("hangs: killed after 120 s");
    o.maxRssKb = run.use.ru_maxrss;
    std::istringstream in(run.report);
    for (std::string line; std::getline(in, line);) {
        if (line == "done")
            o.finished = run.exitedWell();
        else if (line.starts_with("line "))
            o.lines.push_back(line.substr(5));
        else if (line.starts_with("script "))
            o.failures.push_back(line.substr(7));
    }
    return o;
}

// The game ran to its end, stayed small, and said in one line what was
// wrong with FILE (or nothing, when it could use it).
void expectKeptOn(const Outcome& o, const std::string& file, const Case& c) {
    EXPECT_TRUE(o.finished) << "the game did not run to its end";
    for (const std::string& f : o.failures) ADD_FAILURE() << f;
    EXPECT_LT(o.maxRssKb, kMaxResidentKb) << "peak resident memory in KB";
    if (c.says.empty()) {
        EXPECT_TRUE(o.lines.empty()) << o.lines.front();
    } else {
        EXPECT_EQ(o.lines.size(), 1u) << (o.lines.empty() ? "no line" : o.lines.back());
        if (!o.lines.empty()) {
            EXPECT_NE(o.lines[0].find(file), std::string::npos) << o.lines[0];
            EXPECT_NE(o.lines[0].find(c.says), std::string::npos) << o.lines[0];
        }
    }
}

TEST(BadFiles, EveryFileEveryWayTheGameKeepsItsScheduleStaysSmallSaysOneLine) {
    for (const char* f : kFiles)
        if (!fs::exists(kProgram / f)) GTEST_SKIP() << "the build has not made " << f;
    int n = 0;
    for (const std::string file : kFiles) {
        for (const Case& c : cases(file)) {
            SCOPED_TRACE(file + " " + c.what);
            const fs::path folder = scratch() / std::to_string(n++);
            fs::create_directories(folder);
            fs::create_directory_symlink(kProgram / "assets", folder / "assets");
            for (const char* g : kFiles)
                if (g != file) fs::copy_file(kProgram / g, folder / g);
            c.make(folder / file);
            expectKeptOn(tryFile(folder, file, c), file, c);
            fs::remove_all(folder);
        }
    }
}

// A picture, or at a scale between the rendered sets the drawing it is
// drawn from, put wrong in the same ways: the game runs on without it.
TEST(BadFiles, EveryPictureAndDrawingEveryWayTheGameKeepsItsScheduleSaysOneLine) {
    for (const char* f : kFiles)
        if (!fs::exists(kProgram / f)) GTEST_SKIP() << "the build has not made " << f;
    const std::string png = slurp(kProgram / "assets/01.png"), midi = slurp(kProgram / "01.mid");
    const std::string svgFile = fs::path(drawingFile((kProgram / "art").string(), 1)).filename().string();
    const std::string svg = slurp(kProgram / "art" / svgFile);
    std::vector<Case> pictureCases = anyFileCases(png, midi, "truncated", "not a PNG");
    // The header's size changed: with its check mended, it is sound but huge.
    auto withSize = [png](uint32_t w, uint32_t h, bool mend) {
        std::string b = png;
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = char(w >> (24 - 8 * i));
            b[20 + i] = char(h >> (24 - 8 * i));
        }
        if (mend) {
            const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(b.data() + 12), 17);
            for (int i = 0; i < 4; ++i) b[29 + i] = char(crc >> (24 - 8 * i));
        }
        return b;
    };
    pictureCases.push_back({"a header of 65535 x 65535 pixels",
                            [b = withSize(65535, 65535, true)](const fs::path& p) { spit(p, b); },
                            "too big (65535 x 65535 pixels"});
    pictureCases.push_back(
        {"a header changed, not its check", [b = withSize(1000, 1000, false)](const fs::path& p) { spit(p, b); }, "damaged"});
    std::vector<Case> drawingCases = anyFileCases(svg, png, "cannot be drawn", "cannot be drawn");
    drawingCases.push_back({"a drawing a billion pixels wide",
                            [](const fs::path& p) {
                                spit(p,
                                     "<svg xmlns='http://www.w3.org/2000/svg' width='1000000000' height='1000000000' "
                                     "viewBox='0 0 10 10'><rect width='10' height='10' fill='#420'/></svg>");
                            },
                            ""});
    const struct {
        std::string file;   // in the program folder
        std::string named;  // as the line names it: a drawing is found by its number
        double scale;
        const std::vector<Case>& cases;
    } files[] = {{"assets/01.png", "assets/01.png", 1, pictureCases}, {"art/" + svgFile, "art/01-", 1.5, drawingCases}};
    int n = 0;
    for (const auto& f : files) {
        for (const Case& c : f.cases) {
            SCOPED_TRACE(f.file + " " + c.what);
            const fs::path folder = scratch() / ("picture-" + std::to_string(n++));
            fs::create_directories(folder);
            for (const char* g : kFiles) fs::copy_file(kProgram / g, folder / g);
            // The pictures and the drawings, each its own link but the one put wrong.
            for (const char* set : {"assets", "art"}) {
                fs::create_directory(folder / set);
                for (const auto& e : fs::directory_iterator(kProgram / set))
                    fs::create_symlink(e.path(), folder / set / e.path().filename());
            }
            fs::remove(folder / f.file);
            c.make(folder / f.file);
            expectKeptOn(tryFile(folder, f.file, c, f.scale), f.named, c);
            fs::remove_all(folder);
        }
    }
}

}  // namespace
}  // namespace az

int main(int argc, char** argv) {
    if (const char* game = std::getenv(az::kChildVar)) {
        std::istringstream in(game);
        std::string folder, file, record, scale;
        std::getline(in, folder);
        std::getline(in, file);
        std::getline(in, record);
        std::getline(in, scale);
        az::runGame(folder, file, record == "1", std::stod(scale));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

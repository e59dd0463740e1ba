// The executable's command line and where it finds its data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/program.h"

namespace az {
namespace {

namespace fs = std::filesystem;

// Each case pairs an argument list with the action the game's parser must choose; Usage must come
// with an error message and every other action with none. The table shows "--version --help"
// ending in Help, while "--help --bogus" ends in Usage, as do a bare file name and a lone "--".
TEST(CommandLine, OptionsAndMistakes) {
    using A = CommandLine::Action;
    struct Case {
        std::vector<std::string> args;
        A action;
    };
    const Case cases[] = {
        {{}, A::Play},
        {{"--help"}, A::Help},
        {{"-h"}, A::Help},
        {{"--version"}, A::Version},
        {{"--version", "--help"}, A::Help},
        {{"--bogus"}, A::Usage},
        {{"-x"}, A::Usage},
        {{"intro.swf"}, A::Usage},
        {{"--help", "--bogus"}, A::Usage},
        {{"--"}, A::Usage},
    };
    for (const Case& c : cases) {
        const CommandLine cl = parseCommandLine(c.args);
        std::string all;
        // The arguments joined with spaces, printed beside any failed expectation to name the
        // case.
        for (const auto& a : c.args) all += a + " ";
        EXPECT_EQ(cl.action, c.action) << all;
        EXPECT_EQ(cl.error.empty(), c.action != A::Usage) << all;
    }
    EXPECT_EQ(parseCommandLine({"--bogus"}).error, "unknown option --bogus");
}

TEST(CommandLine, UsageNamesEveryOption) {
    const struct {
        Program program;
        const char* starts;
        std::vector<const char*> options;
    } cases[] = {
        {Program::Game, "usage: agent-zaza ", {"--scale S", "--help", "--version"}},
        {Program::Script,
         "usage: agent-zaza-script ",
         {"--windows", "--audio-out FILE.wav", "--no-media", "--scale S", "SCRIPT"}},
    };
    for (const auto& c : cases) {
        const std::string u = usageText(c.program);
        // rfind with a start of 0 matches only at position 0, so this checks that the text begins
        // with the program's "usage: NAME " prefix.
        EXPECT_EQ(u.rfind(c.starts, 0), 0u) << u;
        // Each option's spelling, with its argument placeholder, must appear somewhere in the
        // usage text.
        for (const char* o : c.options) EXPECT_NE(u.find(o), std::string::npos) << o << " in " << u;
    }
    EXPECT_FALSE(std::string(programVersion()).empty());
}

// The driver's command line goes through the same parser as the game's,
// with its own options.
TEST(CommandLine, TheDriversOptionsAndMistakes) {
    // A case lists only the fields it changes; the rest keep these defaults, so {{"a.azs"}, false}
    // expects no windows, media on, no audio file and scale 1.0.
    struct Case {
        std::vector<std::string> args;
        bool usage;
        bool windows = false, noMedia = false;
        std::string audioOut = "";
        double scale = 1.0;
    };
    // "-o.wav" after --audio-out is taken as its value. Two scripts, --no-media with --audio-out,
    // a missing value, scale 7, "--scale=2", --help, --version and "-" all end in Usage.
    const Case cases[] = {
        {{"a.azs"}, false},
        {{"--windows", "a.azs"}, false, true},
        {{"--no-media", "a.azs"}, false, false, true},
        {{"--audio-out", "o.wav", "a.azs"}, false, false, false, "o.wav"},
        {{"a.azs", "--audio-out", "-o.wav"}, false, false, false, "-o.wav"},
        {{"--scale", "2", "a.azs"}, false, false, false, "", 2.0},
        {{}, true},
        {{"a.azs", "b.azs"}, true},
        {{"--no-media", "--audio-out", "o.wav", "a.azs"}, true},
        {{"--audio-out"}, true},
        {{"a.azs", "--scale"}, true},
        {{"--scale", "7", "a.azs"}, true},
        {{"--scale=2", "a.azs"}, true},  // the game's spelling only
        {{"--help"}, true},
        {{"--version", "a.azs"}, true},
        {{"-", "a.azs"}, true},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const auto& a : c.args) all += a + " ";
        const CommandLine cl = parseCommandLine(c.args, Program::Script);
        EXPECT_EQ(cl.action, c.usage ? CommandLine::Action::Usage : CommandLine::Action::Play) << all;
        // For a Usage case only the action is checked; the other fields are left unchecked.
        if (c.usage) continue;
        EXPECT_EQ(cl.script, "a.azs") << all;
        EXPECT_EQ(cl.windows, c.windows) << all;
        EXPECT_EQ(cl.noMedia, c.noMedia) << all;
        EXPECT_EQ(cl.audioOut, c.audioOut) << all;
        // An unset scale compares as 1.0 through value_or, so a case without --scale expects the
        // default.
        EXPECT_EQ(cl.scale.value_or(1.0), c.scale) << all;
    }
    // An empty argument is the script's name, for the driver to say it cannot open it.
    EXPECT_EQ(parseCommandLine({""}, Program::Script).script, "");
}

// Each test gets its own temporary folder named after the test, so tests do not share files.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("az-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removed before it is created, so a folder left by an earlier interrupted run brings no
        // stale files.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

// Where the install rules put the game and its data under a prefix.
const fs::path kGames(AZ_INSTALL_GAMESDIR);
// These install folders come from the build. The tests below skip when either is absolute, because
// root_ / an absolute path yields that absolute path and would leave the scratch folder.
const fs::path kData(AZ_INSTALL_DATADIR);

TEST_F(DataFolder, BesideTheExecutableInTheBuildTree) {
    fs::create_directories(root_ / "bin/assets");
    // A folder holding assets beside the executable is taken as the data folder itself.
    EXPECT_EQ(dataFolderFor(root_ / "bin"), root_ / "bin");
}

TEST_F(DataFolder, ShareFolderWhenInstalled) {
    if (kGames.is_absolute() || kData.is_absolute()) GTEST_SKIP() << "installed at fixed folders";
    // Debian's /usr, a copy installed with --prefix anywhere, a prefix with a space.
    for (const char* prefix : {"usr", "tmp/x", "opt/agent zaza"}) {
        SCOPED_TRACE(prefix);
        fs::create_directories(root_ / prefix / kGames);
        fs::create_directories(root_ / prefix / kData / "assets");
        // The expected share folder is normalised, so dataFolderFor must return it in that form.
        EXPECT_EQ(dataFolderFor(root_ / prefix / kGames), (root_ / prefix / kData).lexically_normal());
    }
}

TEST_F(DataFolder, BuildTreeWinsOverAnInstalledCopy) {
    if (kGames.is_absolute() || kData.is_absolute()) GTEST_SKIP() << "installed at fixed folders";
    fs::create_directories(root_ / kGames / "assets");
    fs::create_directories(root_ / kData / "assets");
    // Both folders hold assets, and the folder beside the executable is chosen.
    EXPECT_EQ(dataFolderFor(root_ / kGames), root_ / kGames);
}

TEST_F(DataFolder, NeitherStaysBesideTheExecutable) {
    if (kGames.is_absolute() || kData.is_absolute()) GTEST_SKIP() << "installed at fixed folders";
    fs::create_directories(root_ / kGames);
    // A file named like the folder is not the folder.
    fs::create_directories(root_ / kData);
    // assets is made a regular file here, so the share folder does not count and the result falls
    // back to the executable's folder.
    std::ofstream(root_ / kData / "assets") << "x";
    EXPECT_EQ(dataFolderFor(root_ / kGames), root_ / kGames);
}

TEST_F(DataFolder, CandidatesInTheOrderTheyAreTried) {
    if (kGames.is_absolute() || kData.is_absolute()) GTEST_SKIP() << "installed at fixed folders";
    const fs::path games = root_ / "usr" / kGames;
    // The executable's folder comes first, then the normalised share folder under the same prefix.
    const std::vector<fs::path> expected{games, (root_ / "usr" / kData).lexically_normal()};
    EXPECT_EQ(dataFolderCandidates(games), expected);
}

// Neither holds the pictures: none is found, and the line names every
// folder looked in, first looked at first.
TEST_F(DataFolder, NoneFoundTheLineNamesEveryFolderLookedIn) {
    fs::create_directories(root_ / "bin");
    // share/agent-zaza exists but has no assets, so no candidate qualifies and the search finds
    // nothing.
    fs::create_directories(root_ / "share/agent-zaza");
    EXPECT_FALSE(findDataFolder(root_ / "bin"));
    const auto candidates = dataFolderCandidates(root_ / "bin");
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates.front(), root_ / "bin");
    const std::string line = noDataFolderLine(candidates);
    // at carries forward, so each candidate's assets path must appear after the previous one's;
    // this checks the order, not just presence.
    size_t at = 0;
    for (const fs::path& c : candidates) {
        at = line.find((c / "assets").string(), at);
        EXPECT_NE(at, std::string::npos) << c << " in " << line;
    }
    // The folders are joined with commas and "and" before the last, each followed by /assets.
    EXPECT_EQ(noDataFolderLine({"/a", "/b", "/c"}),
              "the game's pictures are missing: looked for them in /a/assets, /b/assets and /c/assets");
    // Once bin/assets exists, the same search succeeds with the executable's folder.
    fs::create_directories(root_ / "bin/assets");
    EXPECT_EQ(findDataFolder(root_ / "bin"), root_ / "bin");
}

}  // namespace
}  // namespace az

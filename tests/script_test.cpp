// The scenario driver on a small test game.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/host.h"
#include "runtime/headless_window_system.h"
#include "runtime/kinds.h"
#include "script/script.h"

namespace az {
namespace {

// Builds the two-scene game the in-process tests play. Start holds one control of each kind the
// scripts exercise, plus handlers that leave visible traces. Next holds only a drop target and
// starts unloaded. Each Host gets its own copy, so tests share no state.
std::vector<SceneDef> testGame() {
    SceneDef a;
    // The window is 3000 x 3000 units; the screenshot test expects a 200 x 200 pixel client area
    // from it.
    a.desc.window = WindowDesc{"Start", "Start", 3000, 3000, Border::FixedSingle, 0, 0x00663300, 0, true};
    a.desc.controls = {
        label("Hello").at(0, 0, 1500, 300).text("Ahoj"),
        image("Gun").element(1).at(0, 600, 300, 300).withTag("Gun").draggable(),
        image("Spot").element(0).at(1500, 600, 300, 300),
        listBox("List").at(0, 1200, 1500, 600),
        checkBox("Check").at(0, 2000, 900, 255).val(1),
        timer("Tick", 3000).disabled(),
        // A long list with room for a thumb: 7 rows of 20 in view.
        listBox("Long").at(1900, 0, 1050, 1500),
        optionButton("One").at(1500, 2400, 600, 195).val(-1),
        optionButton("Two").at(1500, 2700, 600, 195),
    };
    // The entries of the long list each of its clicks selected, in order.
    a.desc.controls.push_back(listBox("Clicks").at(0, 2400, 900, 300).hidden());
    Steps load;
    // List gets exactly five entries (0..4), so "select Start.List 9" fails with "it has 5".
    for (auto s : {"jedna", "dvě", "tři", "čtyři", "pět"}) load.push_back(addItem("List", s));
    std::vector<Steps> picked, clicked;
    // picked[i] is the handler run when entry i is chosen, so selecting entry 4 writes "vybráno 4"
    // into Hello.
    for (int i = 0; i < 5; ++i) picked.push_back({say("Hello", "vybráno " + std::to_string(i))});
    // Long gets 20 rows, and clicked[i] appends "i" to the hidden Clicks list. Clicks therefore
    // records, in order, every Click that Long raised, which is what clicksAre checks.
    for (int i = 0; i < 20; ++i) {
        load.push_back(addItem("Long", "řádek " + std::to_string(i)));
        clicked.push_back({addItem("Clicks", std::to_string(i))});
    }
    a.onLoad(load);
    // Tick starts disabled with an interval of 3000. Clicking Hello starts it, and the
    // walkthrough's 2999 + 1 ms of waiting makes it fire exactly once.
    a.onClick("Hello", {say("Hello", "Nazdar"), start("Tick")});
    // Tick stops itself before showing Next, so it fires only once even if more time passes.
    a.onTimer("Tick", {stop("Tick"), showScene("Next")});
    a.onClick("List", {choose("List", picked)});
    a.onClick("Long", {choose("Long", clicked)});
    // The branch tests the tag of the dropped control; only Gun carries the tag "Gun".
    a.onDrop("Spot", {when(tagIs("Gun"), {say("Hello", "dostal Gun")}, {say("Hello", "dostal něco jiného")})});
    SceneDef b;
    b.desc.window = WindowDesc{"Next", "Next", 3000, 3000, Border::FixedSingle, 0, 0, 0, true};
    b.desc.controls = {image("Target").at(0, 0, 600, 600)};
    // A drop on Target hides the dragged control and unloads Next. The walkthrough checks both
    // after dragging Gun(1) there.
    b.onDrop("Target", {hideSource(), unloadScene()});
    return {a, b};
}

// Starts a fresh Host for each script, with Start shown and Next unloaded, so no case sees what an
// earlier one did.
ScriptResult run(const std::string& script) {
    Host host(testGame());
    host.runtime().start("Start");
    return ScriptRunner(host).run(script);
}

TEST(Script, PlaysThroughAScene) {
    // Clicking Hello arms Tick. Next is still unloaded at 2999 ms and shown at 3000 ms. Dropping
    // Gun on Target then unloads Next again, so closing Start is expected to end the game.
    auto r = run(R"(# a comment, then a blank line

expect Start shown
expect Start.Hello.Caption "Ahoj"
click Start.Hello
expect Start.Hello.Caption "Nazdar"
expect Next unloaded
wait 2999
expect Next unloaded
wait 1
expect Next shown
select Start.List 4
expect Start.List.ListIndex 4
expect Start.Hello.Caption "vybráno 4"
click Start.Check
expect Start.Check.Value 0
drag Start.Gun(1) Start.Spot(0)
expect Start.Hello.Caption "dostal Gun"
drag Start.Gun(1) Next.Target
expect Start.Gun(1).Visible false
expect Next unloaded
click Start 5 5
close Start
expect ended
)");
    // exitCode is 0 only if every line passed; message carries the failing line's text otherwise.
    EXPECT_EQ(r.exitCode, 0) << r.message;
}

// By these cases, exit 2 marks a malformed line or an unknown name, and exit 1 marks a failed
// expectation or an action the game's state forbids.
TEST(Script, ErrorsNameTheLine) {
    struct Case {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"expect Start.Hello.Caption \"Ahoj\"\nexpect Start.Hello.Caption \"Jo\"\n", 1,
         "line 2: expected Start.Hello.Caption \"Jo\", actual \"Ahoj\""},
        {"\nfrobnicate Start\n", 2, "line 2: unknown command frobnicate"},
        {"click Nowhere.Hello\n", 2, "line 1: unknown scene Nowhere"},
        {"click Start.Nope\n", 2, "line 1: unknown control Start.Nope"},
        {"click Start.Gun\n", 2, "line 1: control Start.Gun needs an element index"},
        {"click Next.Target\n", 1, "line 1: scene Next is unloaded, not shown"},
        {"wait soon\n", 2, "line 1: usage: wait MS"},
        {"expect Start.Hello.Caption \"open\n", 2, "line 1: unterminated quoted text"},
        {"expect Start.Hello.Colour 1\n", 2, "line 1: Start.Hello has no property Colour"},
        {"expect Start.Hello.Visible maybe\n", 2, "line 1: not a value: maybe"},
        {"expect Start asleep\n", 2, "line 1: a scene is unloaded, hidden or shown, not asleep"},
        {"expect ended\n", 1, "line 1: expected the game to have ended"},
        {"select Start.List 9\n", 1, "line 1: Start.List has no entry 9 (it has 5)"},
        {"select Start.Hello 0\n", 2, "line 1: Start.Hello is not a list box"},
        {"close Start\nclick Start.Hello\n", 1, "line 2: the game has ended"},
        {"expect Next.Target.Visible true\n", 1, "but Next is unloaded"},
        // An index names one element or none: never another one.
        {"click Start.Gun(7)\n", 2, "line 1: control Start.Gun has no element 7 (it has 1)"},
        {"click Start.Gun(4294967297)\n", 2, "line 1: bad control index in Start.Gun(4294967297)"},
        {"click Start.Gun(&H100000001)\n", 2, "line 1: bad control index"},
        {"drag Start.Gun(1) Start.Spot(32768)\n", 2, "line 1: bad control index in Start.Spot(32768)"},
        {"click Start.Gun(-1)\n", 2, "line 1: bad control index"},
        {"click Start.Hello(0)\n", 2, "line 1: control Start.Hello(0) needs no index"},
        {"expect Start.Gun(4294967297).Visible true\n", 2, "line 1: bad control index"},
        {"expect Start.List.List(4294967297) \"dvě\"\n", 2, "line 1: Start.List has no property List(4294967297)"},
        {"expect Start.List.List(1x) \"dvě\"\n", 2, "line 1: Start.List has no property List(1x)"},
    };
    // Messages are matched by substring, so each expected text must appear somewhere in the
    // runner's message, including its "line N:" prefix.
    for (const auto& c : cases) {
        auto r = run(c.script);
        EXPECT_EQ(r.exitCode, c.code) << c.script;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.script << " gave: " << r.message;
    }
}

// Visible is written as -1 by handlers, yet "true" and "-1" must both match. List(1) is the second
// entry loaded, "dvě".
TEST(Script, ValuesCompareAsHandlersWriteThem) {
    // Booleans are -1 and 0 when written by handlers; both spellings match.
    auto r =
        run("expect Start.Gun(1).Visible true\nexpect Start.Gun(1).Visible -1\n"
            "expect Start.Check.Value 1\nexpect Start.Tick.Interval 3000\n"
            "expect Start.List.List(1) \"dvě\"\n");
    EXPECT_EQ(r.exitCode, 0) << r.message;
}

// Checks the PNG signature and the IHDR chunk. Bytes 16..19 hold the width and 20..23 the height,
// both big-endian.
TEST(Script, ScreenshotWritesAPngOfTheClientArea) {
    std::string file = ::testing::TempDir() + "shot.png";
    // Removes any file left by an earlier run, so the checks below only see what this screenshot
    // wrote.
    std::remove(file.c_str());
    auto r = run("screenshot Start " + file + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good());
    unsigned char head[24];
    in.read(reinterpret_cast<char*>(head), 24);
    EXPECT_EQ(head[1], 'P');
    // head is unsigned char, so the shifts assemble the value without sign extension; 200 fits
    // easily.
    auto be32 = [&](int o) { return head[o] << 24 | head[o + 1] << 16 | head[o + 2] << 8 | head[o + 3]; };
    EXPECT_EQ(be32(16), 200);
    EXPECT_EQ(be32(20), 200);
}

// "include FILE" runs another script's lines in its place, FILE beside the
// including script; a failure inside names both lines.
TEST(Script, IncludeRunsAnotherScriptInPlace) {
    // Every file the includes use lives under this folder. setIncludeFolder makes top-level
    // include paths relative to it.
    const std::string dir = ::testing::TempDir() + "az-include";
    std::filesystem::create_directories(dir + "/parts");
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; };
    // outer.azs names inner.azs without a folder; it is found in parts/, beside outer.azs, not in
    // the include folder.
    write("parts/outer.azs", "# the start\ninclude inner.azs\nexpect Start.Tick.Enabled true\n");
    write("parts/inner.azs", "click Start.Hello\n");
    write("parts/wrong.azs", "wait 10\nexpect Start.Hello.Caption \"jiný\"\n");
    write("parts/empty.azs", "");
    // A FIFO and a symlink to /dev/zero stand where scripts should be, to check that include
    // refuses them instead of blocking or reading without end.
    ASSERT_EQ(::mkfifo((dir + "/parts/pipe.azs").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir + "/parts/zeros.azs");
    Host h(testGame());
    h.runtime().start("Start");
    ScriptRunner runner(h);
    runner.setIncludeFolder(dir);
    // One runner is reused for this run and every case below, so the game state carries over:
    // Hello has already been clicked and Tick is running.
    auto ok = runner.run(std::string("include parts/outer.azs\nexpect Start.Hello.Caption \"Nazdar\"\n"));
    EXPECT_EQ(ok.exitCode, 0) << ok.message;
    // Three commands ran: the click, the Enabled check and the Caption check. Include lines and
    // comments are not counted.
    EXPECT_EQ(ok.commands, 3);
    const struct {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"wait 1\ninclude parts/wrong.azs\n", 1, "line 2: in parts/wrong.azs line 2: "},
        {"include parts/missing.azs\n", 2, "line 1: cannot open parts/missing.azs"},
        {"include\n", 2, "line 1: usage: include FILE"},
        // What stands in place of a script is never waited on or read forever.
        {"include parts/pipe.azs\n", 2, "line 1: cannot open parts/pipe.azs: is a named pipe"},
        {"include parts/zeros.azs\n", 2, "line 1: cannot open parts/zeros.azs: is a device"},
        {"include parts\n", 2, "line 1: cannot open parts: is a folder"},
        {"include parts/empty.azs\nwait 1\n", 0, ""},
    };
    // An empty expected message always matches, since find("") returns 0, so the empty include
    // case is judged by its exit code alone.
    for (const auto& c : cases) {
        auto r = runner.run(std::string(c.script));
        EXPECT_EQ(r.exitCode, c.code) << c.script;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.script << " gave: " << r.message;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace az

namespace az {
namespace {

// Script lines that expect the long list's clicks to have selected these
// entries, in this order.
std::string clicksAre(const std::vector<int>& entries) {
    // The count line comes first. A wrong number of clicks therefore fails before any entry is
    // compared.
    std::string lines = "expect Start.Clicks.ListCount " + std::to_string(entries.size()) + "\n";
    for (size_t i = 0; i < entries.size(); ++i)
        lines += "expect Start.Clicks.List(" + std::to_string(i) + ") \"" + std::to_string(entries[i]) + "\"\n";
    return lines;
}

// Holds one Host across several play calls, so each script continues from the state the previous
// one left. control() assumes the named control exists in Start.
struct Game {
    Host host{testGame()};
    Game() { host.runtime().start("Start"); }
    const Control& control(const std::string& name) { return *host.runtime().find("Start")->find(name); }
    void play(const std::string& script) {
        ScriptResult r = ScriptRunner(host).run(script);
        EXPECT_EQ(r.exitCode, 0) << r.message;
    }
};

// Long has 20 rows with 7 in view, so TopIndex runs from 0 to 13. Two notches of three rows take
// it from 2 to 8, and 100 notches stop at 13. One notch back gives 10. Nothing here may select a
// row or raise Click.
TEST(ListBox, TheScrollBarScrollsAndNeverSelects) {
    // Long: 70 x 100 at 126,0; its bar at x 178..193: arrows 2..17 and
    // 82..97, the track between them, a thumb of 22 pixels.
    Game g;
    g.play(R"(
click Start 185 10            # the up arrow at the top: nothing to scroll
expect Start.Long.TopIndex 0
click Start 185 90            # the down arrow: one row
click Start 185 90
expect Start.Long.TopIndex 2
click Start 185 78            # the track below the thumb: a page of 7 rows
expect Start.Long.TopIndex 9
click Start 185 20            # above it: a page back
expect Start.Long.TopIndex 2
wheel Start.Long 2            # two notches of three rows
expect Start.Long.TopIndex 8
wheel Start.Long 100          # as far as it goes
expect Start.Long.TopIndex 13
click Start 185 90
expect Start.Long.TopIndex 13
wheel Start.Long -1
expect Start.Long.TopIndex 10
expect Start.Long.ListIndex -1
expect Start.Hello.Caption "Ahoj"
expect Start.Clicks.ListCount 0
)");
}

// The track is 18..81, 64 pixels; less the 22-pixel thumb, that leaves a 42-pixel free span.
// Moving 21 pixels is half of it, half of 13 positions is 6.5, and the list lands on 7.
TEST(ListBox, TheThumbFollowsThePointerWhileHeld) {
    Game g;
    Runtime& rt = g.host.runtime();
    const auto& list = dynamic_cast<const kinds::ListBox&>(g.control("Long"));
    // The thumb at the top of the track (18..39); held at its middle.
    rt.mouseDown("Start", 185, 28);
    // The pointer leaves the bar below its end, yet the held thumb keeps following it and stops at
    // the last position, 13.
    for (int y = 28; y <= 120; y += 4) rt.mouseMove("Start", 185, y);  // beyond the bar: the end
    EXPECT_EQ(list.topIndex(), 13);
    rt.mouseMove("Start", 185, 28 + 21);  // half way down the track's free span
    EXPECT_EQ(list.topIndex(), 7);
    rt.mouseUp("Start", 185, 49);
    // After mouseUp the thumb is no longer held, so moving back to y 28 leaves TopIndex at 7.
    rt.mouseMove("Start", 185, 28);  // let go: it stays
    EXPECT_EQ(list.topIndex(), 7);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(g.control("Hello").p.caption, "Ahoj");
    EXPECT_EQ(g.control("Clicks").property("ListCount"), Value(int64_t(0)));
}

// Row 7 starts at y 2 + 7 x 13 = 93, so a click at y 95 hits it. Bringing it fully into view needs
// rows 1..7, so TopIndex becomes 1. Selecting 19 likewise gives 19 - 7 + 1 = 13.
TEST(ListBox, APartlyVisibleRowClickedComesIntoView) {
    // Rows of 13 pixels from y 2: the eighth (index 7) shows its top 5.
    Game g;
    g.play(R"(
click Start 150 95
expect Start.Long.ListIndex 7
expect Start.Long.TopIndex 1
)" + clicksAre({7}) +
           R"(
select Start.Long 0           # scrolled back by its arrow, then clicked
expect Start.Long.TopIndex 0
expect Start.Long.ListIndex 0
select Start.Long 19
expect Start.Long.TopIndex 13
)" + clicksAre({7, 0, 19}) +
           R"(
select Start.Long 0
expect Start.Long.TopIndex 0
)");
}

// A page is 6 rows. From 19, pageup gives 13. From 0, pagedown gives 6, then 12, and TopIndex
// becomes 12 - 7 + 1 = 6. The second "up" at the top raises no Click, which is why only one 0
// follows the 1. "right" moves down one row, to 13.
TEST(Keyboard, ListKeysMoveTheSelectionAndRaiseClickEachTime) {
    Game g;
    g.play(R"(
click Start 185 10            # the bar gives the list the focus, selects nothing
expect Start.Long.ListIndex -1
key Start down                # from the first row, as the caret stands there
expect Start.Long.ListIndex 1
key Start up
key Start up                  # already at the top: no move, no Click
expect Start.Long.ListIndex 0
key Start end
expect Start.Long.ListIndex 19
expect Start.Long.TopIndex 13
key Start pageup              # a page is the rows in view less one
expect Start.Long.ListIndex 13
key Start home
expect Start.Long.TopIndex 0
key Start pagedown
expect Start.Long.ListIndex 6
key Start pagedown
expect Start.Long.ListIndex 12
expect Start.Long.TopIndex 6
key Start right
)" + clicksAre({1, 0, 19, 13, 0, 6, 12, 13}));
}

// Hello, Gun, Spot and Tick never take the focus, and hidden Clicks is skipped. One stands for
// both option buttons because its value of -1 makes it the chosen one.
TEST(Keyboard, TabMovesTheFocusAmongStandardControlsInDescriptionOrder) {
    // List, Check, Long, then the option buttons as one stop: the chosen one.
    Game g;
    const Scene& s = *g.host.runtime().find("Start");
    auto focus = [&] { return s.focused() ? s.focused()->name() : std::string("none"); };
    EXPECT_EQ(focus(), "none");
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        g.play("key Start tab\n");
        seen.push_back(focus());
    }
    // A fifth tab wraps round to List, and shift+tab from List goes back to the option group.
    EXPECT_EQ(seen, (std::vector<std::string>{"List", "Check", "Long", "One", "List"}));
    g.play("key Start shift+tab\n");
    EXPECT_EQ(focus(), "One");
    // Down moves the choice from One to Two, and then round to One again. Left steps back to Two.
    // Two shift+tabs pass Long and reach Check, where space toggles it like a click. Clicking the
    // label leaves the focus on Check.
    g.play(R"(
key Start down                # the arrows choose among the option buttons
expect Start.Two.Value true
expect Start.One.Value false
key Start down                # round to the first
expect Start.One.Value true
key Start left
expect Start.Two.Value true
key Start shift+tab           # back past Long to the check box
key Start shift+tab
key Start space               # the check box toggles, as clicked
expect Start.Check.Value 0
key Start space
expect Start.Check.Value 1
click Start.Hello             # a label takes no focus
key Start space
expect Start.Check.Value 0
)");
    EXPECT_EQ(focus(), "Check");
    // A hidden control loses the focus; the keys then do nothing.
    g.host.runtime().dispatch([&] { g.host.runtime().scene("Start").control("Check").setVisible(false); });
    EXPECT_EQ(focus(), "none");
    g.play("key Start space\nexpect Start.Check.Value 0\n");
}

}  // namespace
}  // namespace az

namespace az {
namespace {

// The driver as the README shows it: the program on script files.
struct Driver {
    // A folder of its own: the tests run side by side.
    std::string dir = ::testing::TempDir() + "az-driver-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Clears out what a previous run of the same test left behind; mkfifo and create_symlink below
    // fail if their names already exist.
    Driver() {
        std::filesystem::remove_all(dir);  // left by an earlier run
        std::filesystem::create_directories(dir);
    }
    // Runs a script file; a timeout guards against a hang.
    int run(const std::string& args, const std::string& env = "") {
        // Runs the program in the test's folder, so relative paths in scripts and arguments
        // resolve there. env goes before timeout so that it also applies to the program.
        const std::string cmd = "cd '" + dir + "' && " + env + "timeout 60 " AZ_SCRIPT_BIN " " + args + " >out.txt 2>&1";
        const int status = std::system(cmd.c_str());
        // A normal exit gives the program's status (timeout itself exits 124 on a hang); death by
        // a signal gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() {
        std::ifstream in(dir + "out.txt");
        // Returns everything the last run printed on stdout and stderr, both redirected to
        // out.txt.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string write(const std::string& name, const std::string& text) {
        // Binary mode writes the text byte for byte, including the NUL in the "s-literal case.
        std::ofstream(dir + name, std::ios::binary) << text;
        return dir + name;
    }
};

TEST(Driver, TheReadmeExampleRuns) {
    std::ifstream in(std::string(AZ_SOURCE_DIR) + "/README.md");
    std::string readme((std::istreambuf_iterator<char>(in)), {});
    const size_t intro = readme.find("This example runs with the tests");
    ASSERT_NE(intro, std::string::npos);
    // Takes the first fenced block after the marker sentence; the script is the text between the
    // opening fence line and the closing one.
    const size_t open = readme.find("```\n", intro), close = readme.find("```\n", open + 4);
    ASSERT_NE(close, std::string::npos);
    Driver d;
    const std::string script = d.write("readme.azs", readme.substr(open + 4, close - open - 4));
    EXPECT_EQ(d.run("--audio-out readme.wav " + script), 0) << d.output();
    // house.png must be written by the README script itself, relative to the driver's folder.
    EXPECT_TRUE(std::filesystem::exists(d.dir + "house.png"));
}

// A malformed line must stop the run at once with exit 2, naming file and line.
// 9223372036854775807 is the largest int64. Client coordinates run from 0 to 373, so x 374 is one
// past the edge.
TEST(Driver, MalformedLinesExitWithTwoAtOnce) {
    using namespace std::string_literals;
    struct Case {
        std::string line, message;
    } cases[] = {
        {"wait 9223372036854775807", "usage: wait MS"},
        {"wait 86400001", "at most 86400000"},
        {"expect sound loud 9223372036854775807", "usage: expect sound"},
        {"expect music", "usage: expect music"},
        {"expect movie Nowhere.mov1 intro.swf", "unknown scene Nowhere"},
        {"click Form1 374 0", "outside the client area of Form1 (374 x 393)"},
        {"click Form1 -1 5", "outside the client area"},
        {"key Form1 escape", "no key named escape"},
        {"wheel Form1.mov1 100000", "usage: wheel"},
        {"screenshot Form1 a\0b.png"s, "NUL byte"},
        {"click Form1.mov1 extra # \"", "usage: click"},
        {"click Form11.Image5(4294967296)", "bad control index in Form11.Image5(4294967296)"},
        {"expect Form10.Image1(4294967297).Visible true", "bad control index"},
        {"include zeros.azs", "cannot open zeros.azs: is a device"},
        {"include pipe.azs", "cannot open pipe.azs: is a named pipe"},
        {"screenshot Form1 pipe.azs", "cannot write pipe.azs: is a named pipe"},
        {"screenshot Form1 /dev/full", "cannot write /dev/full: No space left on device"},
    };
    Driver d;
    ASSERT_EQ(::mkfifo((d.dir + "pipe.azs").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", d.dir + "zeros.azs");
    for (const Case& c : cases) {
        // The first line passes: a comment after a command, quotes in it unread.
        const std::string script = d.write("bad.azs", "expect Form1 shown # the \"intro\n" + c.line + "\n");
        EXPECT_EQ(d.run(script), 2) << c.line;
        const std::string out = d.output();
        EXPECT_NE(out.find("bad.azs: 2: "), std::string::npos) << c.line << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.line << ": " << out;
    }
}

TEST(Driver, AScriptThatCannotBeReadIsAnError) {
    Driver d;
    // Passing the folder itself as the script must be refused as "is a folder".
    EXPECT_EQ(d.run(d.dir), 2);
    EXPECT_NE(d.output().find("is a folder"), std::string::npos) << d.output();
    EXPECT_EQ(d.run(d.dir + "missing.azs"), 2);
    EXPECT_NE(d.output().find("cannot open the script"), std::string::npos) << d.output();
    // Whatever stands in its place: refused at once, in one line.
    ASSERT_EQ(::mkfifo((d.dir + "pipe.azs").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", d.dir + "zeros.azs");
    std::filesystem::create_symlink("/dev/null", d.dir + "nothing.azs");
    const struct {
        const char* script;
        const char* says;
    } unreadable[] = {
        {"pipe.azs", "pipe.azs: cannot open the script: is a named pipe"},
        {"zeros.azs", "zeros.azs: cannot open the script: is a device"},
        {"nothing.azs", "nothing.azs: cannot open the script: is a device"},
    };
    for (const auto& c : unreadable) {
        EXPECT_EQ(d.run(d.dir + c.script), 2) << c.script;
        const std::string out = d.output();
        // Exactly one newline means the refusal is a single line with nothing else printed.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    // Impossible actions fail, naming their line.
    const std::string hidden = d.write("close.azs", "wait 19998\nclose Form1\n");
    EXPECT_EQ(d.run(hidden), 1);
    EXPECT_NE(d.output().find("close.azs: 2: scene Form1 is unloaded, not shown"), std::string::npos) << d.output();
}

// The driver's report of a failure: FILE and the line, whatever the message.
TEST(Driver, AFailureIsReportedWithItsFileAndLine) {
    const struct {
        int line;  // 0: the failure names no line
        const char* cause;
        const char* report;
    } cases[] = {
        {3, "expected A shown, it is hidden", "t.azs: 3: expected A shown, it is hidden"},
        {2, "in parts/a.azs line 5: unknown command x", "t.azs: 2: in parts/a.azs line 5: unknown command x"},
        {0, "the game stopped", "t.azs: the game stopped"},
        {0, "lines", "t.azs: lines"},
        {0, "line 4: a message that only looks like a line's", "t.azs: line 4: a message that only looks like a line's"},
        {0, "", "t.azs: failed"},
    };
    for (const auto& c : cases) {
        ScriptResult r;
        r.exitCode = 1;
        r.line = c.line;
        r.cause = c.cause;
        r.message = (c.line ? "line " + std::to_string(c.line) + ": " : std::string()) + c.cause;
        EXPECT_EQ(failureReport("t.azs", r), c.report) << c.cause;
    }
    // As the runner reports it, included scripts named.
    const ScriptResult r = run("expect Start shown\n\nexpect Start hidden\n");
    EXPECT_EQ(r.line, 3);
    EXPECT_EQ(failureReport("t.azs", r), "t.azs: 3: " + r.cause);
    EXPECT_EQ(r.message, "line 3: " + r.cause);
}

// The recording asked for is written whole or the run is an error: a full
// disk (/dev/full) while the game plays, or only when the header is written
// at the end; a file that cannot be made. One line, exit 2.
TEST(Driver, ARecordingThatCannotBeWrittenIsAnError) {
    Driver d;
    ASSERT_EQ(::mkfifo((d.dir + "pipe.wav").c_str(), 0600), 0);
    const std::string played = d.write("played.azs", "wait 1000\nexpect Form1 shown\n");
    const std::string still = d.write("still.azs", "expect Form1 shown\n");
    const std::string listen = d.write("listen.azs", "expect sound silent 1\n");
    const struct {
        std::string wav, script, says;
    } cases[] = {
        {"/dev/full", played, "played.azs: 1: cannot write the audio recording /dev/full: No space left on device"},
        {"/dev/full", still, "still.azs: cannot write the audio recording /dev/full: No space left on device"},
        {"/dev/full", listen, "listen.azs: 1: cannot write the audio recording /dev/full: No space left on device"},
        {"pipe.wav", still, "still.azs: cannot write the audio recording pipe.wav: is a named pipe, not a file"},
        {"no-such-folder/a.wav", still, "cannot write the audio recording no-such-folder/a.wav: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wav + " " + c.script);
        EXPECT_EQ(d.run("--audio-out " + c.wav + " " + c.script), 2);
        const std::string out = d.output();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    // Written whole, its header gives the size of what it holds.
    ASSERT_EQ(d.run("--audio-out whole.wav " + played), 0) << d.output();
    std::ifstream in(d.dir + "whole.wav", std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(wav.size(), 44u);
    // WAV fields are little-endian. The RIFF size at offset 4 counts everything after its first 8
    // bytes, and the data size at 40 counts everything after the 44-byte header.
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(wav[at + i])) << (8 * i);
        return v;
    };
    EXPECT_EQ(le32(4), wav.size() - 8);
    EXPECT_EQ(le32(40), wav.size() - 44);
    // The wait of 1000 ms must yield exactly 44100 x 4 bytes of sample data.
    EXPECT_EQ(wav.size() - 44, 44100u * 4);  // the second of game time played
}

TEST(Driver, WindowsWithoutADisplayFailAtOnce) {
    Driver d;
    const std::string script = d.write("ok.azs", "expect Form1 shown\n");
    // With the display variables removed, --windows must fail at once with exit 2 rather than hang
    // until timeout.
    EXPECT_EQ(d.run("--windows " + script, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "), 2);
    EXPECT_NE(d.output().find("--windows needs a display"), std::string::npos) << d.output();
}

}  // namespace
}  // namespace az

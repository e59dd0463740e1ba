// The scene runtime: lifecycle, timers, hit test, clicks and drag-and-drop,
// on small scenes made for the tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/host.h"
#include "runtime/headless_window_system.h"
#include "runtime/kinds.h"
#include "script/script.h"
#include "support/notes.h"

namespace az {
namespace {

using testing::logControl;
using testing::note;
using testing::Notes;

// Exercises the scene runtime through a Host built over small scene descriptions. Each test builds
// SceneDefs from controls and handler steps, constructs a Host (which checks every name and throws
// std::logic_error on a problem) and starts one scene. It then drives the scene with dispatch,
// mouseDown and mouseUp, closeBox, and the clock's wait or set. Effects are read back from scene
// states, control properties, the headless window system's windows, errors and top scene, and from
// a Notes log whose optional stamp adds a suffix to each line. Positions in descriptions are in
// twips and mouse coordinates are in pixels, fifteen twips to a pixel, so a control placed at 600
// twips starts at pixel 40; scene() gives a 3000 by 3000 twip window with a fixed single border
// unless told otherwise.
SceneDef scene(const std::string& name, int wTwips = 3000, int hTwips = 3000) {
    SceneDef d;
    d.desc.window = WindowDesc{name, name, wTwips, hTwips, Border::FixedSingle, 0, 0, 0, true};
    return d;
}

// A scene with nothing but its log.
SceneDef logged(const std::string& name) {
    SceneDef d = scene(name);
    d.desc.controls = {logControl()};
    return d;
}

// What a step of the scenes found, as a line of the log: the line for what
// the test expects, another one for anything else.
Step noteIf(Test t, std::string yes, std::string no) { return when(std::move(t), {note(std::move(yes))}, {note(std::move(no))}); }

// Each line of the log ends with the game time it was written at.
void stampTime(Notes& log, Host& h) {
    // The lambda reads the host's clock each time a line is written, so a tick handled at 3000 ms
    // is logged as "T@3000".
    log.stamp = [&h] { return "@" + std::to_string(h.clock().now()); };
}

TEST(Lifecycle, ReferenceLoadsHiddenOnceAndRunsLoad) {
    Notes log;
    auto a = scene("A");
    // Go covers pixels 0..100 by 0..20, so a press and release at 10,10 make one click on it.
    a.desc.controls = {label("Go").at(0, 0, 1500, 300), logControl()};
    // Reading a control of an unloaded scene loads it; a second access does not.
    a.onClick("Go", {noteIf(captionIs(onScene("B", "Text"), "from load"), "read from load", "read another caption"),
                     say(onScene("B", "Text"), "written"),
                     noteIf(captionIs(onScene("B", "Text"), "written"), "read written", "read another caption")});
    auto b = scene("B");
    b.desc.controls = {label("Text").text("design"), logControl()};
    // Inside its own Load the scene is reached as it is, not loaded again.
    b.onLoad({note("B load"), say("Text", "from load")});
    Host h({a, b}, log.options());
    Runtime& rt = h.runtime();
    rt.start("A");
    // Starting A leaves B unloaded: only a step that reaches one of B's controls loads it.
    EXPECT_EQ(rt.state("B"), SceneState::Unloaded);
    rt.mouseDown("A", 10, 10);
    rt.mouseUp("A", 10, 10);
    // The first read loads B, whose Load writes "from load" before the read gets the caption; the
    // later write and read find B already loaded, so "B load" appears once.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B load", "read from load", "read written"}));
    // A scene loaded by a reference to its control stays hidden: nothing shows it.
    EXPECT_EQ(rt.state("B"), SceneState::Hidden);
    EXPECT_FALSE(rt.ended());
}

TEST(Lifecycle, NestedLoadCompletesBeforeTheCallerContinues) {
    Notes log;
    auto a = logged("A");
    // Each Load touches the next scene's control between two notes, so the log shows whether a
    // load runs to its end before the step that caused it returns.
    a.onLoad({note("A start"), hide(onScene("B", "X")), note("A end")});
    auto b = scene("B");
    b.desc.controls = {label("X"), logControl()};
    b.onLoad({note("B start"), hide(onScene("C", "Y")), note("B end")});
    auto c = scene("C");
    c.desc.controls = {label("Y"), logControl()};
    c.onLoad({note("C")});
    Host h({a, b, c}, log.options());
    h.runtime().start("A");
    // The lines nest like calls: C's Load finishes inside B's, and B's inside A's.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A start", "B start", "C", "B end", "A end"}));
}

TEST(Lifecycle, HiddenKeepsValuesUnloadRestoresDesign) {
    auto a = scene("A");
    // L starts hidden with the caption "design"; the test checks which written values survive
    // hiding the scene and which an unload throws away.
    a.desc.controls = {label("L").text("design").hidden()};
    auto b = scene("B");
    Host h({a, b});
    Runtime& rt = h.runtime();
    rt.start("B");
    // The writes run as one piece of game code; hiding the scene with setVisible(false) and
    // showing it again keep it loaded, so the caption and visibility written first are still
    // there.
    rt.dispatch([&] {
        rt.scene("A").control("L").setCaption("changed");
        rt.scene("A").control("L").setVisible(true);
        rt.scene("A").show();
        rt.scene("A").setVisible(false);
        rt.scene("A").show();
    });
    EXPECT_EQ(rt.state("A"), SceneState::Shown);
    EXPECT_EQ(rt.find("A")->find("L")->p.caption, "changed");
    EXPECT_TRUE(rt.find("A")->find("L")->p.visible);
    rt.dispatch([&] { rt.scene("A").unload(); });
    EXPECT_EQ(rt.state("A"), SceneState::Unloaded);
    // After the unload, reading the caption reaches the scene again, which loads it afresh from
    // its description, so both the caption and the hidden flag are back to their design values.
    rt.dispatch([&] { (void)rt.scene("A").control("L").caption(); });
    EXPECT_EQ(rt.find("A")->find("L")->p.caption, "design");
    EXPECT_FALSE(rt.find("A")->find("L")->p.visible);
}

TEST(Lifecycle, ShowOnShownSceneOnlyRaisesIt) {
    Notes log;
    auto a = logged("A");
    a.onLoad({note("A load")});
    auto b = scene("B");
    Host h({a, b}, log.options());
    Runtime& rt = h.runtime();
    rt.start("A");
    // Showing B puts its window above A's.
    rt.dispatch([&] { rt.scene("B").show(); });
    EXPECT_EQ(h.headless().topScene(), "B");
    // A is already shown, so show only brings its window back on top; A's Load is not run again,
    // which the count of one checks.
    rt.dispatch([&] { rt.scene("A").show(); });
    EXPECT_EQ(h.headless().topScene(), "A");
    EXPECT_EQ(log.count("A load"), 1);
}

TEST(Lifecycle, VisibleFalseOnUnloadedSceneThatShowsItselfOnLoad) {
    Notes log;
    auto a = scene("A");
    auto house = logged("House");
    house.onLoad({showScene(), note("shown in load: ")});
    Host h({a, house}, log.options());
    Runtime& rt = h.runtime();
    // The stamp adds "yes" or "no" by House's state at the moment the note is written, so the line
    // records whether the showScene inside Load had taken effect before the load ended.
    log.stamp = [&rt] { return rt.state("House") == SceneState::Shown ? "yes" : "no"; };
    rt.start("A");
    // setVisible(false) on the unloaded House first loads it, running Load, which shows it; only
    // after that does the write hide it, so the state ends Hidden.
    rt.dispatch([&] { rt.scene("House").setVisible(false); });
    EXPECT_EQ(log.lines, std::vector<std::string>{"shown in load: yes"});
    EXPECT_EQ(rt.state("House"), SceneState::Hidden);
}

TEST(Lifecycle, UnloadingOwnSceneThenShowingAnotherDoesNotEndTheProgram) {
    auto map = scene("Map");
    map.desc.controls = {label("Place").at(0, 0, 1500, 300)};
    map.onClick("Place", {unloadScene(),  // the only scene loaded
                          showScene("Market")});
    auto market = scene("Market");
    Host h({map, market});
    Runtime& rt = h.runtime();
    rt.start("Map");
    // Place covers pixels 0..100 by 0..20, so this is a click on it.
    rt.mouseDown("Map", 5, 5);
    rt.mouseUp("Map", 5, 5);
    // The handler unloaded the only loaded scene, but the showScene after it in the same handler
    // leaves a shown scene, and the program goes on.
    EXPECT_FALSE(rt.ended());
    EXPECT_EQ(rt.state("Map"), SceneState::Unloaded);
    EXPECT_EQ(rt.state("Market"), SceneState::Shown);
}

TEST(Lifecycle, UnloadRunsItsHandlerFirstEndSkipsIt) {
    Notes log;
    auto menu = scene("Menu");
    // Quit covers pixels 0..100 by 0..20 and Close covers 0..100 by 40..60, since 600 twips are 40
    // pixels.
    menu.desc.controls = {label("Quit").at(0, 0, 1500, 300), label("Close").at(0, 600, 1500, 300), logControl()};
    // The handler still sees its scene loaded, with its controls.
    menu.onUnload({noteIf(captionIs("Quit", ""), "unload sees |", "unload sees another caption|")});
    menu.onClick("Quit", {endProgram(), note("after End")});  // never reached
    // Other is shown before Menu unloads, so a shown scene remains when Menu is gone.
    menu.onClick("Close", {showScene("Other"), unloadScene()});
    auto other = scene("Other");
    {
        // First host, a click at 5,5 on Quit: endProgram stops everything at once, so no Unload
        // handler and no later step run, the exit code is 0 and every window is gone.
        Host h({menu, other}, log.options());
        Runtime& rt = h.runtime();
        log.stamp = [&rt] { return stateName(rt.state("Menu")); };
        rt.start("Menu");
        rt.mouseDown("Menu", 5, 5);
        rt.mouseUp("Menu", 5, 5);
        EXPECT_TRUE(rt.ended());
        EXPECT_EQ(rt.exitCode(), 0);
        EXPECT_TRUE(log.lines.empty()) << log.lines[0];
        EXPECT_TRUE(h.headless().windows().empty());
    }
    {
        // Second host, a click at 5,45 on Close: the Unload handler finds Quit's caption empty,
        // and the stamp adds Menu's state at that moment, "shown", so the handler runs before Menu
        // leaves its shown state.
        Host h({menu, other}, log.options());
        Runtime& rt = h.runtime();
        log.stamp = [&rt] { return stateName(rt.state("Menu")); };
        rt.start("Menu");
        rt.mouseDown("Menu", 5, 45);
        rt.mouseUp("Menu", 5, 45);
        EXPECT_EQ(log.lines, std::vector<std::string>{"unload sees |shown"});
        EXPECT_EQ(rt.state("Menu"), SceneState::Unloaded);
        EXPECT_FALSE(rt.ended());
    }
}

TEST(Lifecycle, CloseBoxEndsWhenNoSceneIsShown) {
    Notes log;
    // Intro is shown alone; closing its window runs its Unload handler and, with no scene left
    // shown, ends the program.
    auto intro = logged("Intro");
    intro.onUnload({note("intro unload")});
    auto opts = scene("Options");
    auto menu = scene("Menu");
    menu.onLoad({when(isVisible(onScene("Options", "X")), {})});  // reading it loads the options
    opts.desc.controls = {label("X")};
    {
        Host h({intro, menu, opts}, log.options());
        h.runtime().start("Intro");
        h.runtime().closeBox("Intro");
        EXPECT_EQ(log.lines, std::vector<std::string>{"intro unload"});
        EXPECT_TRUE(h.runtime().ended());
    }
    {
        // The menu leaves the options loaded and hidden: closing the menu
        // still ends the program, no process is left without a window.
        Host h({intro, menu, opts}, log.options());
        Runtime& rt = h.runtime();
        // Menu's Load reads a control of Options, which loads Options hidden.
        rt.start("Menu");
        EXPECT_EQ(rt.state("Options"), SceneState::Hidden);
        rt.closeBox("Menu");
        EXPECT_TRUE(rt.ended());
        EXPECT_TRUE(h.headless().windows().empty());
    }
}

// A control that is not there: a handler naming it keeps the runtime from
// starting; reached from outside while the game runs, it is a fatal error.
TEST(Lifecycle, MissingControlIsAFatalError) {
    {
        auto a = scene("A");
        a.onLoad({show("Nope")});
        try {
            // The Host constructor checks the handler's names, so building it throws and start is
            // never reached.
            Host h({a});
            ADD_FAILURE() << "the runtime started";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("A.Nope: no such control"), std::string::npos) << e.what();
        }
    }
    auto a = scene("A");
    Host h({a});
    h.runtime().start("A");
    // The same name written from code run by dispatch is met only at run time: the runtime ends
    // with exit code 1 and reports one error, naming the scene and the control, through the
    // headless window system.
    h.runtime().dispatch([&] { h.runtime().scene("A").control("Nope").setVisible(true); });
    EXPECT_TRUE(h.runtime().ended());
    EXPECT_EQ(h.runtime().exitCode(), 1);
    ASSERT_EQ(h.headless().errors.size(), 1u);
    EXPECT_NE(h.headless().errors[0].find("A.Nope"), std::string::npos);
}

TEST(Validation, BindingsMustMatchTheDescriptions) {
    auto a = scene("A");
    // Each binding below breaks a different rule: a control that is not there, an event the kind
    // does not raise (Click on a timer, DragDrop on a label), a scene event bound to a control, a
    // picture with no asset, and a control placed in a frame the scene lacks.
    a.desc.controls = {label("L"), timer("T", 1000), image("I").pic(46), label("In").in("Frame1")};
    a.on("Missing", EventKind::Click, {show("L")});
    a.on("T", EventKind::Click, {show("L")});
    a.on("L", EventKind::DragDrop, {show("L")});
    a.on("L", EventKind::Load, {show("L")});
    auto problems = validate({a});
    // validate returns the problems as strings; has looks for the given text inside any of them,
    // so the checks do not depend on the problems' order or on the rest of each message.
    auto has = [&](const std::string& s) {
        for (const auto& p : problems)
            if (p.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("A.Missing Click: no such control"));
    EXPECT_TRUE(has("A.T Click: a Timer has no such event"));
    EXPECT_TRUE(has("A.L DragDrop: a Label has no such event"));
    EXPECT_TRUE(has("A.L Load"));
    EXPECT_TRUE(has("A.I picture: no asset 46"));
    EXPECT_TRUE(has("A.In: its frame Frame1"));
    HeadlessWindowSystem ws;
    ManualClock clock;
    // The Runtime constructor refuses the same scenes by throwing std::logic_error.
    EXPECT_THROW(Runtime({a}, ws, clock), std::logic_error);
}

// Every control, scene, property and method a handler's steps name is
// checked when the runtime starts, with the handler and the name in the
// message: a misspelling never waits for its handler to run.
TEST(Validation, EveryNameTheStepsUseIsCheckedAtStartUp) {
    // Each case holds one handler's steps, its event, and the part of the error message that must
    // appear; every case here is a Click, bound to Go.
    const struct {
        const char* what;
        Steps steps;
        EventKind event;
        const char* message;
    } cases[] = {
        {"own control", {show("Labl")}, EventKind::Click, "A.Go Click: show or hide A.Labl: no such control"},
        {"other scene's control",
         {hide(onScene("B", "Nope"))},
         EventKind::Click,
         "A.Go Click: show or hide B.Nope: no such control"},
        {"element index", {show(Target("Go", 1))}, EventKind::Click, "show or hide A.Go(1): no such control"},
        {"unknown scene", {showScene("Nowhere")}, EventKind::Click, "A.Go Click: no scene Nowhere"},
        {"control of an unknown scene", {show(onScene("Nowhere", "L"))}, EventKind::Click, "no scene Nowhere"},
        {"component property",
         {set("Tune", "FileNam", "01.mid")},
         EventKind::Click,
         "A.Go Click: set A.Tune.FileNam: a MidiControl has no such property"},
        {"component file property",
         {setFile("Film", "FileName", "intro.swf")},
         EventKind::Click,
         "set A.Film.FileName: a MoviePlayer has no such property"},
        {"component method", {call("Film", "Rewind")}, EventKind::Click, "call A.Film.Rewind: a MoviePlayer has no such method"},
        {"timer that is a label", {start("Go")}, EventKind::Click, "start or stop A.Go: a Label"},
        {"label that is a timer", {enable("T")}, EventKind::Click, "A.T: a Timer"},
        {"caption of a timer", {say("T", "x")}, EventKind::Click, "caption of A.T: a Timer"},
        {"entry of a label", {addItem("Go", "x")}, EventKind::Click, "add an entry to A.Go: a Label"},
        {"name inside a test", {when(isVisible("Gone"), {})}, EventKind::Click, "test A.Gone: no such control"},
        {"name inside a branch",
         {when(isVisible("Go"), {}, {hide("Gone")})},
         EventKind::Click,
         "show or hide A.Gone: no such control"},
        {"name inside a choice",
         {choose("List", {{}, {show("Gone")}})},
         EventKind::Click,
         "show or hide A.Gone: no such control"},
        {"choice on a label", {choose("Go", {})}, EventKind::Click, "list index of A.Go: a Label"},
        {"tag outside a drop", {when(tagIs("Gun"), {})}, EventKind::Click, "only a DragDrop has a dragged control's Tag"},
        {"source outside a drop", {hideSource()}, EventKind::Click, "only a DragDrop has a dragged control to hide"},
    };
    for (const auto& c : cases) {
        // Each case gets its own scenes, window system and clock: A with a label, a timer, a list
        // box, a MIDI control and a movie player, and B with L, so only the case's steps differ
        // between runs.
        auto a = scene("A");
        a.desc.controls = {label("Go"), timer("T", 1000), listBox("List"), midiControl("Tune"), moviePlayer("Film")};
        a.on(c.event == EventKind::Click ? "Go" : "", c.event, c.steps);
        auto b = scene("B");
        b.desc.controls = {label("L")};
        HeadlessWindowSystem ws;
        ManualClock clock;
        try {
            // Constructing the Runtime must throw; if it returns, the case is reported by its what
            // text.
            Runtime rt({a, b}, ws, clock);
            ADD_FAILURE() << c.what << ": the runtime started";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(Validation, StepsThatNameWhatIsThereStart) {
    auto a = scene("A");
    a.desc.controls = {label("Go"), timer("T", 1000), listBox("List"), midiControl("Tune"), moviePlayer("Film"), image("I")};
    // The steps mirror the failing cases with names that exist: a timer started, a caption with
    // colour and alignment, an entry added to a list box, a component property, file property and
    // method, B's control inside a test, and a choice on a list box.
    a.onClick("Go", {show("Go"), start("T"), say("Go", 0x000000FF, align::right, "x"), addItem("List", "x"),
                     set("Tune", "FileName", "01.mid"), setFile("Film", "Movie", "intro.swf"), call("Film", "Play"),
                     when(isVisible(onScene("B", "L")), {showScene("B")}, {hideScene()}),
                     choose("List", {{stop("T")}, {unloadScene("B")}})});
    // The drop handler may use tagIs and hideSource because it is bound to a DragDrop.
    a.onDrop("I", {when(tagIs("Gun"), {hideSource()})});
    auto b = scene("B");
    b.desc.controls = {label("L")};
    // An empty problem list is what lets a runtime start on these scenes.
    EXPECT_EQ(validate({a, b}), std::vector<std::string>{});
}

// A component property or method that the component does not have: a
// handler naming it keeps the runtime from starting; written from outside
// while the game runs, it is a failing operation.
TEST(Lifecycle, MisspeltComponentPropertyIsAFatalError) {
    // The same checks run once for a misspelt property and once for a misspelt method of the MIDI
    // control.
    for (const char* which : {"property", "method"}) {
        SCOPED_TRACE(which);
        const bool property = std::string(which) == "property";
        auto a = scene("A");
        a.desc.controls = {midiControl("Tune")};
        // misspelt is copied from a before the Load handler is added, so a keeps no bad step and
        // can start below.
        auto misspelt = a;
        misspelt.onLoad({property ? set("Tune", "FileNam", "01.mid") : call("Tune", "Rewind")});
        try {
            Host h({misspelt});
            ADD_FAILURE() << "the runtime started";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(property ? "A.Tune.FileNam: a MidiControl has no such property"
                                                          : "A.Tune.Rewind: a MidiControl has no such method"),
                      std::string::npos)
                << e.what();
        }
        Host h({a});
        h.runtime().start("A");
        // Here the bad name reaches the component only at run time, through set or call on the
        // control; the runtime ends with exit code 1 and one error, worded differently from the
        // start-up message.
        h.runtime().dispatch([&] {
            if (property)
                h.runtime().scene("A").control("Tune").set("FileNam", std::string("01.mid"));
            else
                h.runtime().scene("A").control("Tune").call("Rewind");
        });
        EXPECT_TRUE(h.runtime().ended());
        EXPECT_EQ(h.runtime().exitCode(), 1);
        ASSERT_EQ(h.headless().errors.size(), 1u);
        EXPECT_NE(h.headless().errors[0].find(property ? "A.Tune has no property FileNam" : "A.Tune has no method Rewind"),
                  std::string::npos)
            << h.headless().errors[0];
    }
}

// The steps run in order, on the handler's own scene unless they name another.
TEST(Steps, RunInOrderOnTheirScenes) {
    auto a = scene("A");
    // Line starts hidden and T disabled; List covers pixels 0..100 by 40..100.
    a.desc.controls = {label("Go").at(0, 0, 1500, 300), label("Line").hidden(), timer("T", 1000).disabled(),
                       listBox("List").at(0, 600, 1500, 900)};
    // Load fills List before any click, so the later click on it finds two entries.
    a.onLoad({addItem("List", "jedna"), addItem("List", "dvě")});
    // The first click on Go takes the else branch because Line is hidden; the last click takes the
    // then branch and hides it again.
    a.onClick(
        "Go",
        {when(isVisible("Line"), {hide("Line")},
              {show("Line"), say("Line", 0x000000FF, align::right, "řádek"), start("T"), say(onScene("B", "L"), "napsáno")})});
    a.onClick("List", {choose("List", {{say("Line", "první")}, {say("Line", align::centre, "druhý")}})});
    a.onTimer("T", {stop("T"), say("Line", "tik")});
    auto b = scene("B");
    b.desc.controls = {label("L")};
    Host h({a, b});
    Runtime& rt = h.runtime();
    rt.start("A");
    const Scene* s = rt.find("A");
    auto prop = [&](const char* name, const char* p) { return formatValue(*s->find(name)->property(p)); };
    rt.mouseDown("A", 10, 10);
    rt.mouseUp("A", 10, 10);
    EXPECT_EQ(prop("Line", "Visible"), "true");
    EXPECT_EQ(prop("Line", "Caption"), "\"řádek\"");
    // The colour 0x000000FF reads back as the number 255, and align::right reads back as Alignment
    // 1; align::centre, further on, reads back as 2.
    EXPECT_EQ(prop("Line", "ForeColor"), "255");
    EXPECT_EQ(prop("Line", "Alignment"), "1");
    EXPECT_EQ(rt.state("B"), SceneState::Hidden);  // the write loaded it
    EXPECT_EQ(formatValue(*rt.find("B")->find("L")->property("Caption")), "\"napsáno\"");
    // T was started during the click; this advances the clock to 1000 ms, where T's first tick
    // falls, and its handler stops T and writes "tik".
    h.wait(1000 - h.clock().now());
    EXPECT_EQ(prop("Line", "Caption"), "\"tik\"");
    EXPECT_EQ(prop("T", "Enabled"), "false");
    rt.mouseDown("A", 10, 40 + 2 + 13);  // the second entry
    rt.mouseUp("A", 10, 40 + 2 + 13);
    // choose ran its second branch, the one for index 1, which wrote the centred caption.
    EXPECT_EQ(prop("Line", "Caption"), "\"druhý\"");
    EXPECT_EQ(prop("Line", "Alignment"), "2");
    // Line is visible now, so this click on Go takes the branch that hides it.
    rt.mouseDown("A", 10, 10);
    rt.mouseUp("A", 10, 10);
    EXPECT_EQ(prop("Line", "Visible"), "false");
}

// ------------------------------------------------------------------ timers

TEST(Timers, RestartingARunningTimerDoesNotPostponeIt) {
    // The intro: Timer1 re-enables the running Timer2 at every tick; Timer2
    // still fires one period after it was first started.
    Notes log;
    auto intro = scene("Intro");
    // Both periods are 9999 ms: Timer1 ticks at 9999 and starts Timer2, then ticks again at 19998
    // and restarts Timer2 just as it falls due.
    intro.desc.controls = {timer("Timer2", 9999).disabled(), timer("Timer1", 9999), logControl()};
    intro.onTimer("Timer1", {start("Timer2")});
    intro.onTimer("Timer2", {note("shown"), showScene("Menu"), unloadScene()});
    auto menu = scene("Menu");
    Host h({intro, menu}, log.options());
    stampTime(log, h);
    h.runtime().start("Intro");
    // At 19997 Timer2 has not fired, so Menu is still unloaded.
    h.wait(19997);
    EXPECT_EQ(h.runtime().state("Menu"), SceneState::Unloaded);
    // One more millisecond reaches 19998, one period after Timer2 was first started at 9999; the
    // restart at that same moment did not push it back.
    h.wait(1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"shown@19998"});
    EXPECT_EQ(h.runtime().state("Intro"), SceneState::Unloaded);
    // Timer2's handler unloaded Intro, so neither timer ticks during the next minute.
    h.wait(60000);
    EXPECT_EQ(log.lines.size(), 1u);
}

// How fast ten minutes of game time run is measured by ./scripts/bench.
TEST(Timers, TenMinutesOfGameTimeTickExactly) {
    Notes log;
    auto a = scene("A");
    a.desc.controls = {timer("T", 3000), logControl()};
    a.onTimer("T", {note("T")});
    Host h({a}, log.options());
    stampTime(log, h);
    h.runtime().start("A");
    // Six hundred waits of 1000 ms make 600000 ms of game time; a 3000 ms period gives 200 ticks,
    // stamped 3000, 6000, and so on up to 600000.
    for (int i = 0; i < 600; ++i) h.wait(1000);
    ASSERT_EQ(log.lines.size(), 200u);
    for (size_t i = 0; i < log.lines.size(); ++i) EXPECT_EQ(log.lines[i], "T@" + std::to_string(3000 * (i + 1)));
}

TEST(Timers, ChainHiddenScenesStoppedTicksAndUnloadedScenes) {
    Notes log;
    auto a = scene("A");
    // T1 and Loop run from the start; T2 starts disabled and waits for T1 to start it.
    a.desc.controls = {timer("T1", 3000), timer("T2", 3000).disabled(), timer("Loop", 2500), logControl()};
    a.onTimer("T1", {note("T1"), stop("T1"), start("T2")});
    a.onTimer("T2", {note("T2"), stop("T2")});
    a.onTimer("Loop", {note("Loop")});
    auto b = scene("B");
    Host h({a, b}, log.options());
    stampTime(log, h);
    Runtime& rt = h.runtime();
    rt.start("B");
    rt.dispatch([&] { rt.scene("A").setVisible(false); });  // loaded hidden: timers run
    // In 6500 ms, Loop ticks at 2500 and 5000, T1 at 3000 (where it stops itself and starts T2),
    // and T2 one period later at 6000; Loop's next tick, at 7500, lies past the wait.
    h.wait(6500);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Loop@2500", "T1@3000", "Loop@5000", "T2@6000"}));
    log.lines.clear();
    rt.dispatch([&] { rt.scene("A").unload(); });
    // After the unload none of A's timers tick, though 20000 ms hold several of their periods.
    h.wait(20000);
    EXPECT_TRUE(log.lines.empty());
}

TEST(Timers, ADueTickIsDroppedWhenTheTimerStopsAndTicksDoNotPileUp) {
    Notes log;
    auto a = scene("A");
    a.desc.controls = {timer("First", 1000), timer("Second", 1000), logControl()};
    a.onTimer("First", {note("First"), stop("Second")});  // Second is due now too
    a.onTimer("Second", {note("Second")});
    Host h({a}, log.options());
    stampTime(log, h);
    h.runtime().start("A");
    // The game was busy for 3.5 periods: the missed ticks come as one.
    h.manualClock().set(3500);
    // At 3500, First's ticks missed at 1000, 2000 and 3000 come as one line; its handler stops
    // Second before Second's own due tick is delivered, so that tick is dropped and never logged.
    h.runtime().deliverDueTicks();
    EXPECT_EQ(log.lines, std::vector<std::string>{"First@3500"});
    // The next tick stays on multiples of the period counted from the start, 4000, rather than
    // 3500 plus 1000.
    EXPECT_EQ(*h.runtime().nextDue(), 4000);  // still on the 1000 ms grid
}

TEST(Timers, TicksDueTogetherComeInTheOrderTheTimersWereStarted) {
    // Show starts Hide's period while its own tick is handled: in real time
    // Hide then falls due a moment after Show's next tick and hides again
    // what it has shown. Hide is listed first, so listing order would not do.
    Notes log;
    auto a = scene("A");
    // Show ticks at 3000 and starts Hide there, so both fall due at 6000; Show was started first,
    // at start-up, so its tick comes first and Hide's tick runs last, leaving Line hidden.
    a.desc.controls = {timer("Hide", 3000).disabled(), timer("Show", 3000), label("Line").hidden(), logControl()};
    a.onTimer("Show", {note("show"), show("Line"), start("Hide")});
    a.onTimer("Hide", {note("hide"), hide("Line")});
    Host h({a}, log.options());
    stampTime(log, h);
    h.runtime().start("A");
    h.wait(6000);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"show@3000", "show@6000", "hide@6000"}));
    EXPECT_FALSE(h.runtime().find("A")->find("Line")->p.visible);
}

// --------------------------------------------------------- hit test, clicks

TEST(HitTest, RulesOfWhoTakesThePoint) {
    // Pixels: each control 10 x 10 at the given place (twips x15).
    auto a = scene("A");
    // In pixels: Grey and White cover 0..10 by 0..10; Invisible, Disabled and Spot cover 10..20 by
    // 0..10; UnderList and List cover 0..10 by 10..20; Frame1 covers 20..60 by 0..40; InFrame,
    // placed relative to its frame, covers 22..32 by 2..12. Line runs from the corner to 200,200.
    a.desc.controls = {
        shapeCtl("Shape").at(0, 0, 300, 300),  // never takes the mouse
        label("Grey").at(0, 0, 150, 150),      // over White: swallows
        label("White").at(0, 0, 150, 150),
        label("Invisible").at(150, 0, 150, 150).hidden(),  // passes through
        image("Disabled").at(150, 0, 150, 150).disabled(),
        image("Spot").at(150, 0, 150, 150),
        label("UnderList").at(0, 150, 150, 150),
        listBox("List").at(0, 150, 150, 150),  // windowed: above labels
        frame("Frame1").at(300, 0, 600, 600),
        label("InFrame").at(30, 30, 150, 150).in("Frame1"),
        line("Line").ends(0, 0, 3000, 3000),
    };
    a.onClick("Grey", {show("Grey")});
    Host h({a});
    Runtime& rt = h.runtime();
    rt.start("A");
    const Scene& s = *rt.find("A");
    auto at = [&](int x, int y) {
        const Control* c = rt.hitTest(s, x, y);
        return c ? c->displayName() : std::string("scene");
    };
    // Grey is listed before White and takes the point; Shape, beneath both, never does.
    EXPECT_EQ(at(5, 5), "Grey");
    // Invisible is hidden and Disabled disabled, so both let the point through to Spot, although
    // they are listed before it.
    EXPECT_EQ(at(15, 5), "Spot");
    // UnderList is listed before List, yet List, a windowed kind, wins.
    EXPECT_EQ(at(5, 15), "List");
    EXPECT_EQ(at(23, 3), "InFrame");  // frame at 20,0 + item at 2,2
    EXPECT_EQ(at(21, 1), "Frame1");
    // The point 45,45 lies on Line, but Line never takes the mouse, and no other control covers
    // it.
    EXPECT_EQ(at(45, 45), "scene");
    // After these writes Grey no longer covers White, Invisible takes the point above Spot, and
    // the hidden frame no longer passes the point to InFrame.
    rt.dispatch([&] {
        rt.scene("A").control("Grey").setVisible(false);
        rt.scene("A").control("Invisible").setVisible(true);
        rt.scene("A").control("Frame1").setVisible(false);
    });
    EXPECT_EQ(at(5, 5), "White");
    EXPECT_EQ(at(15, 5), "Invisible");
    EXPECT_EQ(at(23, 3), "scene");
}

TEST(Clicks, GreyLabelSwallowsTheClickMeantForTheLabelBeneath) {
    Notes log;
    auto map = scene("Map");
    // Both labels cover pixels 0..100 by 0..20; Grey has no handler, and being listed first it
    // takes the click, so White's handler does not run.
    map.desc.controls = {label("Grey").at(0, 0, 1500, 300), label("White").at(0, 0, 1500, 300), logControl()};
    map.onClick("White", {note("white")});
    Host h({map}, log.options());
    Runtime& rt = h.runtime();
    rt.start("Map");
    rt.mouseDown("Map", 50, 10);
    rt.mouseUp("Map", 50, 10);
    EXPECT_TRUE(log.lines.empty());
    rt.dispatch([&] { rt.scene("Map").control("Grey").setVisible(false); });
    rt.mouseDown("Map", 50, 10);
    rt.mouseUp("Map", 50, 10);
    EXPECT_EQ(log.lines, std::vector<std::string>{"white"});
    // A press on one control and a release on another is no click.
    rt.mouseDown("Map", 50, 10);
    // The release at y 100 lies below both labels, outside the control that was pressed.
    rt.mouseUp("Map", 50, 100);
    EXPECT_EQ(log.count("white"), 1);
}

TEST(Clicks, ArraysOptionButtonsCheckBoxesAndLists) {
    Notes log;
    auto a = scene("A");
    // Person(0) covers pixels 0..20 and Person(1) covers 20..40 across the top. O1 starts at y 40
    // and is the selected one (-1), O2 starts at y 60, and C, at y 80, starts checked (1). L
    // covers x 100..200 by y 0..100.
    a.desc.controls = {
        image("Person").element(0).at(0, 0, 300, 300),
        image("Person").element(1).at(300, 0, 300, 300),
        optionButton("O1").at(0, 600, 600, 195).val(-1),
        optionButton("O2").at(0, 900, 600, 195),
        checkBox("C").at(0, 1200, 600, 255).val(1),
        listBox("L").at(1500, 0, 1500, 1500),
        logControl(),
    };
    a.on("Person", EventKind::Click, {note("Person")});
    a.onClick("L", {choose("L", {{note("L 0")}, {note("L 1")}, {note("L 2")}})});
    a.onLoad({addItem("L", "Ano"), addItem("L", "Ne"), addItem("L", "Možná")});
    Host h({a}, log.options());
    Runtime& rt = h.runtime();
    rt.start("A");
    auto click = [&](int x, int y) {
        rt.mouseDown("A", x, y);
        rt.mouseUp("A", x, y);
    };
    const Scene& s = *rt.find("A");
    // A list box starts with no entry selected, index -1.
    EXPECT_EQ(dynamic_cast<const kinds::ListBox&>(*s.find("L")).listIndex(), -1);
    // One handler serves the whole array; the click goes to the element under it.
    ASSERT_NE(rt.hitTest(s, 25, 5), nullptr);
    EXPECT_EQ(rt.hitTest(s, 25, 5)->displayName(), "Person(1)");
    click(25, 5);
    // Clicking O2 selects it and clears O1, as the values read back at the end show.
    click(5, 62);            // O2
    // Clicking C turns its value from 1 to 0.
    click(5, 82);            // C
    click(105, 2 + 13 + 5);  // entry 1
    click(105, 2 + 13 + 5);  // the same entry again raises Click again
    click(105, 90);          // below the entries: nothing
    // Neither the option buttons nor the check box have handlers, and the click below the entries
    // raises no Click, so after Person there are only the two clicks on entry 1.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Person", "L 1", "L 1"}));
    EXPECT_EQ(s.find("O1")->p.value, 0);
    EXPECT_EQ(s.find("O2")->p.value, -1);
    EXPECT_EQ(s.find("C")->p.value, 0);
}

// ------------------------------------------------------------ drag and drop

TEST(Drag, PressOnASourceRaisesNoClickAndDropsReachOtherWindows) {
    Notes log;
    auto panel = scene("Panel");
    // Gun covers pixels 0..20 and carries the Tag "Gun"; Spot covers 40..60 across the top;
    // Monkey, in Other, covers 0..40 both ways.
    panel.desc.controls = {image("Gun").at(0, 0, 300, 300).withTag("Gun").draggable(), image("Spot").at(600, 0, 300, 300),
                           logControl()};
    panel.onClick("Gun", {note("click")});
    panel.onDrop("Spot", {noteIf(tagIs("Gun"), "spot got Gun", "spot got another")});
    auto other = scene("Other");
    other.desc.controls = {image("Monkey").at(0, 0, 600, 600), logControl()};
    other.onDrop("Monkey", {noteIf(tagIs("Gun"), "monkey got Gun", "monkey got another"), hideSource()});
    Host h({panel, other}, log.options());
    Runtime& rt = h.runtime();
    rt.start("Panel");
    rt.dispatch([&] { rt.scene("Other").show(); });
    // Press and release on the same spot: no Click, no drop.
    rt.mouseDown("Panel", 5, 5);
    // A press on a draggable control starts a drag at once.
    EXPECT_TRUE(rt.drag().has_value());
    // While the drag hovers over its own source, the hover cursor is 0.
    EXPECT_EQ(rt.hoverAt("Panel", 5, 5).cursor, 0);
    rt.mouseUp("Panel", 5, 5);
    // Outside every window: nothing.
    rt.mouseDown("Panel", 5, 5);
    rt.mouseUp("", 500, 500);
    // On the scene background: nothing.
    rt.mouseDown("Panel", 5, 5);
    rt.mouseUp("Panel", 150, 150);
    // The three presses so far gave no Click on Gun and no drop.
    EXPECT_TRUE(log.lines.empty());
    rt.mouseDown("Panel", 5, 5);
    // The release at 45,5 lands on Spot, whose DragDrop sees the dragged control's Tag.
    rt.mouseUp("Panel", 45, 5);
    rt.mouseDown("Panel", 5, 5);
    // The drop reaches Monkey in the other window; its hideSource hides Gun in Panel, which the
    // last check reads back.
    rt.mouseUp("Other", 20, 20);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"spot got Gun", "monkey got Gun"}));
    EXPECT_FALSE(rt.find("Panel")->find("Gun")->p.visible);
}

TEST(Drag, UnloadingTheSourceSceneEndsTheDragWithoutADrop) {
    Notes log;
    auto panel = scene("Panel");
    // Bye ticks 100 ms after Panel loads and unloads Panel from its handler.
    panel.desc.controls = {image("Gun").at(0, 0, 300, 300).draggable(), timer("Bye", 100)};
    panel.onTimer("Bye", {unloadScene()});
    auto other = scene("Other");
    other.desc.controls = {image("Monkey").at(0, 0, 600, 600), logControl()};
    other.onDrop("Monkey", {note("drop")});
    Host h({panel, other}, log.options());
    Runtime& rt = h.runtime();
    rt.start("Other");
    rt.dispatch([&] { rt.scene("Panel").show(); });
    rt.mouseDown("Panel", 5, 5);
    // The wait passes Bye's tick while the button is still down, so Panel unloads mid-drag and the
    // drag is gone.
    h.wait(100);
    EXPECT_FALSE(rt.drag().has_value());
    // The release over Monkey then drops nothing.
    rt.mouseUp("Other", 20, 20);
    EXPECT_EQ(log.count("drop"), 0);
}

TEST(Cursors, HitTestWinnerDecidesTheCursor) {
    auto a = scene("A");
    // Spot covers pixels 0..20 across the top and is disabled, Empty covers 20..40, and Frame1
    // covers 0..40 across from y 40 to 80.
    a.desc.controls = {
        image("Spot").at(0, 0, 300, 300).cursor(11).disabled(),
        image("Empty").at(300, 0, 300, 300).cursor(13),  // no picture, still a cursor
        frame("Frame1").at(0, 600, 600, 600).iconOnly(12),
    };
    Host h({a});
    Runtime& rt = h.runtime();
    rt.start("A");
    // A disabled control does not take the point, so Spot's cursor 11 does not show.
    EXPECT_EQ(rt.hoverAt("A", 5, 5).cursor, 0);
    EXPECT_EQ(rt.hoverAt("A", 25, 5).cursor, 13);
    // The 12 given to Frame1 through iconOnly does not become the hover cursor.
    EXPECT_EQ(rt.hoverAt("A", 5, 45).cursor, 0);
    rt.dispatch([&] { rt.scene("A").control("Spot").setEnabled(true); });
    // Once enabled, Spot wins the hit test and its cursor shows.
    EXPECT_EQ(rt.hoverAt("A", 5, 5).cursor, 11);
}

TEST(Registry, TheSixteenWindows) {
    // windowTable lists every window's description, and windowOf finds one by its name.
    const auto& t = windowTable();
    ASSERT_EQ(t.size(), 16u);
    EXPECT_EQ(windowOf("Form1").widthPx(), 374);
    EXPECT_EQ(windowOf("Form1").heightPx(), 393);
    EXPECT_EQ(windowOf("Form3").border, Border::FixedToolWindow);
    EXPECT_FALSE(windowOf("Form3").taskbar);
    EXPECT_EQ(windowOf("Form2").icon, 42);
    EXPECT_EQ(windowOf("late").caption, "O několik hodin později ...");
    // Every client size is a whole number of pixels, a multiple of 15 twips, and Form3 is the only
    // window kept off the taskbar.
    for (const auto& w : t) {
        EXPECT_EQ(w.clientWidthTwips % 15, 0) << w.name;
        EXPECT_EQ(w.clientHeightTwips % 15, 0) << w.name;
        EXPECT_EQ(w.taskbar, w.name != "Form3") << w.name;
    }
}

// Each kind is made as its own class, and where the hit test, the painter
// and the keyboard find it follows from that class and the registry.
// The components' maker, telling which component each control asked for.
struct AskedMaker final : ComponentMaker {
    // asked collects the name of each component the control requests, in order; ask returns
    // nullptr, so no component is built.
    std::string asked;
    std::unique_ptr<Component> movie(const Control&) override { return ask("movie"); }
    std::unique_ptr<Component> midi(const Control&) override { return ask("midi"); }
    std::unique_ptr<Component> aniGif(const Control&) override { return ask("aniGif"); }
    std::unique_ptr<Component> ask(const char* what) {
        asked += what;
        return nullptr;
    }
};

TEST(Kinds, TheRegistryMakesEachKindAsItsOwnClass) {
    using L = Layer;
    // Each case pairs a description with what the control made from it must report: kind name,
    // layer, whether it takes focus and paints, and which component it asks for.
    struct Case {
        ControlDesc desc;
        const char* name;
        Layer layer;
        bool focusable, paints;
        const char* component;  // the component it asks for, empty for none
    } cases[] = {
        {label("K"), "Label", L::Graphic, false, true, ""},
        {image("K"), "Image", L::Graphic, false, true, ""},
        {frame("K"), "Frame", L::Windowed, false, true, ""},
        {shapeCtl("K"), "Shape", L::Never, false, true, ""},
        {line("K"), "Line", L::Never, false, true, ""},
        {checkBox("K"), "CheckBox", L::Windowed, true, true, ""},
        {optionButton("K"), "OptionButton", L::Windowed, true, true, ""},
        {listBox("K"), "ListBox", L::Windowed, true, true, ""},
        {timer("K", 100), "Timer", L::Never, false, false, ""},
        {moviePlayer("K"), "MoviePlayer", L::Windowed, false, true, "movie"},
        {midiControl("K"), "MidiControl", L::Never, false, false, "midi"},
        {aniGif("K"), "AniGif", L::Windowed, false, true, "aniGif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // kindInfo gives the registry entry for the kind, and its make builds the control from the
        // description.
        const KindInfo& info = kindInfo(c.desc.kind);
        EXPECT_EQ(info.kind, c.desc.kind);
        EXPECT_STREQ(kindName(c.desc.kind), c.name);
        const std::unique_ptr<Control> made = info.make(c.desc);
        EXPECT_EQ(made->kind(), c.desc.kind);
        EXPECT_EQ(made->layer(), c.layer);
        EXPECT_EQ(made->focusable(), c.focusable);
        // MidiControl has the layer Never, yet the check below expects the registry to count it as
        // windowed.
        EXPECT_EQ(made->paints(), c.paints);
        // What the hit test takes first, the painter paints above the rest.
        EXPECT_EQ(info.windowed, c.layer == L::Windowed || c.desc.kind == ControlKind::Midi);
        // Only list boxes keep entries, only timers tick, only component
        // kinds hold a component, each the one of its kind.
        EXPECT_EQ(dynamic_cast<kinds::ListBox*>(made.get()) != nullptr, c.desc.kind == ControlKind::ListBox);
        EXPECT_EQ(dynamic_cast<kinds::Timer*>(made.get()) != nullptr, info.periodic);
        // *c.component != 0 holds just when the expected component name is not empty.
        EXPECT_EQ(dynamic_cast<kinds::ComponentControl*>(made.get()) != nullptr, *c.component != 0);
        AskedMaker maker;
        // makeComponent is handed AskedMaker, so asked shows which maker method the control
        // called, and stays empty for kinds that hold no component.
        made->makeComponent(maker);
        EXPECT_EQ(maker.asked, c.component);
    }
}

}  // namespace
}  // namespace az

// A window is repainted only when something in it changed: a write of the
// value a control holds, or of a timer's Enabled, leaves it alone.
TEST(Repaint, OnlyWritesThatChangeSomethingMarkTheWindow) {
    using namespace az;
    // Each case is one write on a freshly started scene where L is visible with the caption
    // "design", T is disabled and List is empty; marks tells whether the window's dirty count must
    // rise.
    struct Case {
        const char* what;
        std::function<void(Runtime&)> write;
        bool marks;
    } cases[] = {
        {"same caption", [](Runtime& rt) { rt.scene("A").control("L").setCaption("design"); }, false},
        {"new caption", [](Runtime& rt) { rt.scene("A").control("L").setCaption("other"); }, true},
        {"visible again", [](Runtime& rt) { rt.scene("A").control("L").setVisible(true); }, false},
        {"hidden", [](Runtime& rt) { rt.scene("A").control("L").setVisible(false); }, true},
        {"enabled again", [](Runtime& rt) { rt.scene("A").control("L").setEnabled(true); }, false},
        {"timer started", [](Runtime& rt) { rt.scene("A").control("T").setEnabled(true); }, false},
        {"entry added", [](Runtime& rt) { rt.scene("A").control("List").addItem("design"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = scene("A");
        a.desc.controls = {label("L").text("design"), timer("T", 3000).disabled(), listBox("List")};
        Host h({a});
        Runtime& rt = h.runtime();
        rt.start("A");
        const WindowId id = rt.find("A")->window();
        // Only a rise of the dirty count matters, so it is read before the write and compared
        // after it.
        const int before = h.headless().windows().at(id).dirty;
        rt.dispatch([&] { c.write(rt); });
        EXPECT_EQ(h.headless().windows().at(id).dirty > before, c.marks);
    }
}

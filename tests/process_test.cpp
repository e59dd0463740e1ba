// The game's process under a real X server: SIGTERM ends it within half a
// second whatever it is doing (a dense tune, a compressed movie bomb, the
// fatal-error box up), SIGKILL too leaves nothing behind, and without a
// display it says so and ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cmath>

#include "app/program.h"
#include "assets/catalogue.h"
#include "assets/ids.h"
#include "runtime/sdl/process.h"
#include "runtime/sdl/sdl_window_system.h"
#include "runtime/steps.h"
#include "support/bad_media.h"

namespace az {
namespace {

namespace fs = std::filesystem;
using namespace az::testing;
using Clock = std::chrono::steady_clock;

const fs::path kProgram(AZ_PROGRAM_DIR);

// The processes under PID, its children and theirs.
void descendants(pid_t pid, std::set<pid_t>& out) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;)
            if (out.insert(child).second) descendants(child, out);
    }
}

bool gone(pid_t pid) {
    // Orphans come to us (we are their subreaper): reap them when they die.
    ::waitpid(pid, nullptr, WNOHANG);
    return ::kill(pid, 0) != 0;
}

// A process of the game, started from its own folder.
struct Running {
    pid_t pid = -1;
    std::string what;
    Clock::time_point started;
};

// How it ended: its status, how long after the signal, and what it left.
struct Ending {
    int status = 0;
    std::chrono::milliseconds took{};
    std::set<pid_t> left;
};

Ending endWith(const Running& r, int sig) {
    std::set<pid_t> family;
    descendants(r.pid, family);
    const auto sent = Clock::now();
    ::kill(r.pid, sig);
    Ending e;
    // Only a guard against a hang: the bound itself is checked below.
    while (::waitpid(r.pid, &e.status, WNOHANG) != r.pid) {
        if (Clock::now() - sent > std::chrono::seconds(10)) {
            ::kill(r.pid, SIGKILL);
            ::waitpid(r.pid, &e.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    e.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    // What it started goes with it (dying may take a moment under load).
    const auto ended = Clock::now();
    for (pid_t p : family) {
        while (!gone(p) && Clock::now() - ended < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!gone(p)) {
            e.left.insert(p);
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
    }
    return e;
}

class Process : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    static void TearDownTestSuite() { fs::remove_all(AZ_SCRATCH); }
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs an X server";
    }

    // A folder of its own beside the build, holding the program, its movie
    // decoder (unless DECODER is false), its pictures and drawings (each its
    // own link with EACHPICTURE, so that one can be put wrong) and its five
    // files but SKIP.
    // The program is called EXE there.
    fs::path folder(const std::string& skip, bool decoder = true, bool eachPicture = false,
                    const std::string& exe = "agent-zaza") {
        const fs::path dir = fs::path(AZ_SCRATCH) / std::to_string(folders_++);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::error_code ec;
        fs::create_hard_link(AZ_GAME, dir / exe, ec);
        if (ec) fs::copy_file(AZ_GAME, dir / exe);
        // The movie decoder is found beside the program.
        if (decoder) fs::create_symlink(kProgram / "agent-zaza-movie.so", dir / "agent-zaza-movie.so");
        if (eachPicture) {
            for (const char* set : {"assets", "art"}) {
                fs::create_directory(dir / set);
                for (const auto& e : fs::directory_iterator(kProgram / set))
                    fs::create_symlink(e.path(), dir / set / e.path().filename());
            }
        } else {
            fs::create_directory_symlink(kProgram / "assets", dir / "assets");
        }
        for (const char* f : {"intro.swf", "outro.swf", "01.mid", "02.mid", "03.mid"})
            if (f != skip) fs::copy_file(kProgram / f, dir / f, ec);
        return dir;
    }

    // The program in DIR, started with ARGS. What it says goes to said.txt
    // in that folder.
    static Running start(const fs::path& dir, const std::string& what, const char* audioDriver,
                         const std::vector<std::string>& args = {},
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         const std::string& program = "agent-zaza") {
        Running r{-1, what, Clock::now()};
        r.pid = ::fork();
        if (r.pid == 0) {
            ::setenv("SDL_AUDIODRIVER", audioDriver, 1);
            ::unsetenv("SDL_VIDEO_X11_WMCLASS");
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            std::freopen((dir / "said.txt").c_str(), "w", stderr);
            const std::string exe = (dir / program).string();
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        return r;
    }

    // The game in a folder of its own beside the build, with FILE replaced;
    // without its movie decoder when DECODER is false.
    Running game(const std::string& what, const std::string& file, const std::string& bytes, const char* audioDriver,
                 bool decoder = true) {
        const fs::path dir = folder(file, decoder);
        spit(dir / file, bytes);
        return start(dir, what, audioDriver);
    }

    // A process showing the fatal-error box, as the game does; it exits
    // with 0 when the box is closed.
    static Running errorBox(double scale = 1) {
        Running r{-1, "the fatal-error box", Clock::now()};
        r.pid = ::fork();
        if (r.pid == 0) {
            guardProcess();
            SdlWindowOptions o;
            o.scale = scale;
            SdlWindowSystem ws(o);
            endOnSignals();
            ws.fatalError("Run-time error: a test");
            ::_exit(0);
        }
        return r;
    }

    int folders_ = 0;
};

// Half a second from the signal to the end. Built with AddressSanitizer
// the game is several times bigger, and giving all that memory back takes
// the kernel longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kEndMs = 2 * 500;
#else
constexpr int kEndMs = 500;
#endif

void expectEndsAtOnce(const Running& r, int sig) {
    SCOPED_TRACE(r.what);
    ASSERT_GT(r.pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(r.pid, &status, WNOHANG), 0) << "it has ended by itself, status " << status;
    Ending e = endWith(r, sig);
    EXPECT_LE(e.took.count(), kEndMs) << "ms from the signal to the end";
    // Ended by the signal: killed by it, or exiting as the game does on it.
    const bool killed = WIFSIGNALED(e.status) && WTERMSIG(e.status) == sig;
    const bool exited = WIFEXITED(e.status) && WEXITSTATUS(e.status) == 128 + sig;
    EXPECT_TRUE(killed || exited) << "status " << e.status;
    EXPECT_TRUE(e.left.empty()) << e.left.size() << " processes of the game left behind";
}

// A connection of the test's own to the X server, to find the windows a
// process of the game shows.
// The windows of other processes come and go as it looks at them: what it
// asks of one that has gone fails, and that is all.
int windowGone(Display*, XErrorEvent*) { return 0; }

struct XServer {
    Display* dpy = XOpenDisplay(nullptr);
    XServer() { XSetErrorHandler(windowGone); }
    explicit XServer(const std::string& name) : dpy(XOpenDisplay(name.c_str())) { XSetErrorHandler(windowGone); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() {
        if (dpy) XCloseDisplay(dpy);
    }
    // A mapped window whose _NET_WM_PID is PID, or 0.
    ::Window windowOf(pid_t pid) {
        XSync(dpy, False);
        return find(DefaultRootWindow(dpy), pid);
    }
    ::Window waitForWindowOf(pid_t pid) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        for (;;) {
            if (::Window w = windowOf(pid)) return w;
            if (Clock::now() > until) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool hasWindowManager() {
        if (!dpy) return false;
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                              1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
                           n == 1;
        if (data) XFree(data);
        return found;
    }

private:
    ::Window find(::Window w, pid_t pid) {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XWindowAttributes a{};
        if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &n,
                               &after, &data) == Success &&
            data && n == 1 && pid_t(*reinterpret_cast<long*>(data)) == pid && XGetWindowAttributes(dpy, w, &a) &&
            a.map_state == IsViewable) {
            XFree(data);
            return w;
        }
        if (data) XFree(data);
        ::Window root, parent, *children = nullptr;
        unsigned int count = 0;
        ::Window found = 0;
        if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) found = find(children[i], pid);
            if (children) XFree(children);
        }
        return found;
    }
};

void sleepUntil(Clock::time_point t) { std::this_thread::sleep_until(t); }

// The status of PID, started at START, when it has ended by itself within
// LIMIT; killed after it, a failure.
int endedWithin(pid_t pid, Clock::time_point start, std::chrono::seconds limit) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() - start > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after " << limit.count() << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

TEST_F(Process, SigtermEndsTheGameAtOnceWhateverItDoes) {
    for (const char* f : {"intro.swf", "01.mid"})
        if (!fs::exists(kProgram / f)) GTEST_SKIP() << "the build has not made " << f;
    // All at once: the tunes play only when the menu comes, after 20 s.
    const std::string bomb = cwsBomb(64u << 20);
    Running inflating = game("the movie bomb inflating", "intro.swf", bomb, "dummy");
    Running bombed = game("the movie bomb loaded", "intro.swf", bomb, "dummy");
    Running million = game("a million notes, audio device", "01.mid", millionNotes(), "dummy");
    Running dense = game("a dense chord, audio device", "01.mid", chord(240000), "dummy");
    Running mute = game("a dense chord, no audio device", "01.mid", chord(240000), "no-such-driver");
    Running box = errorBox();

    sleepUntil(inflating.started + std::chrono::milliseconds(150));
    expectEndsAtOnce(inflating, SIGTERM);
    sleepUntil(bombed.started + std::chrono::seconds(3));
    expectEndsAtOnce(bombed, SIGTERM);
    sleepUntil(box.started + std::chrono::seconds(3));
    expectEndsAtOnce(box, SIGTERM);
    // The menu came at 19998 ms and plays what it can.
    for (Running* r : {&million, &dense, &mute}) {
        sleepUntil(r->started + std::chrono::seconds(22));
        expectEndsAtOnce(*r, SIGTERM);
    }
}

// Without its movie decoder the game says so in one line and goes on, the
// intro showing the player's colour.
TEST_F(Process, WithoutItsMovieDecoderOneLineAndTheGameGoesOn) {
    if (!fs::exists(kProgram / "intro.swf")) GTEST_SKIP() << "the build has not made intro.swf";
    Running r = game("no movie decoder", "intro.swf", slurp(kProgram / "intro.swf"), "dummy", false);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(::waitpid(r.pid, nullptr, WNOHANG), 0) << "it has ended";
    const std::string said = slurp(fs::path(AZ_SCRATCH) / std::to_string(folders_ - 1) / "said.txt");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("intro.swf: no movie decoder: "), std::string::npos) << said;
    expectEndsAtOnce(r, SIGTERM);
}

// A named pipe, a device or a folder in place of a picture, or of the
// drawing it is drawn from at a scale between the rendered sets: the game
// starts all the same and says so in one line.
TEST_F(Process, APictureOrDrawingPutWrongOneLineAndTheGameGoesOn) {
    const std::string drawing = "art/" + fs::path(drawingFile((kProgram / "art").string(), 1)).filename().string();
    const struct Case {
        std::string what, file;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"a named pipe for a picture", "assets/01.png", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, {}, "named pipe"},
        {"a link to /dev/zero for a picture",
         "assets/01.png",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         {},
         "device"},
        {"a named pipe for a drawing",
         drawing,
         [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         {"--scale", "1.5"},
         "named pipe"},
        {"a link to /dev/null for a drawing",
         drawing,
         [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         {"--scale", "1.5"},
         "device"},
        {"a folder for a drawing", drawing, [](const fs::path& p) { fs::create_directory(p); }, {"--scale", "1.5"}, "folder"},
    };
    std::vector<std::pair<Running, fs::path>> games;
    for (const Case& c : cases) {
        const fs::path dir = folder("", true, true);
        fs::remove(dir / c.file);
        c.make(dir / c.file);
        games.emplace_back(start(dir, c.what, "dummy", c.args), dir);
    }
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& [r, dir] = games[i];
        SCOPED_TRACE(r.what);
        sleepUntil(r.started + std::chrono::seconds(3));
        const std::string said = slurp(dir / "said.txt");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(cases[i].file + ": "), std::string::npos) << said;
        EXPECT_NE(said.find(cases[i].says), std::string::npos) << said;
        expectEndsAtOnce(r, SIGTERM);
    }
}

// Whatever the executable is called, its windows carry the class the
// desktop entry names, so that they group under it; a class the player sets
// in the environment stays.
TEST_F(Process, ItsWindowsKeepTheirClassWhateverTheExecutableIsCalled) {
    XServer x;
    ASSERT_TRUE(x.dpy);
    struct Case {
        const char* exe;
        const char* wmClass;  // set in the environment
        const char* expected;
    } cases[] = {
        {"agent-zaza", nullptr, "agent-zaza"},
        {"zaza-1.0.0-copy", nullptr, "agent-zaza"},
        {"agent-zaza", "my-games", "my-games"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + (c.wmClass ? std::string(" SDL_VIDEO_X11_WMCLASS=") + c.wmClass : ""));
        std::vector<std::pair<std::string, std::string>> env;
        if (c.wmClass) env.emplace_back("SDL_VIDEO_X11_WMCLASS", c.wmClass);
        Running r = start(folder("", true, false, c.exe), c.exe, "dummy", {}, env, c.exe);
        const ::Window w = x.waitForWindowOf(r.pid);
        XClassHint hint{};
        if (!w || !XGetClassHint(x.dpy, w, &hint)) {
            ADD_FAILURE() << "no window of the game";
        } else {
            EXPECT_STREQ(hint.res_name, c.expected);
            EXPECT_STREQ(hint.res_class, c.expected);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        expectEndsAtOnce(r, SIGTERM);
    }
}

TEST_F(Process, SigkillLeavesNoErrorBoxBehind) {
    Running box = errorBox();
    XServer x;
    ASSERT_TRUE(x.dpy);
    const ::Window w = x.waitForWindowOf(box.pid);
    EXPECT_NE(w, 0u) << "the box is on the screen";
    expectEndsAtOnce(box, SIGKILL);
    EXPECT_EQ(x.windowOf(box.pid), 0u) << "the box has gone with the process";
}

// The box goes, and the program with it, by the keys and buttons a player
// closes a message box with; at scale 2 its button lies twice as far in.
TEST_F(Process, TheErrorBoxClosesWithEnterEscapeOkOrItsCloseBox) {
    XServer x;
    ASSERT_TRUE(x.dpy);
    enum class How { Key, ClickOk, CloseBox };
    struct Case {
        const char* what;
        How how;
        KeySym key;
        double scale;
    } cases[] = {
        {"Enter", How::Key, XK_Return, 1},          {"Enter on the keypad", How::Key, XK_KP_Enter, 1},
        {"Escape", How::Key, XK_Escape, 1},         {"a click on OK", How::ClickOk, 0, 1},
        {"a click on OK at 2", How::ClickOk, 0, 2}, {"the close box", How::CloseBox, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Running box = errorBox(c.scale);
        const ::Window w = x.waitForWindowOf(box.pid);
        ASSERT_NE(w, 0u) << "the box is on the screen";
        XWindowAttributes a{};
        XGetWindowAttributes(x.dpy, w, &a);
        int rx = 0, ry = 0;
        ::Window child;
        XTranslateCoordinates(x.dpy, w, DefaultRootWindow(x.dpy), 0, 0, &rx, &ry, &child);
        switch (c.how) {
        case How::Key:
            XSetInputFocus(x.dpy, w, RevertToParent, CurrentTime);
            XSync(x.dpy, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            XTestFakeKeyEvent(x.dpy, XKeysymToKeycode(x.dpy, c.key), True, CurrentTime);
            XTestFakeKeyEvent(x.dpy, XKeysymToKeycode(x.dpy, c.key), False, CurrentTime);
            break;
        case How::ClickOk: {
            // The button stands centred, 12 px above the bottom, 23 px high.
            const int bx = rx + a.width / 2, by = ry + a.height - int(std::lround((12 + 11) * c.scale));
            XTestFakeMotionEvent(x.dpy, -1, bx, by, CurrentTime);
            XSync(x.dpy, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            XTestFakeButtonEvent(x.dpy, 1, True, CurrentTime);
            XTestFakeButtonEvent(x.dpy, 1, False, CurrentTime);
            break;
        }
        case How::CloseBox: {
            // What a window manager sends when its close box is clicked.
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = w;
            ev.xclient.message_type = XInternAtom(x.dpy, "WM_PROTOCOLS", False);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = long(XInternAtom(x.dpy, "WM_DELETE_WINDOW", False));
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(x.dpy, w, False, NoEventMask, &ev);
            break;
        }
        }
        XSync(x.dpy, False);
        int status = -1;
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (::waitpid(box.pid, &status, WNOHANG) != box.pid && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::kill(box.pid, 0) == 0) {
            ADD_FAILURE() << "the box is still up";
            expectEndsAtOnce(box, SIGKILL);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// An X server of the test's own, with or without a window manager.
struct PrivateDisplay {
    std::string name;
    pid_t server = -1, wm = -1;

    explicit PrivateDisplay(bool windowManager) {
        int n = 140;
        while (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") && n < 200) ++n;
        name = ":" + std::to_string(n);
        // It goes on when its last client leaves: no reset under the test.
        server = spawn({"Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
        if (!waitFor([&] { return XServer(name).dpy != nullptr; })) return;
        if (windowManager) {
            wm = spawn({"openbox", "--sm-disable"});
            waitFor([&] { return XServer(name).hasWindowManager(); });
        }
    }
    ~PrivateDisplay() {
        for (pid_t p : {wm, server})
            if (p > 0) {
                ::kill(p, SIGTERM);
                ::waitpid(p, nullptr, 0);
            }
    }

    pid_t spawn(std::vector<const char*> argv) {
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("DISPLAY", name.c_str(), 1);
            std::freopen("/dev/null", "w", stderr);
            ::execvp(argv[0], const_cast<char**>(argv.data()));
            ::_exit(127);
        }
        return pid;
    }
    template <class F>
    static bool waitFor(F ready) {
        for (int i = 0; i < 100; ++i) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

bool installed(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

// A click that unloads the window under the pointer, the pointer moving on
// a moment later: the X server may then tell of the window, or of the
// frame the window manager had put around it, after it has gone. No such
// report ends the game.
TEST_F(Process, AClickThatUnloadsTheWindowUnderThePointerNeverEndsTheGame) {
    for (const char* p : {"Xvfb", "openbox"}) ASSERT_TRUE(installed(p)) << p << " is not installed (scripts/setup installs it)";
    for (bool withWm : {true, false}) {
        SCOPED_TRACE(withWm ? "under openbox" : "without a window manager");
        PrivateDisplay display(withWm);
        std::optional<XServer> test(std::in_place, display.name);
        XServer& x = *test;
        ASSERT_TRUE(x.dpy);
        if (withWm) {
            ASSERT_TRUE(x.hasWindowManager());
        }
        fs::create_directories(AZ_SCRATCH);
        const fs::path said = fs::path(AZ_SCRATCH) / "x-errors.txt";
        const pid_t game = ::fork();
        if (game == 0) {
            std::freopen(said.c_str(), "w", stderr);
            // The game starts with Xlib's own handling of errors, not the test's.
            XSetErrorHandler(nullptr);
            XSetIOErrorHandler(nullptr);
            ::setenv("DISPLAY", display.name.c_str(), 1);
            guardProcess();
            // Two scenes, each a label over its whole client area whose
            // click shows the other and unloads its own.
            auto scene = [](const char* name, const char* other, int w, int h) {
                SceneDef s;
                s.desc = {windowOf(name), {label("Label1").at(0, 0, w, h).text("x").cursor(asset::HandCursor)}};
                s.onClick("Label1", {showScene(other), unloadScene()});
                return s;
            };
            std::vector<SceneDef> defs = {scene("Form3", "late", 3765, 1785), scene("late", "Form3", 9405, 7365)};
            SdlWindowOptions o;
            // The labels' pointing hand, a plain square here.
            o.images = [](int, int) { return CursorImage{std::vector<uint32_t>(32 * 32, 0xFF000000u), 32, 32, 0, 0}; };
            SdlWindowSystem ws(o);
            SteadyClock clock;
            Runtime rt(defs, ws, clock);
            rt.start("Form3");
            // However it comes about, the game's own connection hears of a
            // window that has gone: one of its own, destroyed as it is used.
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            SDL_GetWindowWMInfo(ws.sdlWindow(rt.find("Form3")->window()), &info);
            Display* own = info.info.x11.display;
            const ::Window gone = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 10, 10, 0, 0, 0);
            XDestroyWindow(own, gone);
            XMapWindow(own, gone);
            XSync(own, False);
            ws.run(rt, clock);
            ::_exit(3);
        }
        int rounds = 0;
        for (int round = 0; round < 20; ++round) {
            const ::Window w = x.waitForWindowOf(game);
            if (!w) break;
            int rx = 0, ry = 0;
            ::Window child;
            XTranslateCoordinates(x.dpy, w, DefaultRootWindow(x.dpy), 0, 0, &rx, &ry, &child);
            XTestFakeMotionEvent(x.dpy, -1, rx + 20, ry + 20, CurrentTime);
            XSync(x.dpy, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            XTestFakeButtonEvent(x.dpy, 1, True, CurrentTime);
            XTestFakeButtonEvent(x.dpy, 1, False, CurrentTime);
            XSync(x.dpy, False);
            // The pointer moves on as the window goes.
            for (int step = 0; step < 8; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 + 1));
                XTestFakeMotionEvent(x.dpy, -1, rx + 20 + 37 * step, ry + 20 + 11 * step, CurrentTime);
                XSync(x.dpy, False);
            }
            // Until the other window is there.
            for (int i = 0; i < 100 && x.windowOf(game) == w; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (x.windowOf(game) == w) break;
            ++rounds;
        }
        EXPECT_EQ(rounds, 20) << "rounds in which the click unloaded the window under the pointer";
        int status = 0;
        const bool alive = ::waitpid(game, &status, WNOHANG) == 0;
        EXPECT_TRUE(alive) << "the game has ended, status " << status << ": " << slurp(said);
        if (!alive) continue;
        // A lost connection to the X server still ends the game, in one line.
        test.reset();
        ::kill(display.server, SIGKILL);
        ::waitpid(display.server, nullptr, 0);
        display.server = -1;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (::waitpid(game, &status, WNOHANG) != game && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::kill(game, 0) == 0) {
            ADD_FAILURE() << "the game goes on without its X server";
            ::kill(game, SIGKILL);
            ::waitpid(game, nullptr, 0);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(slurp(said), "agent-zaza: lost the connection to the X server\n");
    }
}

// Under a Wayland compositor (weston nested in the test's X server) the
// game shows its windows itself; where it could not paint them it says so
// in one line and ends, never playing on unseen.
TEST_F(Process, UnderWaylandTheWindowsShowOrTheGameSaysWhyNot) {
    ASSERT_TRUE(installed("weston")) << "weston is not installed (scripts/setup installs it)";
    const fs::path runtime = fs::path(AZ_SCRATCH) / "wayland";
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const pid_t weston = ::fork();
    if (weston == 0) {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::freopen((runtime / "weston.txt").c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::execlp("weston", "weston", "--backend=x11-backend.so", "--socket=az-test", "--width=1024", "--height=768",
                 "--idle-time=0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool up = PrivateDisplay::waitFor([&] { return fs::exists(runtime / "az-test"); });
    // What the compositor shows is its own business; give its shell a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    struct Case {
        const char* what;
        bool presentable;
    } cases[] = {{"as it comes", true}, {"with no way to paint (SDL_FRAMEBUFFER_ACCELERATION=0)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!up) {
            ADD_FAILURE() << "weston did not start: " << slurp(runtime / "weston.txt");
            break;
        }
        const fs::path dir = folder("");
        std::vector<std::pair<std::string, std::string>> env = {
            {"XDG_RUNTIME_DIR", runtime.string()}, {"WAYLAND_DISPLAY", "az-test"}, {"SDL_VIDEODRIVER", "wayland"}};
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's EGL, unloaded by the time the game ends, leaves blocks
        // LeakSanitizer cannot even name: they are not the game's.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
#endif
        if (!c.presentable) env.emplace_back("SDL_FRAMEBUFFER_ACCELERATION", "0");
        // Each frame put on screen is told on this file.
        const fs::path frames = dir / "frames.txt";
        const int fd = ::open(frames.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        env.emplace_back("AZ_TRACE_FD", std::to_string(fd));
        Running r = start(dir, c.what, "dummy", {}, env);
        ::close(fd);
        int status = 0;
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (::waitpid(r.pid, &status, WNOHANG) == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string said = slurp(dir / "said.txt");
        if (c.presentable) {
            ASSERT_EQ(::kill(r.pid, 0), 0) << "the game has ended: " << said;
            EXPECT_NE(slurp(frames).find("present Form1 "), std::string::npos) << "no frame of the intro on screen";
            expectEndsAtOnce(r, SIGTERM);
        } else {
            if (::kill(r.pid, 0) == 0) {
                ADD_FAILURE() << "the game plays on unseen";
                expectEndsAtOnce(r, SIGKILL);
                continue;
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("cannot show the game's windows"), std::string::npos) << said;
        }
    }
    ::kill(weston, SIGTERM);
    ::waitpid(weston, nullptr, 0);
}

TEST_F(Process, WithoutADisplayOneLineAndExitOne) {
    if (!fs::exists(AZ_GAME)) GTEST_SKIP();
    struct Case {
        const char* display;
    } cases[] = {{nullptr}, {":9999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "no DISPLAY");
        const std::string err = (fs::path(AZ_SCRATCH) / "no-display.txt").string();
        fs::create_directories(AZ_SCRATCH);
        const auto start = Clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (c.display)
                ::setenv("DISPLAY", c.display, 1);
            else
                ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("SDL_VIDEODRIVER");
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::freopen(err.c_str(), "w", stderr);
            ::execl(AZ_GAME, AZ_GAME, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const int status = endedWithin(pid, start, std::chrono::seconds(2));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        const std::string said = slurp(err);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("display"), std::string::npos) << said;
    }
}

// Without its pictures the game shows nothing: it says in one line where
// it looked for them, and ends with 1.
TEST(Program, WithoutItsPicturesOneLineNamingWhereItLookedAndExitOne) {
    const fs::path dir = fs::path(AZ_SCRATCH) / "no-data" / "bin";
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir);
    std::error_code ec;
    fs::create_hard_link(AZ_GAME, dir / "agent-zaza", ec);
    if (ec) fs::copy_file(AZ_GAME, dir / "agent-zaza");
    // The movies and tunes are no pictures.
    for (const char* f : {"intro.swf", "01.mid"}) fs::copy_file(kProgram / f, dir / f, ec);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::freopen((dir / "said.txt").c_str(), "w", stderr);
        const std::string exe = (dir / "agent-zaza").string();
        ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int status = endedWithin(pid, start, std::chrono::seconds(5));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string said = slurp(dir / "said.txt");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const auto candidates = dataFolderCandidates(dir);
    EXPECT_GE(candidates.size(), 2u);
    for (const fs::path& c : candidates) EXPECT_NE(said.find((c / "assets").string()), std::string::npos) << said;
    fs::remove_all(dir.parent_path());
}

// The gallery writes into the folder it is given; an option is never taken
// for one (a player asking for --help got a folder of that name).
TEST(Program, TheGalleryTakesNoOptionForItsFolder) {
    const fs::path dir = fs::path(AZ_SCRATCH) / "gallery-options";
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* stream;  // where the usage line goes
    };
    const Case cases[] = {
        {{"--help"}, 0, "out.txt"}, {{"-h"}, 0, "out.txt"},     {{"--scale"}, 2, "err.txt"},
        {{}, 2, "err.txt"},         {{"a", "b"}, 2, "err.txt"},
    };
    for (const Case& c : cases) {
        const auto start = Clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::freopen("out.txt", "w", stdout);
            std::freopen("err.txt", "w", stderr);
            std::vector<char*> argv{const_cast<char*>(AZ_GALLERY)};
            for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(AZ_GALLERY, argv.data());
            ::_exit(127);
        }
        const int status = endedWithin(pid, start, std::chrono::seconds(10));
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit) << shown << ": " << status;
        EXPECT_NE(slurp(dir / c.stream).find("usage: agent-zaza-gallery OUTDIR"), std::string::npos) << shown;
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_TRUE(entry.path().filename() == "out.txt" || entry.path().filename() == "err.txt")
                << shown << " made " << entry.path();
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace az

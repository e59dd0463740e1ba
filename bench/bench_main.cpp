// ./scripts/bench: how fast and light the game is, each figure beside a
// floor measured in the same run. In-process figures are Google Benchmark
// loops; whole-process figures run the programs in build/bin and watch them
// through /proc and the frame trace they write on AZ_TRACE_FD.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <cairo.h>
#include <fluidsynth.h>
#include <time.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/host.h"
#include "app/program.h"
#include "assets/catalogue.h"
#include "runtime/painter.h"
#include "runtime/sdl/sdl_window_system.h"
#include "scenes/scenes.h"

namespace {

// ------------------------------------------------------------ the table

struct Figure {
    // A table row: a NAN value or floor prints as a dash and leaves the ratio out, and an empty
    // floorName prints the floor column as a dash even when floor holds a number.
    std::string name;
    double value = NAN, floor = NAN;
    std::string unit, floorName, goal;
};
// Rows are kept in the order figure() is called, which is the order the benchmarks finish, and
// printTable prints them once all have run.
std::vector<Figure> figures;

// GOAL is free text printed as given; an empty one prints as a dash.
void figure(std::string name, double value, std::string unit, double floor, std::string floorName, std::string goal = "") {
    figures.push_back({std::move(name), value, floor, std::move(unit), std::move(floorName), std::move(goal)});
}

std::string num(double v, const std::string& unit) {
    if (std::isnan(v)) return "—";
    char buf[64];
    // The more digits before the point, the fewer after it: 123.4 prints as "123 ms", 12.34 as
    // "12.3 ms" and 1.234 as "1.23 ms".
    const int prec = std::fabs(v) >= 100 ? 0 : std::fabs(v) >= 10 ? 1 : 2;
    std::snprintf(buf, sizeof buf, "%.*f %s", prec, v, unit.c_str());
    return buf;
}

void printTable() {
    std::printf("\n| Figure | Now | Floor (same run) | Ratio | Goal |\n|---|---|---|---|---|\n");
    for (const Figure& f : figures) {
        std::string ratio = "—";
        // The ratio needs both numbers and a positive floor; 60 ms over a 40 ms floor prints
        // "1.50x".
        if (!std::isnan(f.value) && !std::isnan(f.floor) && f.floor > 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2fx", f.value / f.floor);
            ratio = buf;
        }
        std::string floor = f.floorName.empty() ? "—" : num(f.floor, f.unit) + " " + f.floorName;
        std::printf("| %s | %s | %s | %s | %s |\n", f.name.c_str(), num(f.value, f.unit).c_str(), floor.c_str(), ratio.c_str(),
                    f.goal.empty() ? "—" : f.goal.c_str());
    }
    // After the table comes the machine: the kernel from uname, the first "model name" line of
    // /proc/cpuinfo and the one-minute load average.
    struct utsname u {};
    uname(&u);
    std::string cpu;
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.rfind("model name", 0) == 0) {
            // The text after the colon, where find(':') + 2 skips the colon and the space after
            // it.
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    double load[3] = {0, 0, 0};
    // Only load[0], the one-minute average, is printed; it stays 0 if getloadavg fails.
    getloadavg(load, 3);
    std::printf("\nMachine: %s, %ld cores, %s %s; load average %.2f during the run.\n", cpu.c_str(),
                sysconf(_SC_NPROCESSORS_ONLN), u.sysname, u.release, load[0]);
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    // Even counts average the middle two: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives 2.5. V is
    // taken by value, so sorting leaves the caller's vector as it was.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ------------------------------------------------------ whole processes

std::string binDir;    // build/bin
std::string benchDir;  // the sources' bench/
std::string tmpDir;

// Uses the same clock as bare_window's trace, steady_clock since its epoch in ns, so the monoNs of
// its frames compare directly with this.
int64_t monoNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One parsed trace line "present SCENE GAME MONO": the scene, the child's game time in ms and the
// child's steady clock in ns when the frame went on screen.
struct Present {
    std::string scene;
    int64_t gameMs = 0, monoNs = 0;
};

// A program run under watch: its stdout and stderr go to /dev/null, and the write end of a pipe
// reaches it through AZ_TRACE_FD so its frame lines can be read here. Destroying a Child kills it
// if it still runs.
class Child {
public:
    // With SDL's dummy audio driver; with none named (AUDIO empty) SDL tries
    // every driver, as on a machine without sound.
    explicit Child(const std::vector<std::string>& argv, const char* audio = "dummy") {
        int fds[2];
        // O_CLOEXEC keeps both ends out of the exec'd program; the child hands on one deliberate
        // copy below.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        // Taken before the fork, so start-up figures measured from started() include fork and
        // exec.
        started_ = monoNs();
        pid_ = fork();
        if (pid_ == 0) {
            // Its number reaches the program through AZ_TRACE_FD, while the original write end
            // closes on exec.
            const int w = dup(fds[1]);  // without close-on-exec
            setenv("AZ_TRACE_FD", std::to_string(w).c_str(), 1);
            // An empty AUDIO also removes an SDL_AUDIODRIVER inherited from this process, so SDL
            // chooses for itself.
            if (*audio)
                setenv("SDL_AUDIODRIVER", audio, 1);
            else
                unsetenv("SDL_AUDIODRIVER");
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            // Args[0] must be a full path, since execv does not search PATH; _exit(127) runs only
            // if the exec failed, and wait() reads it back as status 127.
            execv(args[0], args.data());
            _exit(127);
        }
        // The parent keeps only the read end, so the pipe gives end of file once the child has
        // exited.
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Child() {
        stop();
        if (fd_ >= 0) close(fd_);
    }

    pid_t pid() const { return pid_; }
    int64_t started() const { return started_; }
    const std::vector<Present>& presents() const { return presents_; }

    // The first frame of SCENE, reading the trace for up to MS until it comes.
    std::optional<Present> waitFor(const std::string& scene, int ms) {
        // This is the deadline in ns. Each pass first looks through frames already read, so a
        // second call for a scene already seen returns at once.
        const int64_t until = monoNs() + int64_t(ms) * 1000000;
        for (;;) {
            for (const Present& p : presents_)
                if (p.scene == scene) return p;
            const int64_t left = until - monoNs();
            // Polls for at most the time left, plus 1 ms so it never polls for 0. A timeout or the
            // end of the trace gives nullopt.
            if (left <= 0 || !readSome(int(left / 1000000) + 1)) return std::nullopt;
        }
    }
    // Reads the trace for MS (the child goes on meanwhile). Each read waits
    // at most the time left, for a frame or for the end of the trace.
    void drain(int ms) {
        const int64_t until = monoNs() + int64_t(ms) * 1000000;
        // Keeps reading until the deadline whatever readSome returns; once the trace has ended,
        // readSome sleeps out each wait instead of spinning.
        for (int64_t left; (left = until - monoNs()) > 0;) readSome(int(left / 1000000) + 1);
    }
    // Until game time T of the child (from its first frame).
    void drainUntilGame(int64_t t) {
        // A first frame is needed to map game time onto this clock; without one this returns at
        // once.
        if (presents_.empty()) return;
        const Present& p = presents_.front();
        // Game time is taken to run with the steady clock from the first frame: a first frame at
        // game 0 ms and mono M puts game 2000 ms at M + 2,000,000,000 ns.
        const int64_t at = p.monoNs + (t - p.gameMs) * 1000000;
        const int64_t left = at - monoNs();
        // A moment already past reads nothing, and truncating to whole ms can leave up to 1 ms
        // unread.
        if (left > 0) drain(int(left / 1000000));
    }

    // CPU time of all its threads so far, ns.
    int64_t cpuNs() const {
        int64_t total = 0;
        const std::string dir = "/proc/" + std::to_string(pid_) + "/task";
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                if (e->d_name[0] == '.') continue;
                std::ifstream in(dir + "/" + e->d_name + "/schedstat");
                int64_t ns = 0;
                if (in >> ns) total += ns;
            }
            closedir(d);
        }
        return total;
    }
    double rssMb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
        // NAN when the process is gone or has no such line, which the table shows as a dash.
        return NAN;
    }

    // Waits for the end; the exit status, and the peak memory in MB.
    int wait(double* peakMb = nullptr) {
        int status = 0;
        rusage ru{};
        // Wait4 also returns the child's resource use; ru_maxrss is in kB on Linux, hence the /
        // 1024 for MB.
        wait4(pid_, &status, 0, &ru);
        // Marks it reaped, so stop() and the destructor neither signal nor wait again.
        pid_ = -1;
        if (peakMb) *peakMb = ru.ru_maxrss / 1024.0;
        // A death by signal shows as 128 plus its number, as a shell reports it: SIGKILL gives
        // 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void stop() {
        // Does nothing once the child has been waited for or stopped.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // Waits up to MS for trace bytes and parses every complete line. It returns false on timeout,
    // and also at the end of the trace after sleeping MS, so callers looping to a deadline do not
    // spin.
    bool readSome(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return false;
        }
        // Lines can arrive split across reads; the unfinished tail stays in partial_ until its
        // newline comes.
        partial_.append(buf, size_t(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            std::istringstream line(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
            std::string word;
            Present pr;
            long long g = 0, m = 0;
            // Lines that do not start with "present" or lack any of the four fields are dropped.
            if (line >> word >> pr.scene >> g >> m && word == "present") {
                pr.gameMs = g;
                pr.monoNs = m;
                presents_.push_back(pr);
            }
        }
        return true;
    }

    // -1 once reaped or stopped.
    pid_t pid_ = -1;
    // The read end of the trace pipe.
    int fd_ = -1;
    int64_t started_ = 0;
    // Bytes after the last newline read so far.
    std::string partial_;
    std::vector<Present> presents_;
};

// % of one core used between two samples.
struct CpuMeter {
    // Holds a reference, so the Child must outlive the meter.
    const Child& c;
    int64_t cpu0, wall0;
    explicit CpuMeter(const Child& ch) : c(ch), cpu0(ch.cpuNs()), wall0(monoNs()) {}
    // CPU ns over wall ns since construction: 500 ms of CPU in 10 s is 5 %, and anything above 100
    // means more than one core was busy.
    double percent() const { return 100.0 * double(c.cpuNs() - cpu0) / double(monoNs() - wall0); }
};

// The time from the bare window's first frame to its second. BM_StartUp sets it and BM_Session
// reads it, so it stays NAN if BM_StartUp did not run.
double bareFloorMenuMs = NAN;

// The floor of a scene with music: the menu's tune synthesised alone, as
// the game does it, from FROM to TO ms of the tune; % of a core.
double tuneAloneCpu(int fromMs, int toMs) {
    const char* font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    // Without this soundfont there is no floor, and the row shows a dash.
    if (access(font, R_OK) != 0) return NAN;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    double percent = NAN;
    if (fluid_synth_sfload(synth, font, 1) != FLUID_FAILED &&
        fluid_player_add(player, (binDir + "/01.mid").c_str()) == FLUID_OK) {
        fluid_player_play(player);
        // Interleaved stereo: 2048 frames of two floats, with left at even and right at odd
        // indices (offsets 0 and 1, stride 2).
        std::vector<float> buf(2 * 2048);
        auto render = [&](int ms) {
            // Renders MS of audio at 44100 Hz in blocks of at most 2048 frames: 10000 ms is 441000
            // frames, which is 215 full blocks and one of 680.
            for (int64_t left = int64_t(ms) * 44100 / 1000; left > 0; left -= 2048)
                fluid_synth_write_float(synth, int(std::min<int64_t>(left, 2048)), buf.data(), 0, 2, buf.data(), 1, 2);
        };
        // Renders up to FROM untimed, so that only the chosen span of the tune is measured.
        render(fromMs);
        timespec a{}, b{};
        // Uses thread CPU time, so only the synthesis on this thread counts.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        render(toMs - fromMs);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        const double ns = double(b.tv_sec - a.tv_sec) * 1e9 + double(b.tv_nsec - a.tv_nsec);
        // CPU ns over the span's length: 500 ms of CPU over a 10000 ms span gives 5 %.
        percent = 100.0 * ns / (double(toMs - fromMs) * 1e6);
    }
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return percent;
}

void BM_StartUp(benchmark::State& state) {
    std::vector<double> game, mute, bare, bareMenu;
    for (auto _ : state) {
        // Seven rounds, each running the bare window, then the game with the dummy driver, then
        // the game with no driver named, one after another.
        for (int i = 0; i < 7; ++i) {
            {
                // Each Child sits in its own block, so it is killed and reaped before the next one
                // starts.
                Child b({binDir + "/az-bare-window"});
                auto intro = b.waitFor("Intro", 10000);
                auto menu = b.waitFor("Menu", 10000);
                // Time from the fork to the first frame, in ms.
                if (intro) bare.push_back((intro->monoNs - b.started()) / 1e6);
                // The bare floor for a second window, kept for BM_Session's menu row.
                if (intro && menu) bareMenu.push_back((menu->monoNs - intro->monoNs) / 1e6);
            }
            {
                Child g({binDir + "/agent-zaza"});
                if (auto p = g.waitFor("Form1", 10000)) game.push_back((p->monoNs - g.started()) / 1e6);
            }
            {
                Child g({binDir + "/agent-zaza"}, "");
                if (auto p = g.waitFor("Form1", 10000)) mute.push_back((p->monoNs - g.started()) / 1e6);
            }
        }
        // With manual time, the run's reported time is the game's median start-up, in seconds.
        state.SetIterationTime(median(game) / 1000);
    }
    figure("start-up to the first frame of `Form1` on screen (median of 7)", median(game), "ms", median(bare), "bare SDL window",
           "≤ 1.5x");
    figure("the same with no audio device, every driver tried (median of 7)", median(mute), "ms", median(bare), "bare SDL window",
           "≤ 1.5x");
    bareFloorMenuMs = median(bareMenu);
}

// The front end and a story scene in real windows, real time, with an
// audio device (SDL's dummy driver), beside a bare window program.
// The driver running a session script of bench/ in real windows.
std::vector<std::string> session(const std::string& script) {
    // Runs the script driver in real windows on a script from bench/.
    return {binDir + "/agent-zaza-script", "--windows", benchDir + "/" + script};
}

// Whether the game and the bare window both came up; the benchmark is
// skipped when not.
bool cameUp(benchmark::State& state, Child& g, Child& bare) {
    // Both programs are already running; each gets up to 10 s to show its frame.
    if (g.waitFor("Form1", 10000) && bare.waitFor("Menu", 10000)) return true;
    state.SkipWithError("the game or the bare window did not come up");
    return false;
}

// Waits for the session's end; the benchmark is skipped when it failed.
void finish(benchmark::State& state, Child& g) {
    const bool passed = g.wait() == 0;
    // The figures carry the session's results; the iteration time is a nominal second.
    state.SetIterationTime(1);
    if (!passed) state.SkipWithError("the session's script failed");
}

void BM_Session(benchmark::State& state) {
    for (auto _ : state) {
        Child bare({binDir + "/az-bare-window"});
        Child g(session("session.azs"));
        if (!cameUp(state, g, bare)) return;
        // The game times below follow session.azs; sampling from game 2000 to 12000 ms gives the
        // 10 s intro figure.
        g.drainUntilGame(2000);
        // The bare window is sampled over the same wall interval, while it sleeps in its event
        // wait.
        CpuMeter intro(g), introFloor(bare);
        g.drainUntilGame(12000);
        const double introCpu = intro.percent(), introBare = introFloor.percent();
        // Form2 is the menu; its first frame's game time minus 19998 is the delay from that tick
        // to the menu.
        auto menu = g.waitFor("Form2", 15000);
        g.drainUntilGame(20500);
        CpuMeter music(g), musicFloor(bare);
        g.drainUntilGame(30500);
        const double musicCpu = music.percent(), musicBare = musicFloor.percent();
        const double menuRss = g.rssMb(), bareRss = bare.rssMb();
        // The credits from 31000 on: how often their window is painted.
        g.drainUntilGame(33600);
        int creditFrames = 0;
        // Counts Form4 frames from game 31500 to 33500 ms, so half the count is per second; the
        // row compares that with 10 a second.
        for (const Present& p : g.presents()) creditFrames += p.scene == "Form4" && p.gameMs >= 31500 && p.gameMs < 33500;
        // The house after the hippie's talk: Timer6 repeats every 3000 ms,
        // and the menu's tune plays on behind it.
        g.waitFor("Form6", 15000);
        // Game 59500 to 69500 ms gives 10 s in Form6.
        g.drainUntilGame(59500);
        CpuMeter busy(g);
        g.drainUntilGame(69500);
        const double storyCpu = busy.percent();
        const double storyRss = g.rssMb();
        // With AZ_BENCH_DEBUG set, every parsed frame is dumped to stderr.
        if (std::getenv("AZ_BENCH_DEBUG"))
            for (const Present& p : g.presents())
                std::fprintf(stderr, "present %s %lld\n", p.scene.c_str(), static_cast<long long>(p.gameMs));
        // Waits for the script to end before any row is added.
        finish(state, g);

        figure("CPU during the intro movie, 10 s", introCpu, "%", introBare, "bare window idle");
        // Without Form2 in time, there is no menu row.
        if (menu)
            figure("from the 19998 ms tick to the menu on screen", double(menu->gameMs - 19998), "ms", bareFloorMenuMs,
                   "bare: a second window", "≤ 30 ms");
        figure("CPU in the menu with music, 10 s", musicCpu, "%", musicBare, "bare window idle", "≤ 3 %");
        figure("resident memory at the menu with music", menuRss, "MB", bareRss, "bare window", "≤ 120 MB");
        figure("credits: repaints per second (banner frame every 100 ms)", creditFrames / 2.0, "/s", 10, "banner frames/s",
               "= banner");
        // The floor synthesises 39500 to 49500 ms of the tune in this process.
        figure("CPU in a story scene (`Form6`, `Timer6` repeating), the menu's tune playing, 10 s", storyCpu, "%",
               tuneAloneCpu(39500, 49500), "the tune synthesised alone");
        figure("resident memory in that story scene", storyRss, "MB", bareRss, "bare window");
    }
}

// The same story scene with music switched off on the options scene.
void BM_QuietSession(benchmark::State& state) {
    for (auto _ : state) {
        Child bare({binDir + "/az-bare-window"});
        Child g(session("session-quiet.azs"));
        if (!cameUp(state, g, bare)) return;
        // Allows up to 40 s for the scene, then samples game 47000 to 57000 ms.
        g.waitFor("Form6", 40000);
        g.drainUntilGame(47000);
        CpuMeter idle(g), idleFloor(bare);
        g.drainUntilGame(57000);
        const double idleCpu = idle.percent(), idleBare = idleFloor.percent();
        finish(state, g);
        figure("CPU idle in a story scene (`Form6`, `Timer6` repeating), music off, 10 s", idleCpu, "%", idleBare,
               "bare window idle", "≤ 0.3 %");
    }
}

// The walkthrough without the media: its expectations of music, sound and
// movies left out. With PAINT, every scene shown is also painted.
// The lines of a script, those of its included scripts in their place (the
// copy is run from elsewhere, where the includes are not found).
void scriptLines(const std::string& path, std::vector<std::string>& lines) {
    // Includes are expanded in place by recursion, relative to the including script's folder. A
    // file that cannot be opened adds no lines.
    std::ifstream in(path);
    const std::string folder = path.substr(0, path.rfind('/'));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string cmd, file;
        words >> cmd >> file;
        if (cmd == "include")
            scriptLines(folder + "/" + file, lines);
        else
            lines.push_back(line);
    }
}

// Writes a copy of the story script to tmpDir and returns its path. GAMEMS gets the sum of its
// "wait" lines: waits of 500 and 1500 give 2000.
std::string walkthrough(bool media, bool paint, int64_t* gameMs) {
    std::vector<std::string> lines;
    scriptLines(benchDir + "/../tests/scripts/story-complete.azs", lines);
    std::ostringstream out;
    *gameMs = 0;
    int shot = 0;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string cmd, subject, state;
        words >> cmd >> subject >> state;
        if (cmd == "wait") *gameMs += std::atoll(subject.c_str());
        // Without media, "expect music/sound/movie" lines are left out, since no media runs to
        // meet them.
        if (!media && cmd == "expect" && (subject == "music" || subject == "sound" || subject == "movie")) continue;
        out << line << "\n";
        // With PAINT, each "expect X shown" is followed by a screenshot of X to shot0.png,
        // shot1.png, and so on in tmpDir.
        if (paint && cmd == "expect" && state == "shown")
            out << "screenshot " << subject << " " << tmpDir << "/shot" << shot++ << ".png\n";
    }
    // The name tells the four variants apart: walk, walk-paint, walk-nomedia and
    // walk-nomedia-paint.
    const std::string path = tmpDir + (media ? "/walk" : "/walk-nomedia") + (paint ? "-paint" : "") + ".azs";
    std::ofstream(path) << out.str();
    return path;
}

void BM_Walkthrough(benchmark::State& state) {
    int64_t gameMs = 0;
    // Both calls set gameMs to the same sum, since wait lines are counted before any line is
    // dropped.
    const std::string withMedia = walkthrough(true, false, &gameMs);
    const std::string without = walkthrough(false, false, &gameMs);
    std::vector<double> walk, floor;
    bool failed = false;
    for (auto _ : state) {
        // Three pairs, each running the floor (--no-media on the stripped script) before the full
        // run.
        for (int i = 0; i < 3; ++i) {
            {
                Child c({binDir + "/agent-zaza-script", "--no-media", without});
                // Timed from after the fork to the reaped exit, so the fork itself is not counted.
                const int64_t t0 = monoNs();
                failed |= c.wait() != 0;
                floor.push_back((monoNs() - t0) / 1e6);
            }
            {
                Child c({binDir + "/agent-zaza-script", withMedia});
                const int64_t t0 = monoNs();
                failed |= c.wait() != 0;
                walk.push_back((monoNs() - t0) / 1e6);
            }
        }
        state.SetIterationTime(median(walk) / 1000);
    }
    // A failure in any run skips the benchmark, but the rows are still added.
    if (failed) state.SkipWithError("the walkthrough failed");
    figure("the whole story headless, " + std::to_string(gameMs / 1000) + " s of game time (median of 3)", median(walk), "ms",
           median(floor), "media off", "< 500 ms");
    // Per second of game time: 400 ms over 800 s of game is 0.5 ms.
    figure("the same per second of game time", median(walk) / (gameMs / 1000.0), "ms", median(floor) / (gameMs / 1000.0),
           "media off");
}

void BM_EveryScene(benchmark::State& state) {
    int64_t gameMs = 0;
    const std::string painted = walkthrough(true, true, &gameMs);
    double peak = NAN, barePeak = NAN;
    for (auto _ : state) {
        Child bare({binDir + "/az-bare-window"});
        // The bare window's RSS is sampled once it has shown its second window.
        bare.waitFor("Menu", 10000);
        barePeak = bare.rssMb();
        // --audio-out writes the music to a WAV file in tmpDir, which is removed with the folder
        // at the end.
        Child c({binDir + "/agent-zaza-script", "--audio-out", tmpDir + "/walk.wav", painted});
        // Wait reports the child's peak resident set in MB.
        if (c.wait(&peak) != 0) state.SkipWithError("the painted walkthrough failed");
        state.SetIterationTime(1);
    }
    figure("peak resident memory, every scene visited and painted, music recorded", peak, "MB", barePeak, "bare window");
}

// ------------------------------------------------------------ in process

const az::SceneDef* largestScene(const std::vector<az::SceneDef>& defs) {
    // Picks the scene whose window has the most pixels; a tie keeps the earlier one, and an empty
    // list gives null.
    const az::SceneDef* best = nullptr;
    for (const auto& d : defs)
        if (!best ||
            d.desc.window.widthPx() * d.desc.window.heightPx() > best->desc.window.widthPx() * best->desc.window.heightPx())
            best = &d;
    return best;
}

double paintMs = NAN, blitMs = NAN;
std::string paintedScene;

void BM_RepaintLargestScene(benchmark::State& state) {
    az::Catalogue cat(AZ_ASSET_DIR);
    auto defs = az::gameScenes();
    // The name is copied before defs is moved into the host.
    const std::string name = largestScene(defs)->desc.window.name;
    az::HostOptions options;
    options.pictures = &cat;
    az::Host host(std::move(defs), options);
    host.runtime().start(name);
    const az::Scene& s = *host.runtime().find(name);
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.windowDesc().widthPx(), s.windowDesc().heightPx());
    // One paint before timing, so decoding the pictures stays out of the loop.
    az::paintScene(host.runtime(), s, target);  // the pictures decoded first
    for (auto _ : state) {
        az::paintScene(host.runtime(), s, target);
        // The flush completes the drawing, so each iteration includes it.
        cairo_surface_flush(target);
    }
    cairo_surface_destroy(target);
    // Kept for the row's name, which main adds after all runs.
    paintedScene = name;
}

// The floor: copying a whole window's worth of pixels once.
void BM_BlitFloor(benchmark::State& state) {
    auto defs = az::gameScenes();
    const az::WindowDesc& w = largestScene(defs)->desc.window;
    // RGB24 onto ARGB32 at the window's size: one paint of a whole window's pixels, the least a
    // full repaint could cost.
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w.widthPx(), w.heightPx());
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w.widthPx(), w.heightPx());
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    cairo_surface_destroy(src);
    cairo_surface_destroy(target);
}

// The whole-process benchmarks run once, timed by hand. They run in the order listed here, so
// BM_StartUp comes before BM_Session, which reads bareFloorMenuMs.
BENCHMARK(BM_StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walkthrough)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Session)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuietSession)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// In-process loops run for at least 1 s each; TableReporter picks up their per-iteration times.
BENCHMARK(BM_RepaintLargestScene)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BlitFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ------------------------------------------------ timers and the idle loop

// A plain 200 x 200 scene "A".
az::SceneDef plainScene() {
    az::SceneDef d;
    d.desc.window = az::WindowDesc{"A", "A", 3000, 3000, az::Border::FixedSingle, 0, 0, 0, true};
    return d;
}

// A component that counts the commands its control is given.
class Counter : public az::Component {
public:
    explicit Counter(int& count) : count_(count) {}
    // Every property set on the control counts as one command.
    void setProperty(std::string_view, const az::Value&) override { ++count_; }
    void call(std::string_view) override {}
    std::optional<az::Value> property(std::string_view) const override { return std::nullopt; }

private:
    int& count_;
};

// Ten minutes of game time headless, a timer ticking every 3000 ms.
void BM_TenMinutesOfTimers(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        az::SceneDef d = plainScene();
        // Timer T fires every 3000 ms and sets the Command of Ticks, and the Counter counts each
        // time.
        d.desc.controls = {az::timer("T", 3000), az::midiControl("Ticks")};
        int ticks = 0;
        d.onTimer("T", {az::set("Ticks", "Command", "Tick")});
        az::HostOptions counted;
        // The host makes components through this, each sharing the one count.
        counted.components = [&ticks](const az::Scene&, const az::Control&) { return std::make_unique<Counter>(ticks); };
        az::Host host({d}, counted);
        host.runtime().start("A");
        const int64_t t0 = monoNs();
        // 600 waits of 1000 ms is 600 s of game time, in which a 3000 ms timer ticks 200 times.
        for (int i = 0; i < 600; ++i) host.wait(1000);
        ms.push_back((monoNs() - t0) / 1e6);
        if (ticks != 200) state.SkipWithError("the timer did not tick 200 times");
        state.SetIterationTime(ms.back() / 1000);
    }
    figure("ten minutes of game time headless, a timer every 3 s (median of 5)", median(ms), "ms", NAN, "", "< 1000 ms");
}

// The window system with a shown window and nothing due: the loop sleeps
// in the event wait.
void BM_IdleWindow(benchmark::State& state) {
    double cpuPercent = NAN;
    for (auto _ : state) {
        az::HostOptions windows;
        windows.display = az::HostOptions::Display::Windows;
        az::Host host({plainScene()}, windows);
        host.runtime().start("A");
        // Settles before sampling, so start-up work stays out of the measured 2 s.
        host.settle();
        const std::clock_t cpu0 = std::clock();
        const int64_t t0 = monoNs();
        host.wait(2000);
        // Std::clock is this whole process's CPU time: 0.1 s of CPU over 2 s of wall time is 5 %.
        cpuPercent = 100.0 * (double(std::clock() - cpu0) / CLOCKS_PER_SEC) / ((monoNs() - t0) / 1e9);
        state.SetIterationTime(1);
    }
    figure("CPU of the window loop idle in process, nothing due, 2 s", cpuPercent, "%", NAN, "", "< 25 %");
}

BENCHMARK(BM_TenMinutesOfTimers)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Google Benchmark's own report, and the in-process times for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Rfind(name, 0) is a prefix test, so the name also matches with a suffix Google Benchmark
    // appends, such as /min_time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double ms = r.GetAdjustedRealTime();  // in the run's unit, ms here
            if (r.benchmark_name().rfind("BM_RepaintLargestScene", 0) == 0) paintMs = ms;
            if (r.benchmark_name().rfind("BM_BlitFloor", 0) == 0) blitMs = ms;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The programs run are in this program's own folder.
    binDir = az::programFolder().string();
    benchDir = AZ_BENCH_DIR;
    char tmpl[] = "/tmp/az-bench-XXXXXX";
    // Mkdtemp fills the XXXXXX in place and creates the folder; everything written there is
    // removed at the end.
    if (!mkdtemp(tmpl)) return 1;
    tmpDir = tmpl;
    // Held for the whole run, as a desktop's other clients hold theirs: an X
    // server left without clients resets itself, and a program starting
    // meanwhile would wait for that (or be refused and try again).
    Display* desktop = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!desktop) {
        std::fprintf(stderr, "az_bench: needs an X display (DISPLAY)\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    // In-process times reach paintMs and blitMs through the reporter while this runs.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Added after all runs, so this row comes last in the table.
    figure("a full repaint of the largest scene (`" + paintedScene + "`)", paintMs, "ms", blitMs, "copying its pixels");
    printTable();
    XCloseDisplay(desktop);
    std::string rm = "rm -rf " + tmpDir;
    // Exits with 1 when removing the temporary folder fails.
    return std::system(rm.c_str()) == 0 ? 0 : 1;
}

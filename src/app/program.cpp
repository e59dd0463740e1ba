/*
 * Finds the program folder from the executable's folder and reads the command line of the game or
 * the scenario driver into a CommandLine. The data folder is the first of two candidates that
 * holds an assets/ folder. When none does, the executable's folder is used, and
 * dataFolderMissing() names every place looked at. One parser serves both programs, each accepting
 * only its own options. handleCommandLine() turns the parsed action into an exit code, or returns
 * nullopt so the program runs.
 */
#include "app/program.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/files.h"
#include "runtime/scale.h"

namespace az {

namespace fs = std::filesystem;

std::vector<fs::path> dataFolderCandidates(const fs::path& exeFolder) {
    return {exeFolder, (exeFolder / AZ_DATA_FROM_BIN).lexically_normal()};
}

std::optional<fs::path> findDataFolder(const fs::path& exeFolder) {
    for (const fs::path& folder : dataFolderCandidates(exeFolder)) {
        std::error_code ec;
        // A path that cannot be examined counts as not holding the pictures; the error code keeps
        // the check from throwing.
        if (fs::is_directory(folder / "assets", ec)) return folder;
    }
    return std::nullopt;
}

fs::path dataFolderFor(const fs::path& exeFolder) {
    // Neither: stay beside the executable and report the missing pictures there.
    return findDataFolder(exeFolder).value_or(exeFolder);
}

fs::path programFolder() { return dataFolderFor(executableFolder()); }

std::string noDataFolderLine(const std::vector<fs::path>& candidates) {
    std::string where;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // Separators: two candidates give "A/assets and B/assets", three give "A/assets, B/assets
        // and C/assets".
        if (i > 0) where += i + 1 == candidates.size() ? " and " : ", ";
        where += (candidates[i] / "assets").string();
    }
    return "the game's pictures are missing: looked for them in " + where;
}

std::optional<std::string> dataFolderMissing() {
    const fs::path exe = executableFolder();
    if (findDataFolder(exe)) return std::nullopt;
    return noDataFolderLine(dataFolderCandidates(exe));
}

CommandLine parseCommandLine(const std::vector<std::string>& args, Program program) {
    const bool game = program == Program::Game;
    CommandLine cl;
    // Every error returns at once with the command line read so far, marked Usage and carrying the
    // reason.
    auto bad = [&cl](std::string why) {
        cl.action = CommandLine::Action::Usage;
        cl.error = std::move(why);
        return cl;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of an option: the next argument (or, in the game's
        // command line, after "=").
        auto valueOf = [&](const std::string& option) -> std::optional<std::string> {
            // In the game, "--scale=2" differs from "--scale" and yields the text after the "=",
            // here "2". The bare option takes the next argument, and yields none when it is the
            // last one.
            if (a != option) return a.substr(option.size() + 1);
            if (i + 1 == args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--scale" || (game && a.starts_with("--scale="))) {
            const auto v = valueOf("--scale");
            if (!v) return bad("--scale needs a value");
            cl.scale = parseScale(*v);
            if (!cl.scale) return bad("bad scale " + *v + " (a number from 1 to 3)");
        } else if (game && (a == "--help" || a == "-h")) {
            cl.action = CommandLine::Action::Help;
        } else if (game && a == "--version") {
            // Help asked earlier is kept: "--help --version" prints the help.
            if (cl.action == CommandLine::Action::Play) cl.action = CommandLine::Action::Version;
        } else if (!game && a == "--windows") {
            cl.windows = true;
        } else if (!game && a == "--no-media") {
            // No movies, tunes or banner (the benchmark's floor).
            cl.noMedia = true;
        } else if (!game && a == "--audio-out") {
            const auto v = valueOf("--audio-out");
            if (!v) return bad("--audio-out needs a value");
            cl.audioOut = *v;
        } else if (!game && !a.starts_with("-") && !cl.script) {
            cl.script = a;
        } else {
            return bad(a.starts_with("-") ? "unknown option " + a : "unexpected argument " + a);
        }
    }
    // These checks run after every argument is read, so the order of the options does not matter.
    if (!game && !cl.script) return bad("no script given");
    if (cl.noMedia && !cl.audioOut.empty()) return bad("--no-media leaves nothing for --audio-out to record");
    return cl;
}

double displayScale(const CommandLine& cl, std::optional<double> desktopDpi) {
    auto env = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
    ScaleSources s;
    // The parsed option goes back to chooseScale as text, alongside the environment variables and
    // the desktop's dpi.
    if (cl.scale) s.option = std::to_string(*cl.scale);
    s.azScale = env("AZ_SCALE");
    s.gdkScale = env("GDK_SCALE");
    s.xftDpi = desktopDpi;
    return chooseScale(s);
}

const char* programVersion() { return AZ_VERSION; }

std::string usageText(Program program) {
    if (program == Program::Script)
        return "usage: agent-zaza-script [--windows] [--audio-out FILE.wav | --no-media] [--scale S] SCRIPT\n";
    return "usage: agent-zaza [--scale S] [--help] [--version]\n"
           "\n"
           "Agent Zaza, a point-and-click adventure in Czech.\n"
           "\n"
           "  --scale S   draw the game S times larger (1 to 3, in quarters); by\n"
           "              default AZ_SCALE, else GDK_SCALE, else the desktop's\n"
           "              Xft.dpi / 96\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n";
}

std::optional<int> handleCommandLine(int argc, char** argv, CommandLine* out, Program program) {
    const CommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), program);
    if (out) *out = cl;
    switch (cl.action) {
    // Play runs the program; help and version print and exit with 0; a bad command line exits with
    // 2.
    case CommandLine::Action::Play: return std::nullopt;
    case CommandLine::Action::Help: std::fputs(usageText(program).c_str(), stdout); return 0;
    case CommandLine::Action::Version: std::printf("agent-zaza %s\n", programVersion()); return 0;
    case CommandLine::Action::Usage:
        // The driver's usage line says it all; the game says what was wrong first.
        if (program == Program::Script)
            std::fputs(usageText(program).c_str(), stderr);
        else
            std::fprintf(stderr, "agent-zaza: %s\n%s", cl.error.c_str(), usageText(program).c_str());
        return 2;
    }
    // Reached only with an action outside the four cases.
    return 2;
}

}  // namespace az

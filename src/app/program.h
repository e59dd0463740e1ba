// What the game's executable needs before any window opens: where its data
// lies and what its command line asks for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace az {

// Where the program folder may lie, first looked at first: beside the
// executable in the build tree, then the installed data folder as seen from
// the executable's folder (share/games/agent-zaza beside games/).
std::vector<std::filesystem::path> dataFolderCandidates(const std::filesystem::path& exeFolder);
// The program folder, where the pictures (assets/), the movies and the tunes
// lie: the first candidate that holds the pictures; none when none does.
std::optional<std::filesystem::path> findDataFolder(const std::filesystem::path& exeFolder);
// As findDataFolder, but beside the executable when no candidate holds the
// pictures.
std::filesystem::path dataFolderFor(const std::filesystem::path& exeFolder);
// The program folder of the running executable.
std::filesystem::path programFolder();
// Nullopt when the running executable finds its pictures; else the one line
// that says where it looked.
std::optional<std::string> dataFolderMissing();
// That line for these candidates.
std::string noDataFolderLine(const std::vector<std::filesystem::path>& candidates);

// The programs that read a command line: the game (agent-zaza) and the
// scenario driver (agent-zaza-script).
enum class Program { Game, Script };

// A command line of either program, read by the one parser.
struct CommandLine {
    enum class Action { Play, Help, Version, Usage };
    Action action = Action::Play;
    std::string error;            // what was wrong, for Usage
    std::optional<double> scale;  // --scale S (both)
    // The driver's alone:
    bool windows = false;               // --windows
    bool noMedia = false;               // --no-media
    std::string audioOut;               // --audio-out FILE.wav
    std::optional<std::string> script;  // SCRIPT
};
CommandLine parseCommandLine(const std::vector<std::string>& args, Program program = Program::Game);

// The display scale: --scale, else AZ_SCALE, GDK_SCALE, the desktop's
// Xft.dpi / 96, else 1.
double displayScale(const CommandLine& cl, std::optional<double> desktopDpi);

const char* programVersion();
// The usage text, ending with a newline.
std::string usageText(Program program = Program::Game);

// Handles --help, --version and a bad command line (printing what they ask
// for); returns the exit code then, or nullopt when the program is to run.
std::optional<int> handleCommandLine(int argc, char** argv, CommandLine* out = nullptr, Program program = Program::Game);

}  // namespace az

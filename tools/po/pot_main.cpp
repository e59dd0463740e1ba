// agent-zaza-pot SOURCE_DIR OUTPUT: writes the catalogue template of every
// text the game shows, read from the scenes the game is built from.
#include <cstdio>
#include <exception>
#include <fstream>

#include "extract.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: agent-zaza-pot SOURCE_DIR OUTPUT.pot\n");
        return 2;
    }
    try {
        const std::string text = az::po::write(az::po::templateOf(az::po::gatherTexts(az::gameScenes()), argv[1], AZ_VERSION));
        // Written beside it and renamed: the template is whole or as it was.
        const std::string part = std::string(argv[2]) + ".part";
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out || std::rename(part.c_str(), argv[2]) != 0) {
            std::remove(part.c_str());
            std::fprintf(stderr, "agent-zaza-pot: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "agent-zaza-pot: %s\n", e.what());
        return 1;
    }
    return 0;
}

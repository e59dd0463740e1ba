// Standard MIDI Files as the menu is to play them: checked, and rewritten
// where the synthesiser would read them otherwise than they are meant.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace az {

// A Standard MIDI File as the menu is to play it.
struct MidiInfo {
    std::string error;    // empty when it can be played, otherwise what is wrong
    double lengthMs = 0;  // from its start to the end of its longest track
    std::string bytes;    // what the synthesiser reads (SMPTE time made beats)
    // The instruments it may sound, as (bank, program), drum kits in bank 128.
    std::vector<std::pair<int, int>> presets;
};
// Checks header, chunks within the file, events well formed and within
// bounds, and that it plays some note.
MidiInfo inspectMidiFile(const std::string& bytes);
// The error of inspectMidiFile: empty when fine.
std::string checkMidiFile(const std::string& bytes);

}  // namespace az

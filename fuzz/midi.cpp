// The menu's MIDI inspection, and the rewrite of a tune in SMPTE time into
// beats: whatever the bytes, inspecting them ends with an answer. A tune it
// takes is handed over as one it takes again, unchanged, sounding the same
// instruments for as long.
#include <cmath>

#include "fuzz/fuzz.h"
#include "media/internal.h"

namespace {

using az::fuzz::check;

bool sameLength(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = az::fuzz::bytesOf(data, size);
    const az::MidiInfo info = az::inspectMidiFile(file);
    check(info.error == az::checkMidiFile(file), "the check and the inspection disagree");
    if (!info.error.empty()) return 0;
    check(std::isfinite(info.lengthMs) && info.lengthMs >= 0, "length " + std::to_string(info.lengthMs) + " ms");
    check(!info.presets.empty(), "a tune that plays a note sounds no instrument");
    for (const auto& [bank, program] : info.presets)
        check(bank >= 0 && bank <= 128 && program >= 0 && program <= 127,
              "instrument " + std::to_string(bank) + ":" + std::to_string(program));

    // What the synthesiser is given: a tune in beats, taken as it is.
    const az::MidiInfo again = az::inspectMidiFile(info.bytes);
    check(again.error.empty(), "the tune handed over is refused: " + again.error);
    check(again.bytes == info.bytes, "the tune handed over is changed once more");
    check(again.presets == info.presets, "the tune handed over sounds other instruments");
    check(sameLength(again.lengthMs, info.lengthMs),
          "the tune handed over lasts " + std::to_string(again.lengthMs) + " ms, not " + std::to_string(info.lengthMs));
    return 0;
}

// Whether a text fits the control that shows it, laid out as the window
// system lays it out: the game's own text layout in the control's font.
#pragma once

#include <string>

#include "runtime/text.h"

namespace az {

// A label wraps its text at its width: the text fits when no word is wider
// than the label and its lines end within the label's height (a pixel or
// two of the last line's descent may hang below). Empty when it fits, else
// what does not.
inline std::string labelMisfit(const ControlDesc& c, const std::string& text) {
    const int w = twipsToPx(c.width), h = twipsToPx(c.height);
    const TextExtent e = measureText(c.font, text, w);
    if (e.heightPx <= h + 2 && !e.wordTooWide) return {};
    return std::to_string(e.lines) + " lines, " + std::to_string(e.heightPx) + " px high, widest " + std::to_string(e.widestPx) +
           " px, in " + std::to_string(w) + " x " + std::to_string(h);
}

// A text on one line that has the room given: empty when it fits.
inline std::string lineMisfit(const Font& font, const std::string& text, int roomPx) {
    const TextExtent e = measureText(font, text, 0);
    if (e.widestPx <= roomPx) return {};
    return std::to_string(e.widestPx) + " px wide in " + std::to_string(roomPx) + " px";
}

}  // namespace az

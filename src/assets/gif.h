// GIF pictures, decoded by the game itself: the credits' banner. SDL_image
// 2.6 writes past its own buffers on some damaged GIF files, so the banner
// does not go through it. Only what a GIF holds is read: its logical screen,
// its colour tables, its images (interlaced or not, each LZW stream checked
// code by code), and each image's control extension (delay, transparent
// colour, disposal). Every frame is the whole logical screen as it shows
// after its image is drawn, as browsers show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace az {

struct GifAnimation {
    int w = 0, h = 0;  // the logical screen
    // Each w x h, premultiplied ARGB32 (every pixel opaque or clear).
    std::vector<std::vector<uint32_t>> frames;
    std::vector<int> delaysMs;  // as browsers take them: under 20 ms is 100 ms
    // Empty when the file is whole and sound. Otherwise what is wrong: with
    // no frame, why none can be shown; with frames, what cut them short
    // ("truncated", "damaged (...)", "too big (...)").
    std::string problem;
};

// Decodes a GIF file held in memory. The logical screen holds at most
// MAXPIXELS pixels, and all the frames together at most MAXPIXELS too: the
// frames beyond are left out and said to be.
GifAnimation decodeGif(std::string_view bytes, uint64_t maxPixels);

}  // namespace az

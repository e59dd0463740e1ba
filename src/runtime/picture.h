// Pictures as the painter and the window system get them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace az {

// Pictures, cursors and icons are named by asset ids 1 to kAssetCount.
constexpr int kAssetCount = 45;

// An animated picture: its frames, each complete as it shows on screen
// (owned by the source), and how long each shows.
struct Animation {
    std::vector<cairo_surface_t*> frames;
    std::vector<int> delaysMs;
    // What is wrong with its file, if anything; the frames it could read
    // are kept.
    std::string problem;
};

// Where the painter and the banner get their pictures: decoded once,
// shared, owned by the source for as long as it lives.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The picture of an asset at natural size, or w x h when an image
    // stretches it to that size (a source may then give it at that size, or
    // at natural size for the painter to scale). Null when it is missing.
    virtual cairo_surface_t* picture(int asset, int w = 0, int h = 0) = 0;
    // An animated asset; a source without any has none.
    virtual const Animation& animation(int asset) {
        static const Animation none{{}, {}, "no animated pictures"};
        (void)asset;
        return none;
    }
    // Asks for a picture that is not on screen yet but will be soon: it is
    // made ready by warmUp() in idle time, not by the frame that needs it.
    virtual void prepareLater(int asset, int w = 0, int h = 0) {
        (void)asset;
        (void)w;
        (void)h;
    }
    // Makes ready one picture asked for by prepareLater(); false when none
    // is waiting.
    virtual bool warmUp() { return false; }
};

// A cursor or an icon for the window system: straight (not premultiplied)
// 0xAARRGGBB pixels.
struct CursorImage {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    int hotX = 0, hotY = 0;
};

}  // namespace az

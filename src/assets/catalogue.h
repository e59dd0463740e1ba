// The asset catalogue: every picture, cursor and icon of the game by id,
// decoded once on first use and shared by every scene.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/picture.h"

namespace az {

enum class AssetKind { Picture, Cursor, Icon, Vector, Animated };

struct AssetRecord {
    int id;
    AssetKind kind;
    int w, h;          // pixel size (the vector picture: none)
    bool transparent;  // has pixels that show what lies beneath
    int hotX, hotY;    // cursors
    const char* content;
};

const std::array<AssetRecord, kAssetCount>& assetRecords();
const AssetRecord& assetRecord(int id);

// The rendered file of an asset in the assets folder.
std::string assetFileName(int id, int w = 0, int h = 0);

// The sizes the build renders the vector picture at, the sizes the scenes
// show it at; a picture of it asked for at another size is the first.
struct RenderedSize {
    int w, h;
};
inline constexpr std::array<RenderedSize, 2> kVectorRenderedSizes{{{686, 613}, {694, 547}}};

// Owns a cairo surface.
struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

class Catalogue : public PictureSource {
public:
    // folder: where the rendered pictures are (the program folder's assets/).
    // At the display scales 1, 2 and 3 the pictures come from the sets
    // rendered for them at build time (the folder, and assets@2x/ and
    // assets@3x/ beside it); at any other scale each is drawn from its SVG
    // (art/ beside the folder) at its exact size in device pixels when it is
    // first needed, and kept for the run.
    // Every picture carries its scale as its surface's device scale, so that
    // it measures in logical pixels.
    explicit Catalogue(std::string folder, double scale = 1.0);
    ~Catalogue() override;

    // A picture asked for at another size than its own (a stretched image)
    // is drawn from its drawing at that size, its outlines as wide as at its
    // own size, and kept for the run; the icons and the vector picture keep
    // their own ways.
    cairo_surface_t* picture(int asset, int w = 0, int h = 0) override;
    const Animation& animation(int asset) override;
    // Each picture asked for ahead is queued once and made ready by the
    // first warmUp() that reaches it, with the same decode picture() does.
    void prepareLater(int asset, int w = 0, int h = 0) override;
    bool warmUp() override;
    // An icon's small image.
    cairo_surface_t* smallIcon(int asset);
    // The animated picture's frames, each complete as it shows on screen.
    const std::vector<cairo_surface_t*>& frames(int asset) { return animation(asset).frames; }

    // A cursor, or an icon used as one (its hot spot at its centre).
    std::optional<CursorImage> cursorImage(int asset);

    // How often an asset's file was decoded or drawn in this run.
    int decodes(int asset) const;
    double scale() const { return scale_; }
    // Whether the pictures are drawn from art/ at run time at this scale.
    bool drawsAtRunTime() const { return fromArt_; }

    // Where the one line about a picture that cannot be shown goes (by
    // default stderr, after "agent-zaza: ").
    using LogSink = std::function<void(const std::string&)>;
    void setLogSink(LogSink sink) { sink_ = std::move(sink); }

private:
    // A picture by its file in the rendered set, or drawn from its drawing
    // at the natural size w x h (logical pixels).
    cairo_surface_t* load(const std::string& file, int asset, int w, int h);
    Surface drawn(const std::string& svg, int w, int h, std::string* error) const;
    // A picture drawn from its drawing at w x h logical pixels.
    cairo_surface_t* shownAt(int asset, int w, int h);
    void say(const std::string& line) const;

    std::string setFolder_;  // where the rendered set of the scale lies
    std::string artFolder_;  // the drawings
    double scale_ = 1.0;
    bool fromArt_ = false;
    std::map<std::string, Surface> cache_;  // by file name and size
    struct Frames {
        std::vector<Surface> owned;
        Animation shown;
    };
    std::map<int, Frames> animations_;
    std::map<int, int> decodes_;
    using Wanted = std::tuple<int, int, int>;  // asset, w, h as picture() takes them
    std::set<Wanted> asked_;                   // every picture ever asked for ahead
    std::vector<Wanted> waiting_;              // those not made ready yet, first asked first
    LogSink sink_;
};

// Decodes a PNG file with SDL2_image into a premultiplied cairo surface;
// null with a message when it cannot. The file is read through
// readWholeFile; one cut short, damaged or of more pixels than 4096 x 4096
// is refused before it is decoded.
Surface decodePicture(const std::string& path, std::string* error);
// The same for the bytes of a PNG file held in memory; WHY names no file.
Surface decodePictureData(const std::string& bytes, std::string* why);

// Draws an SVG file, read through readWholeFile, with librsvg into a w x h
// device-pixel surface, its drawing stretched to fill it exactly, every
// outline's width (its stroke-width) multiplied by OUTLINE_WEIGHT; null with a
// message when it cannot.
Surface renderDrawing(const std::string& svg, int w, int h, std::string* error, double outlineWeight = 1.0);
// The same for the text of a drawing held in memory, the drawings it uses
// read from FOLDER; WHY names no file.
Surface renderDrawingData(std::string text, const std::string& folder, int w, int h, std::string* why);

// The banner's frames decoded from the bytes of a GIF file, each complete as
// it shows on screen and measuring w x h logical pixels, with the delays the
// file gives them (0 where it gives none). PROBLEM says what is wrong: no
// frame could be decoded, or the file is cut short and only its first frames
// are there.
struct DecodedAnimation {
    std::vector<Surface> frames;
    std::vector<int> delaysMs;
    std::string problem;
};
DecodedAnimation decodeAnimation(const std::string& bytes, int w, int h);

// The SVG drawing of an asset in the folder ART ("02-plant.svg"), or of its
// small image ("42-moon-16.svg"); when there is none, a pattern naming it
// for the message.
std::string drawingFile(const std::string& art, int asset, bool small = false);

}  // namespace az

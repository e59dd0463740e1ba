/*
 * Keeps the table of the game's assets and turns their files into cairo surfaces. PNGs are checked
 * chunk by chunk and decoded by SDL2_image. SVG drawings have the drawings they use put inline and
 * are drawn by librsvg, which is loaded on first use. GIF banners are split into frames. A
 * Catalogue uses the display scale to choose between the build's rendered PNG set and drawing from
 * art/ at run time. It caches each result, failures included, by file and size, so a picture asked
 * for again at a size comes from the cache. Each surface's device scale is set so it measures its
 * logical size whatever its pixels.
 */
#include "assets/catalogue.h"

#include <SDL.h>
#include <SDL_image.h>
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "assets/gif.h"
#include "assets/ids.h"
#include "runtime/files.h"
#include "runtime/optional_library.h"
#include "runtime/scale.h"

namespace az {

namespace {
// Short names for the asset kinds, used only in the table below.
constexpr AssetKind P = AssetKind::Picture, C = AssetKind::Cursor, I = AssetKind::Icon, V = AssetKind::Vector,
                    A = AssetKind::Animated;
}

// Built once, on the first call. Each record holds the id, the kind, the natural width and height
// in logical pixels, a flag, the cursor's hot spot (zero for other kinds) and a description. The
// record for id N sits at index N-1.
const std::array<AssetRecord, kAssetCount>& assetRecords() {
    static const std::array<AssetRecord, kAssetCount> records = {{
        {1, P, 961, 808, false, 0, 0, "dark brick wall"},
        {2, P, 661, 573, false, 0, 0, "street before the power plant"},
        {3, P, 661, 573, false, 0, 0, "town street with three musicians"},
        {4, P, 661, 573, false, 0, 0, "landing site with the saucer"},
        {5, P, 48, 64, false, 0, 0, "the maker's badge"},
        {6, P, 661, 573, false, 0, 0, "street before the agent's house"},
        {7, P, 661, 573, false, 0, 0, "market"},
        {8, P, 661, 573, false, 0, 0, "merchant's stall"},
        {9, C, 32, 32, true, 15, 8, "double-headed horizontal arrow"},
        {10, C, 32, 32, true, 4, 16, "gloved hand pinching, from the side"},
        {11, C, 32, 32, true, 12, 1, "gloved pointing hand"},
        {12, C, 32, 32, true, 15, 4, "gloved hand pinching, upright"},
        {13, C, 32, 32, true, 24, 7, "gloved hand pinching, tilted"},
        {14, C, 32, 32, true, 12, 1, "pointing hand with a prohibition sign"},
        {15, C, 32, 32, true, 15, 14, "thin cross-hair"},
        {16, P, 66, 60, true, 0, 0, "the permit"},
        {17, P, 172, 344, true, 0, 0, "the agent, mouth open"},
        {18, P, 145, 24, true, 0, 0, "NASTAVENÍ"},
        {19, P, 166, 27, true, 0, 0, "HURÁ DO HRY"},
        {20, P, 157, 33, true, 0, 0, "STVOŘITELÉ"},
        {21, P, 77, 24, true, 0, 0, "EGZIT"},
        {22, P, 281, 88, true, 0, 0, "title logo"},
        {23, P, 162, 384, true, 0, 0, "the lieutenant"},
        {24, P, 155, 343, true, 0, 0, "the agent"},
        {25, P, 171, 135, true, 0, 0, "the agent's speech bubble"},
        {26, P, 207, 139, true, 0, 0, "the lieutenant's speech bubble"},
        {27, P, 67, 72, true, 0, 0, "box of cigars"},
        {28, P, 71, 48, true, 0, 0, "cap, peak right"},
        {29, P, 60, 46, true, 0, 0, "bunch of keys"},
        {30, P, 59, 43, true, 0, 0, "blue pistol"},
        {31, P, 60, 52, true, 0, 0, "wad of banknotes"},
        {32, P, 71, 48, true, 0, 0, "cap, peak left"},
        {33, P, 149, 60, true, 0, 0, "CITY MAP"},
        {34, P, 533, 406, true, 0, 0, "town map"},
        {35, P, 196, 145, true, 0, 0, "the monkey shot"},
        {36, P, 109, 145, true, 0, 0, "the monkey vendor"},
        {37, P, 243, 337, true, 0, 0, "the agent aiming"},
        {38, P, 124, 98, true, 0, 0, "sheets of music"},
        {39, P, 539, 76, true, 0, 0, "O NĚKOLIK MINUT POZDĚJI ..."},
        {40, I, 32, 32, true, 0, 0, "stop sign"},
        {41, I, 32, 32, true, 0, 0, "radiation sign"},
        {42, I, 32, 32, true, 0, 0, "crescent moon"},
        {43, I, 32, 32, true, 0, 0, "smiley"},
        {44, V, 0, 0, false, 0, 0, "office interior"},
        {45, A, 468, 60, false, 0, 0, "the maker's animated banner"},
    }};
    return records;
}

const AssetRecord& assetRecord(int id) {
    // Ids run from 1 to kAssetCount; 0 or anything past the table throws instead of reading
    // outside it.
    if (id < 1 || id > kAssetCount) throw std::out_of_range("no asset " + std::to_string(id));
    return assetRecords()[static_cast<size_t>(id - 1)];
}

// Three name forms. The Office asset's file names its size, as ID-WxH.png. The Banner is ID.gif.
// Every other asset is its id in two digits, so 9 gives 09.png.
std::string assetFileName(int id, int w, int h) {
    char buf[32];
    if (id == asset::Office) {
        std::snprintf(buf, sizeof buf, "%d-%dx%d.png", id, w, h);
    } else if (id == asset::Banner) {
        std::snprintf(buf, sizeof buf, "%d.gif", id);
    } else {
        std::snprintf(buf, sizeof buf, "%02d.png", id);
    }
    return buf;
}

namespace {

// The banner's frames each show for 100 ms; the build assembles its GIF
// with the same delay.
constexpr int kBannerFrameMs = 100;

// Converts to 32-bit ARGB first, so each row can be read as uint32_t pixels. It then copies row by
// row, because SDL's pitch and cairo's stride may differ. It returns null when the conversion or
// the cairo surface fails; freeing the loaded surface is left to the caller.
Surface fromSdl(SDL_Surface* loaded) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return nullptr;
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s->w, s->h));
    // Wider or taller than cairo draws (32767 pixels): no picture.
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    cairo_surface_flush(out.get());
    unsigned char* dst = cairo_image_surface_get_data(out.get());
    const int stride = cairo_image_surface_get_stride(out.get());
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        uint32_t* d = reinterpret_cast<uint32_t*>(dst + y * stride);
        for (int x = 0; x < s->w; ++x) {
            // cairo wants premultiplied alpha.
            uint32_t p = src[x];
            uint32_t a = p >> 24;
            // Rounded to the nearest value: a channel of 255 at alpha 128 gives (255*128 + 127) /
            // 255 = 128.
            auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            d[x] = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    cairo_surface_mark_dirty(out.get());
    return out;
}

// A picture of w x h logical pixels measures so whatever its pixels.
Surface measured(Surface s, int w, int h) {
    // The device scale is pixels over logical size: a 122-pixel-wide surface measured as 61 gets
    // 2, so cairo draws it 61 units wide. A null surface, or a size of zero, passes through
    // unchanged.
    if (s && w > 0 && h > 0)
        cairo_surface_set_device_scale(s.get(), cairo_image_surface_get_width(s.get()) / double(w),
                                       cairo_image_surface_get_height(s.get()) / double(h));
    return s;
}

// Never less than one pixel: 37 logical pixels at 1.5 give lround(55.5) = 56.
int devicePixels(int logical, double scale) { return std::max(1, static_cast<int>(std::lround(logical * scale))); }

// Lets unique_ptr drop the handle's GObject reference.
struct HandleRelease {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// librsvg, loaded the first time a drawing is drawn (at a fractional
// display scale, or for the first stretched picture): the game starts
// faster without it.
struct Rsvg {
    // Each pointer stays null until found in the library; error is set when the library did not
    // load or any of the three is missing.
    decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSize = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    std::string error;  // why it is not there
};

const Rsvg& rsvg() {
    // Looked up once per process. The library is never unloaded, so the function pointers stay
    // valid. A library lacking any of the three functions is treated as absent.
    static const Rsvg lib = [] {
        Rsvg r;
        static OptionalLibrary so("librsvg-2.so.2", OptionalLibrary::Unload::Never);
        if (!so.loaded()) {
            r.error = so.error();
            return r;
        }
        r.newFromData = so.function<decltype(r.newFromData)>("rsvg_handle_new_from_data");
        r.intrinsicSize = so.function<decltype(r.intrinsicSize)>("rsvg_handle_get_intrinsic_size_in_pixels");
        r.renderDocument = so.function<decltype(r.renderDocument)>("rsvg_handle_render_document");
        if (!r.newFromData || !r.intrinsicSize || !r.renderDocument) r.error = "librsvg-2.so.2 is too old (before 2.52)";
        return r;
    }();
    return lib;
}

// Takes ownership of the GError: frees it and returns its message, or a plain reason when there is
// none.
std::string taken(GError* e) {
    std::string m = e && e->message ? e->message : "cannot be drawn";
    if (e) g_error_free(e);
    return m;
}

// The largest picture decoded: the biggest of the game's, the brick wall at
// three times, has 7 million pixels.
constexpr uint64_t kMaxPicturePixels = 4096 * 4096;

// Why PNG bytes are not decoded, if they are not: not a PNG, cut short,
// damaged or too big. Each chunk is checked whole, so that libpng, which
// would say so on stderr itself, is given only sound ones.
std::optional<std::string> unsoundPng(const std::string& bytes) {
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Fewer bytes than the signature, or any byte that differs from it, ends the check here.
    if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, sizeof signature) != 0)
        return "not a PNG picture";
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    // Walks chunk by chunk. Each chunk is a 4-byte big-endian length, a 4-byte type, the data, and
    // a 4-byte CRC over the type and data: 12 bytes plus its length in all. The loop ends only at
    // IEND or at a fault.
    for (size_t at = sizeof signature;;) {
        // This subtraction never wraps, because at grows only by the size of a chunk that has
        // already been checked to fit.
        if (bytes.size() - at < 12) return "truncated";
        const uint64_t length = be32(at);
        // Compared without adding to length, so a length near 2^32 cannot overflow; a 13-byte IHDR
        // needs 25 bytes from at.
        if (length > bytes.size() - at - 12) return "truncated";
        const std::string type = bytes.substr(at + 4, 4);
        const auto* chunk = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (crc32(crc32(0, nullptr, 0), chunk, static_cast<uInt>(length + 4)) != be32(at + 8 + length))
            return "damaged (its " + type + " chunk fails its check)";
        if (at == sizeof signature) {
            // The first chunk must be IHDR with 13 bytes. Its first two fields, width and height,
            // are checked before libpng sees them: 5000 x 4000 is 20 million pixels, over the
            // 16,777,216 allowed. The product of two 32-bit values cannot overflow 64 bits.
            if (type != "IHDR" || length != 13) return "damaged (no IHDR chunk first)";
            const uint64_t w = be32(at + 8), h = be32(at + 12);
            if (w * h > kMaxPicturePixels)
                return "too big (" + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than 4096 x 4096)";
        }
        if (type == "IEND") return std::nullopt;
        at += 12 + length;
    }
}

// Standard base64 with padding: each 3 bytes give 4 digits. A last group of N bytes gives N+1
// digits and 3-N '=' signs, so a single byte gives 2 digits and "==".
std::string base64(std::string_view in) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        const size_t n = std::min<size_t>(3, in.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(in[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

// Declared ahead because this function and withItsParts call each other for nested drawings.
std::optional<std::string> drawingWithItsParts(const std::string& svg, int depth, double weight, std::string* why);

// The text of a drawing with every outline's width (stroke-width="3",
// style="stroke-width:3") multiplied by WEIGHT.
std::string reweighted(std::string text, double weight) {
    // A weight of 1 returns the text untouched.
    if (weight == 1.0) return text;
    static const std::string key = "stroke-width";
    // After each key, the loop skips spaces, '=', ':' and quotes, then reads the digits and points
    // that follow. It replaces them by their product with the weight, printed with at most four
    // significant digits: stroke-width="3" at weight 2 becomes stroke-width="6". A key with no
    // number after it is left as it is. The search resumes after the number written, so that
    // number is not read again.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        size_t v = at + key.size();
        while (v < text.size() && std::strchr(" =:\"'", text[v]) && text[v] != '\0') ++v;
        size_t end = v;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
        at = end;
        if (end == v) continue;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4g", std::strtod(text.substr(v, end - v).c_str(), nullptr) * weight);
        text.replace(v, end - v, buf);
        at = v + std::strlen(buf);
    }
    return text;
}

// The text of a drawing with the drawings it uses (<use
// xlink:href="common/sky.svg#sky"/>, FOLDER/common/sky.svg) put in it as
// data: URLs, each read through readWholeFile, so that librsvg opens no file
// itself (without a base it loads nothing but data: URLs). Nullopt with why
// when one cannot be read. Every outline in it and in its parts is WEIGHT
// times as wide as drawn.
std::optional<std::string> withItsParts(std::string text, const std::filesystem::path& folder, int depth, double weight,
                                        std::string* why) {
    // Only this text is reweighted here. Each part is reweighted when it is read, then
    // base64-encoded, so this pass never reaches it.
    text = reweighted(std::move(text), weight);
    // A part used several times is read and encoded once.
    std::map<std::string, std::string> parts;  // by file, as data: URLs
    auto tooBig = [why]() -> std::optional<std::string> {
        *why = "too big with the drawings it uses (more than " + std::to_string(kMaxWholeFile >> 20) + " MiB)";
        return std::nullopt;
    };
    // Each value is looked at once: the search goes on after it.
    for (size_t at = text.find("href="); at != std::string::npos; at = text.find("href=", at)) {
        const size_t open = at + 5;
        at = open;
        // Only quoted values count; "href=" followed by anything else is skipped.
        if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) continue;
        const size_t close = text.find(text[open], open + 1);
        // An unclosed quote ends the search, and the rest of the text stays as it is.
        if (close == std::string::npos) break;
        at = close + 1;
        const std::string value = text.substr(open + 1, close - open - 1);
        const std::string file = value.substr(0, value.find('#'));
        // Within the drawing, another scheme (data:) or an absolute path:
        // librsvg reads none of these from a file.
        if (file.empty() || file.front() == '/' || file.find(':') != std::string::npos) continue;
        auto it = parts.find(file);
        if (it == parts.end()) {
            // The top drawing is depth 0 and each part is one deeper. A part at depth 4 can still
            // be read, but any part it uses fails here.
            if (depth >= 4) {
                *why = "drawings used nested too deep, at " + file;
                return std::nullopt;
            }
            std::string partWhy;
            // Paths are taken relative to the folder of the drawing that names them.
            auto part = drawingWithItsParts((folder / file).string(), depth + 1, weight, &partWhy);
            if (!part) {
                *why = "uses " + file + ": " + partWhy;
                return std::nullopt;
            }
            // Checked before encoding, with the base64 text estimated at four thirds of the part.
            if (text.size() + part->size() / 3 * 4 > kMaxWholeFile) return tooBig();
            it = parts.emplace(file, "data:image/svg+xml;base64," + base64(*part)).first;
        }
        // Only the file name is replaced, so a fragment such as #sky stays after the data: URL.
        text.replace(open + 1, file.size(), it->second);
        // The search resumes after the closing quote, moved on by how much longer the value
        // became.
        at = close + 1 + it->second.size() - file.size();
        if (text.size() > kMaxWholeFile) return tooBig();
    }
    return text;
}

// A drawing read through readWholeFile, with its parts as above.
std::optional<std::string> drawingWithItsParts(const std::string& svg, int depth, double weight, std::string* why) {
    // The parts of this drawing are looked for in the folder it lies in.
    auto text = readWholeFile(svg, why);
    if (!text) return std::nullopt;
    return withItsParts(std::move(*text), std::filesystem::path(svg).parent_path(), depth, weight, why);
}

// Draws the whole text of a drawing, its parts in it, at w x h.
Surface drawText(const std::string& text, int w, int h, std::string* why) {
    const Rsvg& lib = rsvg();
    if (!lib.error.empty()) {
        *why = lib.error;
        return nullptr;
    }
    GError* e = nullptr;
    std::unique_ptr<RsvgHandle, HandleRelease> handle(
        lib.newFromData(reinterpret_cast<const guint8*>(text.data()), text.size(), &e));
    if (!handle) {
        *why = "cannot be drawn (" + taken(e) + ")";
        return nullptr;
    }
    double iw = 0, ih = 0;
    // A drawing without a positive intrinsic size cannot be scaled to w x h.
    if (!lib.intrinsicSize(handle.get(), &iw, &ih) || iw <= 0 || ih <= 0) {
        *why = "the drawing has no size";
        return nullptr;
    }
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_t* cr = cairo_create(out.get());
    // As rsvg-convert draws the build's sets: the whole drawing scaled to
    // the picture in each direction.
    cairo_scale(cr, w / iw, h / ih);
    // The viewport is the drawing's own size in the scaled space. A 100 x 50 drawing at 200 x 200
    // is scaled by 2 across and 4 down, so its proportions are not kept.
    const RsvgRectangle viewport{0, 0, iw, ih};
    // e is still null here, since the handle was made without an error.
    const bool ok = lib.renderDocument(handle.get(), cr, &viewport, &e);
    cairo_destroy(cr);
    if (!ok) {
        *why = "cannot be drawn (" + taken(e) + ")";
        return nullptr;
    }
    cairo_surface_flush(out.get());
    return out;
}

}  // namespace

// The bytes are checked whole before SDL2_image sees them. SDL_image, told to free the RWops, then
// decodes them as PNG, and fromSdl makes the cairo surface. Each null return sets why.
Surface decodePictureData(const std::string& bytes, std::string* why) {
    if (auto unsound = unsoundPng(bytes)) {
        *why = *unsound;
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
    if (!loaded) {
        *why = std::string("cannot be decoded (") + IMG_GetError() + ")";
        return nullptr;
    }
    Surface out = fromSdl(loaded);
    // The failure is named by the decoded size, read before the loaded surface is freed.
    if (!out) *why = "cannot be shown (" + std::to_string(loaded->w) + " x " + std::to_string(loaded->h) + " pixels)";
    SDL_FreeSurface(loaded);
    return out;
}

// When an error is asked for, the path is put before the reason; a file that cannot be read is
// never decoded.
Surface decodePicture(const std::string& path, std::string* error) {
    std::string why;
    const auto bytes = readWholeFile(path, &why);
    Surface out = bytes ? decodePictureData(*bytes, &why) : nullptr;
    if (!out && error) *error = path + ": " + why;
    return out;
}

// For text in memory: outlines keep their drawn weight, parts are read relative to FOLDER, and why
// is not prefixed.
Surface renderDrawingData(std::string text, const std::string& folder, int w, int h, std::string* why) {
    const auto whole = withItsParts(std::move(text), folder, 0, 1.0, why);
    return whole ? drawText(*whole, w, h, why) : nullptr;
}

// librsvg is checked first, so nothing is read when it cannot draw.
Surface renderDrawing(const std::string& svg, int w, int h, std::string* error, double outlineWeight) {
    // Without librsvg nothing is read.
    std::string why = rsvg().error;
    std::optional<std::string> whole;
    if (why.empty()) whole = drawingWithItsParts(svg, 0, outlineWeight, &why);
    Surface out = whole ? drawText(*whole, w, h, &why) : nullptr;
    if (!out && error) *error = svg + ": " + why;
    return out;
}

DecodedAnimation decodeAnimation(const std::string& bytes, int w, int h) {
    DecodedAnimation out;
    // Frames are held to the same pixel limit as PNGs.
    const GifAnimation gif = decodeGif(bytes, kMaxPicturePixels);
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gif.w, gif.h));
        // A frame cairo cannot hold stops the copying, and the frames before it are kept.
        if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) break;
        cairo_surface_flush(s.get());
        unsigned char* data = cairo_image_surface_get_data(s.get());
        const int stride = cairo_image_surface_get_stride(s.get());
        // Each row is w pixels of four bytes, copied into cairo's row, whose stride may be wider.
        for (int y = 0; y < gif.h; ++y)
            std::memcpy(data + size_t(y) * size_t(stride), gif.frames[i].data() + size_t(y) * size_t(gif.w), size_t(gif.w) * 4);
        cairo_surface_mark_dirty(s.get());
        out.frames.push_back(measured(std::move(s), w, h));
        out.delaysMs.push_back(gif.delaysMs[i]);
    }
    // Three outcomes. With no frames, the problem says why nothing decoded. With a GIF problem or
    // fewer frames than decoded, it says how many frames are shown. Otherwise there is no problem.
    if (out.frames.empty()) {
        const std::string why =
            gif.frames.empty() ? gif.problem : std::to_string(gif.w) + " x " + std::to_string(gif.h) + " pixels cannot be shown";
        out.problem = "cannot decode (" + why + ")";
    } else if (!gif.problem.empty() || out.frames.size() < gif.frames.size()) {
        out.problem = (gif.problem.empty() ? std::string("damaged") : gif.problem) + "; showing the " +
                      std::to_string(out.frames.size()) + " frames it holds";
    }
    return out;
}

// Returns the first file in ART whose name starts with the two-digit id and a dash and ends in
// .svg, with or without the "-16" that SMALL asks for. When several match, the directory's order
// decides. When none matches, or the folder cannot be read, the result is a path with a '*'
// pattern that names no file, so reading it fails and the error shows what was looked for.
std::string drawingFile(const std::string& art, int asset, bool small) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", asset);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(art, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.ends_with(".svg") && name.ends_with("-16.svg") == small) return e.path().string();
    }
    return art + "/" + prefix + (small ? "*-16.svg" : "*.svg");
}

// fromArt_ is set when the rendered set chosen for the scale is not the scale itself. A scale the
// build rendered is read from its PNGs; any other is drawn from art/ at the exact scale. A set
// other than 1 appends renderedSetFolder(set), past its first six characters, to the folder. art/
// lies beside the assets folder.
Catalogue::Catalogue(std::string folder, double scale) : scale_(scale) {
    const int set = renderedSetFor(scale);
    fromArt_ = set != scale;
    // assets/ -> assets@2x/ and art/ beside it.
    setFolder_ = set == 1 ? folder : folder + renderedSetFolder(set).substr(6);
    artFolder_ = (std::filesystem::path(folder).parent_path() / "art").string();
}

Catalogue::~Catalogue() = default;

// Lines go to the sink when one is set, else to stderr after the program's name.
void Catalogue::say(const std::string& line) const {
    if (sink_)
        sink_(line);
    else
        std::fprintf(stderr, "agent-zaza: %s\n", line.c_str());
}

// Drawn in device pixels, then measured at the logical w x h.
Surface Catalogue::drawn(const std::string& svg, int w, int h, std::string* error) const {
    return measured(renderDrawing(svg, devicePixels(w, scale_), devicePixels(h, scale_), error), w, h);
}

cairo_surface_t* Catalogue::load(const std::string& file, int asset, int w, int h) {
    // Keyed by file and logical size. A failed load stores a null surface too, so a missing
    // picture is reported once and not read again.
    const std::string key = file + "@" + std::to_string(w) + "x" + std::to_string(h);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second.get();
    std::string err;
    // From art/, a name ending in -16.png chooses the small drawing.
    Surface s = fromArt_ ? drawn(drawingFile(artFolder_, asset, file.ends_with("-16.png")), w, h, &err)
                         : measured(decodePicture(setFolder_ + "/" + file, &err), w, h);
    if (!s) say("picture not shown: " + err);
    // Counts each real decode; cache hits are not counted.
    decodes_[asset]++;
    return (cache_[key] = std::move(s)).get();
}

cairo_surface_t* Catalogue::shownAt(int asset, int w, int h) {
    const AssetRecord& r = assetRecord(asset);
    // The " shown" suffix keeps these keys apart from load()'s, which may use the same file and
    // size.
    const std::string key = assetFileName(asset) + "@" + std::to_string(w) + "x" + std::to_string(h) + " shown";
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        // Its outlines as wide as at natural size, so as wide as those of
        // the scene around it.
        const double weight = std::sqrt(double(r.w) * r.h / (double(w) * h));
        // For asset 17, natural size 172 x 344, shown at 86 x 172, the weight is sqrt(4) = 2.
        // Drawn at half size, its outlines, twice as wide in the drawing, come out as wide as at
        // natural size. A failure is cached as null.
        std::string err;
        Surface s = measured(
            renderDrawing(drawingFile(artFolder_, asset), devicePixels(w, scale_), devicePixels(h, scale_), &err, weight), w, h);
        decodes_[asset]++;
        if (!s) say("picture stretched, not drawn at its size: " + err);
        it = cache_.emplace(key, std::move(s)).first;
    }
    // Without its drawing, the picture at natural size, which the painter
    // stretches.
    return it->second ? it->second.get() : load(assetFileName(asset), asset, r.w, r.h);
}

// Chooses by kind. A picture asked for at another size is drawn at that size. Vector drawings
// follow the rules below. A 16 x 16 icon uses its small file. An animation gives its first frame,
// or null when none decoded. Everything else, including a picture asked at zero or its own size,
// loads at natural size.
cairo_surface_t* Catalogue::picture(int asset, int w, int h) {
    const AssetRecord& r = assetRecord(asset);
    if (r.kind == AssetKind::Picture && w > 0 && h > 0 && (w != r.w || h != r.h)) return shownAt(asset, w, h);
    if (r.kind == AssetKind::Vector) {
        // Drawn at run time at the size asked for; the build renders it at
        // the two sizes its images have, and the others use the nearest,
        // scaled by the painter.
        if (fromArt_ && w > 0 && h > 0) return load(assetFileName(asset, w, h), asset, w, h);
        const bool rendered = std::ranges::any_of(kVectorRenderedSizes, [&](RenderedSize r) { return r.w == w && r.h == h; });
        if (!rendered) {
            // A size the build did not render falls back to the first rendered size.
            w = kVectorRenderedSizes[0].w;
            h = kVectorRenderedSizes[0].h;
        }
        return load(assetFileName(asset, w, h), asset, w, h);
    }
    if (r.kind == AssetKind::Icon && w == 16 && h == 16) return smallIcon(asset);
    if (r.kind == AssetKind::Animated) {
        const auto& f = frames(asset);
        return f.empty() ? nullptr : f.front();
    }
    return load(assetFileName(asset), asset, r.w, r.h);
}

void Catalogue::prepareLater(int asset, int w, int h) {
    // A request already made, whether still waiting or done, is not queued again.
    if (asked_.insert({asset, w, h}).second) waiting_.push_back({asset, w, h});
}

// Prepares one waiting request per call, oldest first, through picture(), which caches it. Returns
// false only when nothing waits.
bool Catalogue::warmUp() {
    if (waiting_.empty()) return false;
    const auto [asset, w, h] = waiting_.front();
    waiting_.erase(waiting_.begin());
    picture(asset, w, h);
    return true;
}

// Always the NN-16.png name at 16 x 16; when drawing from art/, load() draws the small drawing
// instead.
cairo_surface_t* Catalogue::smallIcon(int asset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-16.png", asset);
    return load(buf, asset, 16, 16);
}

// The entry is made before decoding, so a failed animation stays cached with its problem and is
// never tried again. shown holds raw pointers into the surfaces kept alive by owned.
const Animation& Catalogue::animation(int asset) {
    auto it = animations_.find(asset);
    if (it != animations_.end()) return it->second.shown;
    Frames& out = animations_[asset];
    decodes_[asset]++;
    const AssetRecord& r = assetRecord(asset);
    auto keep = [&](Surface s, int delay) {
        out.shown.frames.push_back(s.get());
        // A delay of zero or less from the file becomes 100 ms.
        out.shown.delaysMs.push_back(delay > 0 ? delay : kBannerFrameMs);
        out.owned.push_back(std::move(s));
    };
    if (fromArt_) {
        // Each frame drawn whole at the scale: the same as the build's
        // frames, which change only a band, laid over the first.
        std::vector<std::string> svgs;
        std::error_code ec;
        const auto dir = std::filesystem::path(artFolder_) / (std::to_string(asset) + "-banner");
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".svg") svgs.push_back(e.path().string());
        std::sort(svgs.begin(), svgs.end());
        // An empty or unreadable folder leaves no frames and says so.
        if (svgs.empty()) out.shown.problem = dir.string() + ": missing";
        for (const std::string& svg : svgs) {
            // Stops at the first drawing that fails, keeping the frames before it; that failure
            // becomes the problem.
            Surface s = drawn(svg, r.w, r.h, &out.shown.problem);
            if (!s) break;
            keep(std::move(s), kBannerFrameMs);
        }
        return out.shown;
    }
    const std::string path = setFolder_ + "/" + assetFileName(asset);
    std::string why;
    const auto bytes = readWholeFile(path, &why);
    if (!bytes) {
        out.shown.problem = path + ": " + why;
        return out.shown;
    }
    // Each frame is measured at the record's logical size.
    DecodedAnimation decoded = decodeAnimation(*bytes, r.w, r.h);
    for (size_t i = 0; i < decoded.frames.size(); ++i) keep(std::move(decoded.frames[i]), decoded.delaysMs[i]);
    if (!decoded.problem.empty()) out.shown.problem = path + ": " + decoded.problem;
    return out.shown;
}

std::optional<CursorImage> Catalogue::cursorImage(int asset) {
    const AssetRecord& r = assetRecord(asset);
    // Only cursors and icons have cursor images.
    if (r.kind != AssetKind::Cursor && r.kind != AssetKind::Icon) return std::nullopt;
    cairo_surface_t* s = picture(asset);
    if (!s) return std::nullopt;
    CursorImage img;
    img.w = cairo_image_surface_get_width(s);
    img.h = cairo_image_surface_get_height(s);
    // The hot spot is the same point of the drawing at every scale.
    img.hotX = r.kind == AssetKind::Cursor ? static_cast<int>(std::lround(r.hotX * img.w / double(r.w))) : img.w / 2;
    img.hotY = r.kind == AssetKind::Cursor ? static_cast<int>(std::lround(r.hotY * img.h / double(r.h))) : img.h / 2;
    img.argb.resize(size_t(img.w) * size_t(img.h));
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            uint32_t a = p >> 24;
            // Undoes cairo's premultiplied alpha, rounded and capped at 255; a fully transparent
            // pixel becomes 0.
            auto un = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
            img.argb[size_t(y) * size_t(img.w) + size_t(x)] =
                a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
        }
    return img;
}

// Zero for an asset never decoded.
int Catalogue::decodes(int asset) const {
    auto it = decodes_.find(asset);
    return it == decodes_.end() ? 0 : it->second;
}

}  // namespace az

// Pictures decoded from memory. The game's own GIF decoder: frames drawn
// one over the other as browsers draw them, damaged files refused or cut
// short with a reason, and the game's banner decoded exactly as SDL_image
// decoded it before. PNG files that cairo cannot hold.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/catalogue.h"
#include "assets/gif.h"

namespace az {
namespace {

// Pixel budget given to decodeGif: 4096 x 4096 = 16,777,216, so a 4097 x 4096 screen (16,781,312
// pixels) is over it and is refused as too big.
constexpr uint64_t kRoom = 4096 * 4096;
// The colours of the test files' palette, as decoded.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kClear = 0;

// Little-endian 16 bits, as GIF stores sizes: 300 gives the bytes 0x2C, 0x01.
std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// The LZW data of an image with every index a literal: codes of 8 bits
// (7-bit colour codes), a clear code before the table would make them
// longer.
std::string imageData(const std::vector<uint8_t>& indices) {
    // With a minimum code size of 7, the clear code is 128 (0x80) and the end code 129 (0x81).
    // Codes start at 8 bits. A clear is written before each 127th literal, so at most 126 literals
    // follow a clear. That keeps the table below 256 entries, so every code stays 8 bits and fills
    // exactly one byte.
    std::string codes(1, char(0x80));
    int run = 0;
    for (uint8_t i : indices) {
        if (run++ == 126) {
            codes += char(0x80);
            run = 1;
        }
        codes += char(i);
    }
    codes += char(0x81);
    // The minimum code size byte comes first, then the codes in sub-blocks of at most 255 bytes,
    // each led by its length, then a zero-length block that ends the data.
    std::string out(1, char(7));
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        out += char(n);
        out += codes.substr(at, n);
    }
    return out + '\0';
}

// ',' starts an image descriptor. Its packed byte sets only the interlace flag (0x40), so the
// image has no local colour table and uses the global palette.
std::string descriptor(int x, int y, int w, int h, bool interlaced = false) {
    return "," + le16(x) + le16(y) + le16(w) + le16(h) + char(interlaced ? 0x40 : 0);
}

std::string image(int x, int y, int w, int h, const std::vector<uint8_t>& indices, bool interlaced = false) {
    return descriptor(x, y, w, h, interlaced) + imageData(indices);
}

// Graphic control extension ('!', label 0xF9, 4 bytes). The packed byte puts disposal in bits 2 to
// 4 and the transparent flag in bit 0. The delay is in hundredths of a second: control(1, 7, 3)
// packs 0x05 and expects 70 ms.
std::string control(int disposal, int delay, int transparent = -1) {
    return std::string("!\xF9\x04", 3) + char(disposal << 2 | (transparent >= 0)) + le16(delay) +
           char(transparent >= 0 ? transparent : 0) + '\0';
}

// A GIF of a W x H screen with red, green, blue and white as its colours.
std::string gif(int w, int h, const std::string& blocks) {
    // Packed byte 0xF1 sets the global colour table flag with size field 1, so 2^(1+1) = 4
    // colours, the 12 bytes that follow. The two zero bytes are the background index and the
    // aspect ratio. ';' is the trailer.
    return "GIF89a" + le16(w) + le16(h) + "\xF1" + std::string(2, '\0') +
           std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12) + blocks + ";";
}

// Turns a brace list into the vector type of a decoded frame, so it compares directly with
// GifAnimation::frames.
std::vector<uint32_t> pixels(std::initializer_list<uint32_t> p) { return p; }

TEST(Gif, EachFrameIsTheScreenAfterItsImageIsDrawn) {
    const uint32_t R = kRed, G = kGreen, B = kBlue, W = kWhite, _ = kClear;
    // Worked example for the interlaced case: passes fill row 0, then row 4, then row 2, then rows
    // 1 and 3. So the indices {0,1,2,3,0} land as R, G, B, W, R in that order and read top-down as
    // {R,W,B,R,G}.
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::vector<uint32_t>> frames;
        std::vector<int> delays;
    } cases[] = {
        {"the second drawn over the first, its transparent colour showing it",
         gif(2, 2, control(1, 5) + image(0, 0, 2, 2, {0, 1, 2, 3}) + control(1, 7, 3) + image(1, 0, 1, 2, {3, 0})),
         {pixels({R, G, B, W}), pixels({R, G, B, R})},
         {50, 70}},
        {"no delay, or under two hundredths, is a tenth of a second",
         gif(1, 1, control(0, 1) + image(0, 0, 1, 1, {0}) + image(0, 0, 1, 1, {1})),
         {pixels({R}), pixels({G})},
         {100, 100}},
        {"what an image leaves undrawn is clear", gif(2, 1, image(1, 0, 1, 1, {2})), {pixels({_, B})}, {100}},
        {"disposed to the background: its place is cleared for the next",
         gif(2, 1, image(0, 0, 2, 1, {0, 0}) + control(2, 0) + image(1, 0, 1, 1, {1}) + image(0, 0, 1, 1, {2})),
         {pixels({R, R}), pixels({R, G}), pixels({B, _})},
         {100, 100, 100}},
        {"disposed to the previous: the next is drawn over what was before it",
         gif(2, 1, image(0, 0, 2, 1, {0, 0}) + control(3, 0) + image(0, 0, 2, 1, {1, 1}) + image(1, 0, 1, 1, {2})),
         {pixels({R, R}), pixels({G, G}), pixels({R, B})},
         {100, 100, 100}},
        {"interlaced rows come in four passes",
         gif(1, 5, image(0, 0, 1, 5, {0, 1, 2, 3, 0}, true)),
         {pixels({R, W, B, R, G})},
         {100}},
        {"an image beyond the screen is cut at its edge",
         gif(2, 2, image(1, 1, 2, 2, {0, 1, 2, 3})),
         {pixels({_, _, _, R})},
         {100}},
        {"a colour beyond the palette is black", gif(1, 1, image(0, 0, 1, 1, {100})), {pixels({0xFF000000})}, {100}},
        {"without a logical screen the first image makes it", gif(0, 0, image(0, 0, 2, 1, {3, 2})), {pixels({W, B})}, {100}},
        {"an image of no pixels makes no frame", gif(1, 1, image(0, 0, 0, 1, {}) + image(0, 0, 1, 1, {1})), {pixels({G})}, {100}},
    };
    // Each case must decode with no problem. Delays are milliseconds: 5 hundredths become 50,
    // while 1 hundredth or no control extension becomes 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GifAnimation a = decodeGif(c.file, kRoom);
        EXPECT_EQ(a.problem, "");
        EXPECT_EQ(a.frames, c.frames);
        EXPECT_EQ(a.delaysMs, c.delays);
    }
}

TEST(Gif, DamagedFilesSayWhyAndKeepTheFramesBeforeTheDamage) {
    const std::string one = image(0, 0, 1, 1, {0});
    // A code that names no entry of the table yet: the second code after
    // a clear may be at most the entry it makes.
    const std::string forward = descriptor(0, 0, 2, 1) + std::string("\x07\x03\x80\x00\x85\x00", 6);
    // whole ends with the second image's bytes 03 80 00 81 00 and ';'. Dropping 4 leaves that
    // image with only its clear code, and dropping 1 loses just the trailer. The first 16 bytes
    // stop inside the colour table, which starts at byte 13.
    const std::string whole = gif(1, 1, one + one);
    struct Case {
        const char* what;
        std::string file;
        size_t frames;
        std::string problem;
    } cases[] = {
        {"not a GIF", "PNG, not a GIF at all", 0, "not a GIF picture"},
        {"only a header", gif(1, 1, ""), 0, "no picture in it"},
        // The image cut short shows what it holds.
        {"cut in its second image", whole.substr(0, whole.size() - 4), 2, "truncated"},
        {"cut before its trailer", whole.substr(0, whole.size() - 1), 2, "truncated"},
        {"cut in its colour table", whole.substr(0, 16), 0, "truncated"},
        {"a code naming an entry not made yet", gif(2, 1, one + forward), 1, "damaged (bad picture data in image 2)"},
        {"codes of nine bits", gif(1, 1, one + descriptor(0, 0, 1, 1) + std::string("\x09\x01\x00\x00", 4)), 1,
         "damaged (image 2 has codes of 9 bits)"},
        {"a control extension of two bytes", gif(1, 1, one + std::string("!\xF9\x02\0\0\0", 6) + one), 1,
         "damaged (a control extension too short)"},
        {"a block that is none", gif(1, 1, one + "x" + one), 1, "damaged (an unknown block)"},
        {"a screen too big", gif(4097, 4096, one), 0, "too big (4097 x 4096 pixels)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GifAnimation a = decodeGif(c.file, kRoom);
        EXPECT_EQ(a.frames.size(), c.frames);
        // A delay is kept for each frame kept, even when decoding stops early.
        EXPECT_EQ(a.delaysMs.size(), c.frames);
        EXPECT_EQ(a.problem, c.problem);
    }
    // All the frames together stay within the room given.
    const GifAnimation a = decodeGif(gif(10, 10, one + one + one + one), 250);
    EXPECT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(a.problem, "too big (more than 250 pixels in all its frames)");
}

TEST(Gif, TheBannerSaysWhatItShowsOfADamagedFile) {
    const std::string one = image(0, 0, 1, 1, {0});
    const std::string whole = gif(1, 1, one + one + one);
    // decodeAnimation rewords decodeGif's problem. A truncated file still shows its frames and
    // says how many, while other problems become "cannot decode (...)".
    EXPECT_EQ(decodeAnimation(whole, 468, 60).problem, "");
    EXPECT_EQ(decodeAnimation(whole.substr(0, whole.size() - 4), 468, 60).problem, "truncated; showing the 3 frames it holds");
    EXPECT_EQ(decodeAnimation("GIF89a", 468, 60).problem, "cannot decode (not a GIF picture)");
    // A 40000-pixel-wide screen is refused with no frames at all, though its single pixel would
    // fit any pixel budget.
    const DecodedAnimation wide = decodeAnimation(gif(40000, 1, one), 468, 60);
    EXPECT_TRUE(wide.frames.empty());
    EXPECT_EQ(wide.problem, "cannot decode (40000 x 1 pixels cannot be shown)");
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The frames SDL_image makes of a GIF, as the banner showed them before.
std::vector<std::vector<uint32_t>> sdlFrames(const std::string& bytes, std::vector<int>* delays) {
    std::vector<std::vector<uint32_t>> out;
    // freesrc is 1, so SDL_image closes the memory stream itself. The type hint makes it read the
    // bytes as GIF.
    IMG_Animation* anim = IMG_LoadAnimationTyped_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, "GIF");
    // On failure the empty result makes the caller's ASSERT_FALSE fail and print IMG_GetError.
    if (!anim) return out;
    for (int i = 0; i < anim->count; ++i) {
        // Each frame is converted to ARGB8888 so that a pixel reads as one 0xAARRGGBB word.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(anim->frames[i], SDL_PIXELFORMAT_ARGB8888, 0);
        std::vector<uint32_t> px;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                // Rows are reached through pitch, which can exceed w * 4 when rows are padded.
                const uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const char*>(s->pixels) + y * s->pitch)[x];
                const uint32_t a = p >> 24;
                // Colour is premultiplied by alpha with rounding: a = 128, c = 255 gives (32640 +
                // 127) / 255 = 128. a = 0 turns any pixel into 0, and a = 255 leaves it unchanged.
                // The later comparison therefore requires decodeGif's frames in this premultiplied
                // form.
                auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
                px.push_back(a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF));
            }
        SDL_FreeSurface(s);
        out.push_back(std::move(px));
        delays->push_back(anim->delays[i]);
    }
    IMG_FreeAnimation(anim);
    return out;
}

TEST(Gif, TheGamesBannersShowAsSdlImageShowedThem) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files = {fs::path(AZ_SOURCE_DIR) / "fuzz/corpus/banner/45-small.gif",
                                   fs::path(AZ_SOURCE_DIR) / "fuzz/corpus/banner/45-half-two-frames.gif",
                                   fs::path(AZ_SOURCE_DIR) / "fuzz/corpus/banner/45-still.gif"};
    // The game's own banner joins the corpus files only when the asset folder holds it.
    if (fs::exists(fs::path(AZ_ASSET_DIR) / "45.gif")) files.push_back(fs::path(AZ_ASSET_DIR) / "45.gif");
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        const std::string bytes = slurp(f);
        std::vector<int> delays;
        const auto want = sdlFrames(bytes, &delays);
        ASSERT_FALSE(want.empty()) << IMG_GetError();
        const GifAnimation got = decodeGif(bytes, kRoom);
        EXPECT_EQ(got.problem, "");
        EXPECT_EQ(got.delaysMs, delays);
        ASSERT_EQ(got.frames.size(), want.size());
        // EXPECT_TRUE over == reports only the frame index on failure, not both whole pixel
        // vectors.
        for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got.frames[i] == want[i]) << "frame " << i;
    }
}

// A sound PNG of W x H clear pixels.
std::string blankPng(uint32_t w, uint32_t h) {
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // A PNG chunk is the length of its data alone, big-endian, then type and data, then a CRC-32
    // over type and data.
    auto chunk = [be32](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        return be32(uint32_t(data.size())) + body +
               be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    // Each row is a filter byte of 0 (none) and w RGBA pixels of zero, so every pixel is clear.
    // 40000 x 1 gives 160,001 bytes.
    const std::string rows(size_t(h) * (1 + size_t(w) * 4), '\0');
    std::string packed(compressBound(uLong(rows.size())), '\0');
    uLongf n = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    // compressBound only reserves the worst case, and compress reports the real length in n.
    packed.resize(n);
    // IHDR holds width, height, bit depth 8, colour type 6 (RGBA), and zero compression, filter
    // and interlace methods.
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5)) +
           chunk("IDAT", packed) + chunk("IEND", "");
}

TEST(Png, APictureCairoCannotHoldIsRefusedWithItsSize) {
    struct Case {
        uint32_t w, h;
        std::string why;  // empty: decoded
    } cases[] = {
        {32767, 1, ""}, {40000, 1, "cannot be shown (40000 x 1 pixels)"}, {1, 40000, "cannot be shown (1 x 40000 pixels)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::string why;
        const Surface s = decodePictureData(blankPng(c.w, c.h), &why);
        EXPECT_EQ(why, c.why);
        // A surface comes back exactly when no reason is given.
        ASSERT_EQ(s != nullptr, c.why.empty());
        if (s) {
            EXPECT_EQ(cairo_image_surface_get_width(s.get()), int(c.w));
        }
    }
}

}  // namespace
}  // namespace az

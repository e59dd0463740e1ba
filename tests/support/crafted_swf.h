// SWF movies put together tag by tag, for the tests of what the movie
// decoder makes of odd ones: sound that changes its layout mid-stream,
// pictures that change their size, tags that claim more than the file
// holds. The MP3 and FLV1 pieces are made with the ffmpeg program, the way
// the other movie fixtures are; the rest is written here.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace az::testing::swf {

inline void le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// One tag; LONG writes the 32-bit length even when a short one would do.
inline std::string tag(int code, const std::string& body, bool isLong = false) {
    std::string t;
    if (body.size() < 0x3F && !isLong) {
        le(t, uint32_t(code << 6 | int(body.size())), 2);
    } else {
        le(t, uint32_t(code << 6 | 0x3F), 2);
        le(t, uint32_t(body.size()), 4);
    }
    return t + body;
}

// A tag whose header claims LENGTH bytes, whatever follows it.
inline std::string claim(int code, uint32_t length, const std::string& body) {
    std::string t;
    le(t, uint32_t(code << 6 | 0x3F), 2);
    le(t, length, 4);
    return t + body;
}

// Bits written from the most significant, as SWF and H.263 headers are.
struct Bits {
    std::vector<bool> bits;
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
    }
    // Padded with zero bits to whole bytes.
    std::string bytes() const {
        std::string out;
        for (size_t i = 0; i < bits.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t j = 0; j < 8; ++j) byte = uint8_t(byte << 1 | (i + j < bits.size() && bits[i + j]));
            out += char(byte);
        }
        return out;
    }
};

enum Code : int {
    kEnd = 0,
    kShowFrame = 1,
    kSetBackgroundColor = 9,
    kDefineSound = 14,
    kSoundStreamHead = 18,
    kSoundStreamBlock = 19,
    kDefineBitsLossless = 20,
    kDefineBitsJpeg2 = 21,
    kDefineBitsLossless2 = 36,
    kSoundStreamHead2 = 45,
    kDefineVideoStream = 60,
    kVideoFrame = 61,
};

// The whole file: header with a WIDTH x HEIGHT stage at FPS frames a
// second, then TAGS and the end tag.
inline std::string movie(int width, int height, int fps, int frames, const std::string& tags) {
    // The stage rectangle in twips: a field size of 16 bits in 5 bits, then
    // the four fields.
    Bits rect;
    rect.put(16, 5);
    for (uint32_t f : {0u, uint32_t(width * 20), 0u, uint32_t(height * 20)}) rect.put(f, 16);
    std::string body = rect.bytes();
    le(body, uint32_t(fps << 8), 2);
    le(body, uint32_t(frames), 2);
    body += tags + tag(kEnd, "");
    std::string file = "FWS";
    file += char(10);
    le(file, uint32_t(8 + body.size()), 4);
    return file + body;
}

// The same movie zlib-compressed (CWS).
inline std::string compress(const std::string& fws) {
    uLongf cap = compressBound(uLong(fws.size() - 8));
    std::string body(cap, '\0');
    compress2(reinterpret_cast<Bytef*>(body.data()), &cap, reinterpret_cast<const Bytef*>(fws.data() + 8), uLong(fws.size() - 8),
              9);
    body.resize(cap);
    std::string cws = fws.substr(0, 8);
    cws[0] = 'C';
    return cws + body;
}

inline std::string zlibOf(const std::string& raw) {
    uLongf cap = compressBound(uLong(raw.size()));
    std::string z(cap, '\0');
    ::compress2(reinterpret_cast<Bytef*>(z.data()), &cap, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    z.resize(cap);
    return z;
}

// The tags of a file as (code, body).
inline std::vector<std::pair<int, std::string>> tagsOf(const std::string& b) {
    std::vector<std::pair<int, std::string>> tags;
    if (b.size() < 9) return tags;
    size_t pos = 8 + (5 + 4 * (uint8_t(b[8]) >> 3) + 7) / 8 + 4;
    while (pos + 2 <= b.size()) {
        const int head = uint8_t(b[pos]) | uint8_t(b[pos + 1]) << 8;
        size_t len = head & 0x3F;
        pos += 2;
        if (len == 0x3F) {
            if (pos + 4 > b.size()) break;
            len = uint8_t(b[pos]) | uint8_t(b[pos + 1]) << 8 | uint8_t(b[pos + 2]) << 16 | size_t(uint8_t(b[pos + 3])) << 24;
            pos += 4;
        }
        if (len > b.size() - pos) break;
        tags.emplace_back(head >> 6, b.substr(pos, len));
        pos += len;
        if ((head >> 6) == kEnd) break;
    }
    return tags;
}

// ------------------------------------------------------------- pictures

// A lossless picture tag of WIDTH x HEIGHT, 32-bit (format 5), its pixels
// inflated from ZLIB.
inline std::string lossless(int width, int height, const std::string& zlib) {
    std::string body;
    le(body, 1, 2);
    body += char(5);
    le(body, uint32_t(width), 2);
    le(body, uint32_t(height), 2);
    return tag(kDefineBitsLossless, body + zlib, true);
}

// A WIDTH x HEIGHT picture of one colour 0xRRGGBB as a lossless picture tag.
inline std::string bitmap(int width, int height, uint32_t rgb) {
    std::string pixels;
    for (int i = 0; i < width * height; ++i) pixels += {char(0xFF), char(rgb >> 16), char(rgb >> 8), char(rgb)};
    return lossless(width, height, zlibOf(pixels));
}

// The same as an 8-bit bitmap with a palette of one colour (format 3).
inline std::string palettedBitmap(int width, int height, uint32_t rgb) {
    std::string data = {char(rgb >> 16), char(rgb >> 8), char(rgb)};
    const int row = (width + 3) / 4 * 4;
    data += std::string(size_t(row) * height, '\0');
    std::string body;
    le(body, 1, 2);
    body += char(3);
    le(body, uint32_t(width), 2);
    le(body, uint32_t(height), 2);
    body += char(0);  // one colour
    return tag(kDefineBitsLossless, body + zlibOf(data), true);
}

// ---------------------------------------------------------- ffmpeg-made

inline bool haveFfmpeg() { return std::system("ffmpeg -hide_banner -loglevel quiet -version >/dev/null 2>&1") == 0; }

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs ffmpeg with ARGS writing OUT in DIR; the file's bytes, empty when it
// failed.
inline std::string ffmpeg(const std::filesystem::path& dir, const std::string& args, const std::string& out) {
    const std::filesystem::path file = dir / out;
    const std::string cmd = "ffmpeg -y -v error " + args + " " + file.string() + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return readFile(file);
}

// The frames of an MPEG audio stream, cut at their headers.
inline std::vector<std::string> mpegFrames(const std::string& b) {
    static const int kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<std::string> frames;
    size_t pos = 0;
    while (pos + 4 <= b.size()) {
        const uint32_t h = uint32_t(uint8_t(b[pos])) << 24 | uint32_t(uint8_t(b[pos + 1])) << 16 |
                           uint32_t(uint8_t(b[pos + 2])) << 8 | uint8_t(b[pos + 3]);
        if ((h >> 21) != 0x7FF) {
            ++pos;
            continue;
        }
        const int version = (h >> 19) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int bitrate = kBitrates[version == 3 ? 0 : 1][(h >> 12) & 15] * 1000;
        int rate = kRates[(h >> 10) & 3];
        if (version == 2) rate /= 2;
        if (version == 0) rate /= 4;
        if (!bitrate || !rate || version == 1) {
            ++pos;
            continue;
        }
        const size_t len = size_t((version == 3 ? 144 : 72) * bitrate / rate + ((h >> 9) & 1));
        if (pos + len > b.size()) break;
        frames.push_back(b.substr(pos, len));
        pos += len;
    }
    return frames;
}

// A tone of HZ for SECONDS as MP3 frames at RATE with CHANNELS.
inline std::vector<std::string> mp3Tone(const std::filesystem::path& dir, double hz, double seconds, int rate, int channels) {
    const std::string name = "tone-" + std::to_string(int(hz)) + "-" + std::to_string(rate) + "-" + std::to_string(channels);
    std::string mp3 =
        ffmpeg(dir,
               "-f lavfi -i sine=f=" + std::to_string(int(hz)) + ":r=" + std::to_string(rate) + ":d=" + std::to_string(seconds) +
                   " -ac " + std::to_string(channels) + " -c:a libmp3lame -b:a 64k -write_xing 0 -id3v2_version 0 -f mp3",
               name + ".mp3");
    return mpegFrames(mp3);
}

// The payloads of the video frames of an FLV1 movie of one colour, WIDTH x
// HEIGHT, FRAMES long, as ffmpeg writes it in a SWF.
inline std::vector<std::string> flvFrames(const std::filesystem::path& dir, const std::string& colour, int width, int height,
                                          int frames) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string swf = ffmpeg(
        dir,
        "-f lavfi -i color=c=" + colour + ":s=" + size + ":r=10 -frames:v " + std::to_string(frames) + " -c:v flv -q:v 2 -f swf",
        "flv-" + colour + "-" + size + ".swf");
    std::vector<std::string> out;
    for (auto& [code, body] : tagsOf(swf))
        if (code == kVideoFrame && body.size() > 4) out.push_back(body.substr(4));
    return out;
}

// The definition of video stream ID: FRAMES frames of W x H, Sorenson
// H.263 (FLV1).
inline std::string videoStream(int id, int frames, int w, int h) {
    std::string body;
    le(body, uint32_t(id), 2);
    le(body, uint32_t(frames), 2);
    le(body, uint32_t(w), 2);
    le(body, uint32_t(h), 2);
    body += {char(0), char(2)};  // no smoothing, Sorenson H.263
    return tag(kDefineVideoStream, body);
}

// Frame N of video stream ID.
inline std::string videoFrame(int id, int n, const std::string& data) {
    std::string body;
    le(body, uint32_t(id), 2);
    le(body, uint32_t(n), 2);
    return tag(kVideoFrame, body + data, true);
}

// The sound stream header for MP3 sound at RATE (5512, 11025, 22050 or
// 44100) with CHANNELS, SAMPLES a frame.
inline std::string mp3Head(int rate, int channels, int samples) {
    const int code = rate == 44100 ? 3 : rate == 22050 ? 2 : rate == 11025 ? 1 : 0;
    std::string body;
    body += char(code << 2 | 2 | (channels - 1));
    body += char(2 << 4 | code << 2 | 2 | (channels - 1));
    le(body, uint32_t(samples), 2);
    le(body, 0, 2);  // latency seek
    return tag(kSoundStreamHead2, body);
}

// A sound stream block of MP3 frames.
inline std::string mp3Block(const std::vector<std::string>& frames, int samples) {
    std::string body;
    le(body, uint32_t(samples), 2);
    le(body, 0, 2);
    for (const std::string& f : frames) body += f;
    return tag(kSoundStreamBlock, body, true);
}

}  // namespace az::testing::swf

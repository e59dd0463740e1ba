// A recording the media system wrote (16-bit stereo WAV), read back to
// listen to in a test.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace az::testing {

// load reads a fixed 44-byte header: the rate is assembled little-endian from bytes 24 to 26 and
// the data size from bytes 40 to 43, with samples starting at byte 44.
struct Wav {
    std::vector<float> s;  // interleaved stereo
    int rate = 0;
    bool load(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE")) return false;
        rate = int(uint8_t(b[24]) | uint8_t(b[25]) << 8 | uint8_t(b[26]) << 16);
        uint32_t n = uint8_t(b[40]) | uint8_t(b[41]) << 8 | uint8_t(b[42]) << 16 | uint32_t(uint8_t(b[43])) << 24;
        // A declared data size larger than the bytes after the header fails the load instead of
        // reading past the end.
        if (n > b.size() - 44) return false;
        // Two bytes per 16-bit sample, so n bytes give n/2 floats, each divided by 32768 into the
        // range -1 to just under 1.
        s.resize(n / 2);
        for (size_t i = 0; i < s.size(); ++i) {
            int16_t v = int16_t(uint8_t(b[44 + 2 * i]) | uint8_t(b[45 + 2 * i]) << 8);
            s[i] = v / 32768.0f;
        }
        return true;
    }
    size_t frames() const { return s.size() / 2; }
    // Milliseconds to a frame index, capped at frames(): at 44100 Hz, 500 ms gives frame 22050.
    size_t at(double ms) const { return std::min(frames(), size_t(ms * rate / 1000.0)); }
    double rms(double fromMs, double toMs) const {
        double sum = 0;
        size_t a = at(fromMs), b = at(toMs);
        // Only even indices, the left channel, are summed; an empty or reversed stretch gives 0.
        for (size_t i = a; i < b; ++i) sum += double(s[2 * i]) * s[2 * i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    // Magnitude of one frequency in a stretch (Goertzel), left channel.
    double tone(double hz, double fromMs, double toMs) const {
        size_t a = at(fromMs), b = at(toMs);
        // k is the Goertzel coefficient 2cos(2πf/rate); the closing expression is the bin's
        // magnitude, divided by the frame count so stretches of different length compare.
        double k = 2 * std::cos(2 * M_PI * hz / rate), s1 = 0, s2 = 0;
        for (size_t i = a; i < b; ++i) {
            double s0 = s[2 * i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return b > a ? std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / double(b - a) : 0;
    }
};

}  // namespace az::testing

#include "assets/gif.h"

#include <algorithm>
#include <array>

namespace az {

namespace {

// The bytes of the file in order.
class Reader {
public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    bool has(size_t n) const { return b_.size() - pos_ >= n; }
    // These read what has() said is there.
    uint8_t byte() { return static_cast<uint8_t>(b_[pos_++]); }
    int le16() {
        const int v = static_cast<uint8_t>(b_[pos_]) | static_cast<uint8_t>(b_[pos_ + 1]) << 8;
        pos_ += 2;
        return v;
    }
    std::string_view take(size_t n) {
        const std::string_view s = b_.substr(pos_, n);
        pos_ += s.size();
        return s;
    }

private:
    std::string_view b_;
    size_t pos_ = 0;
};

// The data sub-blocks up to their terminator, joined into OUT when given;
// false when the file ends first (OUT keeps what there was).
bool subBlocks(Reader& r, std::string* out) {
    for (;;) {
        if (!r.has(1)) return false;
        const uint8_t n = r.byte();
        if (n == 0) return true;
        const bool whole = r.has(n);
        const std::string_view s = r.take(n);
        if (out) out->append(s);
        if (!whole) return false;
    }
}

struct Palette {
    std::array<uint32_t, 256> argb{};
    int size = 0;  // 0: none
    uint32_t colour(int index) const { return index < size ? argb[static_cast<size_t>(index)] : 0xFF000000u; }
};

// A colour table of 2 << (FLAGS & 7) entries, when FLAGS says one follows.
bool readPalette(Reader& r, uint8_t flags, Palette* p) {
    if (!(flags & 0x80)) return true;
    const int n = 2 << (flags & 7);
    if (!r.has(size_t(n) * 3)) return false;
    for (int i = 0; i < n; ++i) {
        const uint32_t red = r.byte(), green = r.byte(), blue = r.byte();
        p->argb[static_cast<size_t>(i)] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
    p->size = n;
    return true;
}

enum class Lzw { Done, Damaged };

// Decodes the LZW codes of one image, handing each colour index to PUT,
// at most WANTED of them. Every code must name an entry of the table as it
// stands (or the one about to be made), so each string is built from
// shorter ones and no walk through the table is longer than the table.
// Codes that stop short of WANTED leave the rest of the image undrawn.
template <class Put>
Lzw decodeLzw(std::string_view data, int minSize, uint64_t wanted, Put put) {
    constexpr int kTable = 4096;
    std::array<uint16_t, kTable> prefix{};
    std::array<uint8_t, kTable> suffix{}, first{};
    std::array<uint8_t, kTable + 1> stack{};
    const int clear = 1 << minSize, end = clear + 1;
    for (int i = 0; i < clear; ++i) suffix[static_cast<size_t>(i)] = first[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    int next = clear + 2, size = minSize + 1, prev = -1;
    uint32_t bits = 0;
    int held = 0;
    size_t at = 0;
    uint64_t out = 0;
    while (out < wanted) {
        while (held < size) {
            if (at == data.size()) return Lzw::Done;
            bits |= uint32_t(static_cast<uint8_t>(data[at++])) << held;
            held += 8;
        }
        const int code = static_cast<int>(bits & ((1u << size) - 1));
        bits >>= size;
        held -= size;
        if (code == clear) {
            next = clear + 2;
            size = minSize + 1;
            prev = -1;
            continue;
        }
        if (code == end) return Lzw::Done;
        // The string of the code, last byte first.
        size_t len = 0;
        auto spell = [&](int c) {
            for (;; c = prefix[static_cast<size_t>(c)]) {
                stack[len++] = suffix[static_cast<size_t>(c)];
                if (c < clear) break;
            }
        };
        if (prev < 0) {
            if (code >= clear) return Lzw::Damaged;  // nothing in the table yet
            stack[len++] = static_cast<uint8_t>(code);
        } else if (code < next) {
            spell(code);
        } else if (code == next) {
            stack[len++] = first[static_cast<size_t>(prev)];
            spell(prev);
        } else {
            return Lzw::Damaged;
        }
        if (prev >= 0 && next < kTable) {
            prefix[static_cast<size_t>(next)] = static_cast<uint16_t>(prev);
            suffix[static_cast<size_t>(next)] = stack[len - 1];
            first[static_cast<size_t>(next)] = first[static_cast<size_t>(prev)];
            if (++next == 1 << size && size < 12) ++size;
        }
        prev = code;
        while (len > 0 && out < wanted) {
            put(stack[--len]);
            ++out;
        }
    }
    return Lzw::Done;
}

// The row of an interlaced image of H rows that comes SEQ-th.
int interlacedRow(int seq, int h) {
    static constexpr int kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& [start, step] : kPasses) {
        const int rows = start < h ? (h - start + step - 1) / step : 0;
        if (seq < rows) return start + seq * step;
        seq -= rows;
    }
    return h;
}

// What a control extension says about the image after it.
struct Control {
    int delay = 0;  // hundredths of a second
    int transparent = -1;
    int disposal = 0;
};

}  // namespace

GifAnimation decodeGif(std::string_view bytes, uint64_t maxPixels) {
    GifAnimation a;
    Reader r(bytes);
    if (!r.has(13) || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) {
        a.problem = "not a GIF picture";
        return a;
    }
    r.take(6);
    const int screenW = r.le16(), screenH = r.le16();
    const uint8_t screenFlags = r.byte();
    r.take(2);  // background colour and aspect, which browsers ignore
    Palette global;
    if (!readPalette(r, screenFlags, &global)) {
        a.problem = "truncated";
        return a;
    }
    Control control;
    std::vector<uint32_t> canvas, before;
    uint64_t held = 0;  // pixels of the frames so far
    int images = 0;
    for (;;) {
        if (!r.has(1)) {
            a.problem = "truncated";
            break;
        }
        const uint8_t block = r.byte();
        if (block == 0x3B) break;  // the trailer: the file is whole
        if (block == 0x21) {
            if (!r.has(1)) {
                a.problem = "truncated";
                break;
            }
            const uint8_t label = r.byte();
            std::string data;
            if (!subBlocks(r, label == 0xF9 ? &data : nullptr)) {
                a.problem = "truncated";
                break;
            }
            if (label == 0xF9) {
                if (data.size() < 4) {
                    a.problem = "damaged (a control extension too short)";
                    break;
                }
                control.disposal = (static_cast<uint8_t>(data[0]) >> 2) & 7;
                control.delay = static_cast<uint8_t>(data[1]) | static_cast<uint8_t>(data[2]) << 8;
                control.transparent = data[0] & 1 ? static_cast<uint8_t>(data[3]) : -1;
            }
            continue;
        }
        if (block != 0x2C) {
            a.problem = "damaged (an unknown block)";
            break;
        }
        ++images;
        if (!r.has(9)) {
            a.problem = "truncated";
            break;
        }
        const int x = r.le16(), y = r.le16(), w = r.le16(), h = r.le16();
        const uint8_t flags = r.byte();
        Palette local;
        if (!readPalette(r, flags, &local) || !r.has(1)) {
            a.problem = "truncated";
            break;
        }
        const int minSize = r.byte();
        std::string data;
        const bool whole = subBlocks(r, &data);
        if (minSize < 1 || minSize > 8) {
            a.problem = "damaged (image " + std::to_string(images) + " has codes of " + std::to_string(minSize) + " bits)";
            break;
        }
        if (canvas.empty()) {
            // Without a logical screen, the first image makes it.
            a.w = screenW > 0 && screenH > 0 ? screenW : x + w;
            a.h = screenW > 0 && screenH > 0 ? screenH : y + h;
            if (uint64_t(a.w) * uint64_t(a.h) > maxPixels) {
                a.problem = "too big (" + std::to_string(a.w) + " x " + std::to_string(a.h) + " pixels)";
                break;
            }
            if (a.w > 0 && a.h > 0) canvas.assign(size_t(a.w) * size_t(a.h), 0);
        }
        const Control c = control;
        control = {};
        // An image of no pixels shows nothing, and no frame.
        if (canvas.empty() || w == 0 || h == 0) {
            if (!whole) {
                a.problem = "truncated";
                break;
            }
            continue;
        }
        if (held + canvas.size() > maxPixels) {
            a.problem = "too big (more than " + std::to_string(maxPixels) + " pixels in all its frames)";
            break;
        }
        if (c.disposal == 3) before = canvas;
        const Palette& palette = flags & 0x80 ? local : global;
        const bool interlaced = flags & 0x40;
        int col = 0, seq = 0, row = interlaced ? interlacedRow(0, h) : 0;
        const Lzw result = decodeLzw(data, minSize, uint64_t(w) * uint64_t(h), [&](uint8_t index) {
            const int cx = x + col, cy = y + row;
            if (index != c.transparent && cx < a.w && cy < a.h)
                canvas[size_t(cy) * size_t(a.w) + size_t(cx)] = palette.colour(index);
            if (++col == w) {
                col = 0;
                ++seq;
                row = interlaced ? interlacedRow(seq, h) : seq;
            }
        });
        if (result == Lzw::Damaged) {
            a.problem = "damaged (bad picture data in image " + std::to_string(images) + ")";
            break;
        }
        a.frames.push_back(canvas);
        a.delaysMs.push_back(c.delay < 2 ? 100 : c.delay * 10);
        held += canvas.size();
        if (!whole) {
            a.problem = "truncated";
            break;
        }
        // What the next image is drawn over.
        if (c.disposal == 2) {
            for (int cy = y; cy < std::min(a.h, y + h); ++cy)
                for (int cx = x; cx < std::min(a.w, x + w); ++cx) canvas[size_t(cy) * size_t(a.w) + size_t(cx)] = 0;
        } else if (c.disposal == 3) {
            canvas = before;
        }
    }
    if (a.frames.empty() && a.problem.empty()) a.problem = "no picture in it";
    return a;
}

}  // namespace az

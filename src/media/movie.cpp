// mov1: the movie player. Writing Movie loads a SWF file and starts it
// (the player plays what it loads); Play starts it if it has not started.
// The movie plays once from its first frame, shown whole in the player's
// rectangle with its aspect kept, centred on the background colour: the
// player's own ("003366" on the intro), else the movie's (its SWF
// SetBackgroundColor tag), else black. At its end it holds its last frame.
//
// The decoder module (movie_decoder.h) reads the video and sound streams.
// A zlib-compressed ("CWS") file is inflated here and handed over as the
// uncompressed ("FWS") file it stands for: FFmpeg's own inflating loses the
// last frames.
//
// Frames follow the game clock and are decoded only when they are due, at
// paint time; the sound is decoded as the mixer asks for it. In real time
// (with an audio device) a movie is opened on a thread of its own, the
// decoder module loaded first if it is not yet: the scene shows at once with
// the player's background, and the movie starts from its first frame when it
// is there. Headless, it is opened at once, so runs are exact.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "media/internal.h"
#include "media/movie_decoder.h"
#include "runtime/optional_library.h"

namespace az {

static_assert(kSoundRate == kMediaRate, "a movie's sound is mixed as it comes");

namespace {

uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The header fields of an uncompressed SWF that the player uses.
struct SwfInfo {
    int frameCount = 0;
    std::optional<uint32_t> background;  // 0xRRGGBB from SetBackgroundColor
};

SwfInfo readSwfInfo(const std::string& b) {
    SwfInfo info;
    if (b.size() < 9) return info;
    // The frame rectangle: 5 bits of field size, then four fields.
    const int nbits = uint8_t(b[8]) >> 3;
    size_t pos = 8 + (5 + 4 * nbits + 7) / 8;
    if (pos + 4 > b.size()) return info;
    info.frameCount = uint8_t(b[pos + 2]) | uint8_t(b[pos + 3]) << 8;
    pos += 4;
    // Tags until the first frame is shown.
    while (pos + 2 <= b.size()) {
        const int head = uint8_t(b[pos]) | uint8_t(b[pos + 1]) << 8;
        const int code = head >> 6;
        uint32_t len = head & 0x3F;
        pos += 2;
        if (len == 0x3F) {
            if (pos + 4 > b.size()) break;
            len = le32(b, pos);
            pos += 4;
        }
        if (len > b.size() - pos) break;
        if (code == 9 && len >= 3) {
            info.background = uint32_t(uint8_t(b[pos])) << 16 | uint32_t(uint8_t(b[pos + 1])) << 8 | uint8_t(b[pos + 2]);
            break;
        }
        if (code == 0 || code == 1) break;  // end, or the first ShowFrame
        pos += len;
    }
    return info;
}

// The bytes the decoder is to read: the file as it is when uncompressed, and
// inflated here when it is a CWS. Empty with WHY when it is no SWF at all.
// A damaged file that still holds something sets WHY and returns the rest.
// Setting CANCELLED stops the inflating (empty).
std::string swfBytes(std::string file, std::string* why, const std::atomic<bool>& cancelled) {
    if (file.size() < 8 || file[1] != 'W' || file[2] != 'S' || (file[0] != 'F' && file[0] != 'C')) {
        *why = file.compare(0, 3, "ZWS") == 0 ? "LZMA-compressed SWF is not supported" : "not a SWF movie";
        return {};
    }
    const uint32_t total = le32(file, 4);
    if (file[0] == 'F') {
        if (total > file.size()) *why = "truncated (" + std::to_string(file.size()) + " of " + std::to_string(total) + " bytes)";
        return file;
    }
    // CWS: 8 bytes of header as they stand, then a zlib stream.
    if (total < 8) {
        *why = "bad length in the SWF header";
        return {};
    }
    // Checked before anything is allocated: a few KB may claim gigabytes.
    if (total > kMaxMediaFile) {
        *why = "inflates to " + std::to_string(total) + " bytes, more than " + std::to_string(kMaxMediaFile >> 20) + " MiB";
        return {};
    }
    std::string out(total, '\0');
    out.replace(0, 8, file, 0, 8);
    out[0] = 'F';
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        *why = "cannot inflate";
        return {};
    }
    z.next_in = reinterpret_cast<Bytef*>(file.data() + 8);
    z.avail_in = static_cast<uInt>(file.size() - 8);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + 8);
    // A MiB at a time, so that an opening given up stops soon.
    uInt room = total - 8;
    int r = Z_OK;
    while (r == Z_OK && room > 0) {
        if (cancelled) {
            inflateEnd(&z);
            *why = "cancelled";
            return {};
        }
        const uInt step = std::min<uInt>(room, 1u << 20);
        z.avail_out = step;
        r = inflate(&z, Z_NO_FLUSH);
        room -= step - z.avail_out;
    }
    // Full: the stream may end here, or hold more than the header says.
    if (r == Z_OK) r = inflate(&z, Z_FINISH);
    const size_t got = 8 + z.total_out;
    inflateEnd(&z);
    if (r != Z_STREAM_END) {
        if (r == Z_BUF_ERROR && z.avail_out == 0) {
            // More data than the header says: keep what it says.
        } else if (r == Z_BUF_ERROR || r == Z_OK) {
            *why = "truncated (inflates to " + std::to_string(got) + " of " + std::to_string(total) + " bytes)";
        } else {
            *why = "corrupt compressed data";
        }
    }
    out.resize(got);
    // FFmpeg reads the length in the header; make it that of what we hand over.
    const uint32_t n = static_cast<uint32_t>(got);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    if (got <= 8 + 5) {
        if (why->empty()) *why = "no movie data";
        return {};
    }
    return out;
}

// The decoder module, loaded once for the run by the first movie asked for:
// beside the program in the build tree, in the game's library folder when
// installed. A module that cannot be loaded leaves the game without movies.
struct DecoderModule {
    OpenMovieFn open = nullptr;
    std::string error;  // why there is none
};

const DecoderModule& decoderModule() {
    static const DecoderModule module = [] {
        namespace fs = std::filesystem;
        DecoderModule m;
        std::error_code ec;
        const fs::path exe = executableFolder();
        fs::path file = exe / kMovieModule;
        if (!fs::exists(file, ec)) file = (exe / AZ_MODULES_FROM_BIN / kMovieModule).lexically_normal();
        // A movie may still be decoded while the process ends.
        static OptionalLibrary so(file.string(), OptionalLibrary::Unload::Never);
        if (!so.loaded()) {
            m.error = so.error();
            return m;
        }
        m.open = so.function<OpenMovieFn>(kOpenMovieEntry);
        if (!m.open) m.error = file.string() + ": has no " + kOpenMovieEntry;
        return m;
    }();
    return module;
}

// A movie file opened: the decoder, its header, and what was wrong with it.
struct Opened {
    std::unique_ptr<MovieDecoder> movie;
    SwfInfo info;
    std::string why;  // empty when all is well
};

// Reads, inflates and opens the movie file PATH; on any thread.
Opened openMovieFile(const std::string& path, const std::atomic<bool>& cancelled) {
    Opened o;
    // Whatever is wrong with the file, the game goes on without the movie.
    try {
        auto file = readWholeFile(path, &o.why);
        if (!file) return o;
        std::string bytes = swfBytes(std::move(*file), &o.why, cancelled);
        if (bytes.empty()) return o;
        o.info = readSwfInfo(bytes);
        const DecoderModule& decoder = decoderModule();
        std::string openWhy = "no movie decoder: " + decoder.error;
        if (decoder.open) {
            openWhy.clear();
            o.movie.reset(decoder.open(&bytes, &cancelled, &openWhy));
        }
        if (o.why.empty()) o.why = openWhy;
    } catch (const std::exception& e) {
        o.movie.reset();
        o.why = std::string("cannot be played (") + e.what() + ")";
    }
    return o;
}

// A movie being opened on a thread of its own. The player that started it
// waits for the thread only when it gives the opening up.
struct Opening {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    Opened result;  // the thread's, until done
    std::thread thread;

    explicit Opening(std::string path) {
        thread = std::thread([this, path = std::move(path)] {
            // The scene comes first, the movie a moment later.
            workBehindTheScene();
            result = openMovieFile(path, cancelled);
            done = true;
        });
    }
    ~Opening() {
        cancelled = true;
        thread.join();
    }
};

std::optional<uint32_t> parseRgb(const std::string& s) {
    if (s.size() != 6) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        int d = std::isdigit(uint8_t(c))                                               ? c - '0'
                : (std::tolower(uint8_t(c)) >= 'a' && std::tolower(uint8_t(c)) <= 'f') ? std::tolower(uint8_t(c)) - 'a' + 10
                                                                                       : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | uint32_t(d);
    }
    return v;
}

class MoviePlayer : public AnimatedComponent, public SoundSource {
public:
    MoviePlayer(const MediaParts& m, const Control& c)
        : AnimatedComponent(m.animations),
          clock_(m.clock),
          mixer_(m.mixer),
          log_(m.log),
          background_(parseRgb(c.p.movieBackground)) {}

    ~MoviePlayer() override { stop(); }

    void setProperty(std::string_view name, const Value& v) override {
        if (name != "Movie") return;
        path_ = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : formatValue(v);
        // The player plays what it loads.
        load();
        start();
    }

    void call(std::string_view method) override {
        if (method == "Play")
            start();
        else if (method == "Stop")
            stop();
    }

    std::optional<Value> property(std::string_view name) const override {
        if (name == "Movie") return Value(path_);
        if (name == "Showing") return Value(started_ ? baseName(path_) : std::string());
        if (name == "Playing") return Value(playing());
        if (name == "FrameNum") {
            auto lock = mixer_.hold();
            if (movie_) {
                movie_->advanceVideo(elapsed());
                return Value(int64_t(movie_->frameNum()));
            }
            return Value(int64_t(-1));
        }
        if (name == "TotalFrames") return Value(int64_t(movie_ ? info_.frameCount : 0));
        return std::nullopt;
    }

    void paint(cairo_t* cr, const Rect& r) const override {
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        const uint32_t bg = background_ ? *background_ : movie_ && info_.background ? *info_.background : 0;
        cairo_set_source_rgb(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0, (bg & 0xFF) / 255.0);
        cairo_paint(cr);
        if (movie_ && started_ && movie_->hasVideo()) {
            // ShowAll: the whole movie, aspect kept, centred; scaled to the
            // device pixels of a HiDPI window, not enlarged from logical ones.
            double ds = 1, dsy = 1;
            cairo_surface_get_device_scale(cairo_get_target(cr), &ds, &dsy);
            const double scale = std::min(double(r.w) / movie_->width(), double(r.h) / movie_->height());
            const double lw = movie_->width() * scale, lh = movie_->height() * scale;
            const int w = std::max(1, int(std::lround(lw * ds)));
            const int h = std::max(1, int(std::lround(lh * ds)));
            auto lock = mixer_.hold();
            movie_->advanceVideo(elapsed());
            const std::vector<uint32_t>* px = movie_->picture(w, h);
            if (px) {
                image_.assign(px->begin(), px->end());
                lock.unlock();
                cairo_surface_t* img = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image_.data()),
                                                                           CAIRO_FORMAT_ARGB32, w, h, w * 4);
                cairo_surface_set_device_scale(img, ds, ds);
                cairo_set_source_surface(cr, img, r.x + int(r.w - std::lround(lw)) / 2, r.y + int(r.h - std::lround(lh)) / 2);
                cairo_paint(cr);
                cairo_surface_destroy(img);
            }
            painted_ = movie_->frameNum();
        }
        cairo_restore(cr);
        tellTrouble();
    }

    bool animating() const override { return playing(); }

    bool frameChanged(int64_t now) override {
        if (opening_ && opening_->done) {
            opened(std::move(opening_->result));
            opening_.reset();
            if (startWanted_) start();
        }
        tellTrouble();
        if (!movie_ || !started_) return false;
        auto lock = mixer_.hold();
        movie_->advanceVideo(double(now - start_));
        if (movie_->frameNum() == painted_) return false;
        painted_ = movie_->frameNum();
        return true;
    }

    std::optional<int64_t> nextChange(int64_t now) override {
        // Looked for again soon while it is being opened.
        if (opening_) return later(now, kOpeningPollMs);
        if (!movie_ || !started_) return std::nullopt;
        auto lock = mixer_.hold();
        auto t = movie_->nextFrameMs();
        if (!t) return std::nullopt;
        return later(start_, int64_t(std::clamp(std::ceil(*t), 0.0, 9.0e18)));
    }

    void mixInto(float* out, int frames) override {
        if (movie_) movie_->mixInto(out, frames);
    }

private:
    static constexpr int kOpeningPollMs = 5;

    double elapsed() const { return double(clock_.now() - start_); }

    bool playing() const {
        // Told to play and being opened: it will.
        if (opening_ && startWanted_) return true;
        if (!movie_ || !started_) return false;
        auto lock = mixer_.hold();
        movie_->advanceVideo(elapsed());
        // The sound is decoded only as it is heard.
        return !movie_->videoEnded() || (mixer_.listening() && !movie_->soundEnded());
    }

    void load() {
        stop();
        if (path_.empty()) return;
        if (mixer_.realTime()) {
            opening_ = std::make_unique<Opening>(path_);
            return;
        }
        std::atomic<bool> never{false};
        opened(openMovieFile(path_, never));
    }

    void opened(Opened o) {
        said_ = !o.why.empty();
        if (said_) log_.problem("movie: " + path_ + ": " + o.why + (o.movie ? "; playing what is there" : "; showing no movie"));
        info_ = o.info;
        auto lock = mixer_.hold();
        movie_ = std::move(o.movie);
    }

    void start() {
        if (opening_) {
            startWanted_ = true;
            return;
        }
        if (!movie_ || started_) return;
        mixer_.catchUp();
        start_ = clock_.now();
        started_ = true;
        painted_ = -2;
        mixer_.addSource(this);
    }

    void stop() {
        // An opening given up: its thread ends soon.
        opening_.reset();
        startWanted_ = false;
        if (started_) {
            mixer_.catchUp();
            mixer_.removeSource(this);
        }
        started_ = false;
        tellTrouble();
        auto lock = mixer_.hold();
        movie_.reset();
    }

    // Says what the decoder found wrong with the movie as it went: one line
    // a movie, and none when its opening said one already.
    void tellTrouble() const {
        if (!movie_) return;
        std::string trouble;
        {
            auto lock = mixer_.hold();
            trouble = movie_->takeProblem();
        }
        if (trouble.empty() || said_) return;
        said_ = true;
        log_.problem("movie: " + path_ + ": " + trouble);
    }

    Clock& clock_;
    Mixer& mixer_;
    const MediaLog& log_;
    std::optional<uint32_t> background_;
    std::string path_;
    // Touched by the audio thread through mixInto, under the media lock.
    mutable std::unique_ptr<MovieDecoder> movie_;
    SwfInfo info_;
    std::unique_ptr<Opening> opening_;
    bool startWanted_ = false;  // Play given while it was being opened
    bool started_ = false;
    int64_t start_ = 0;
    // Painting shows the frame of the game time it is painted at: the
    // decoder catches up to it there. What that leaves behind (the frame
    // last painted, the picture's pixels, the line said about the movie)
    // belongs to drawing it, not to what the movie is.
    mutable int painted_ = -2;
    mutable bool said_ = false;  // a line about the movie loaded
    mutable std::vector<uint32_t> image_;
};

}  // namespace

std::unique_ptr<AnimatedComponent> makeMoviePlayer(const MediaParts& m, const Control& c) {
    return std::make_unique<MoviePlayer>(m, c);
}

SwfFile readSwfFile(std::string file) {
    SwfFile swf;
    const std::atomic<bool> never{false};
    swf.bytes = swfBytes(std::move(file), &swf.why, never);
    if (swf.bytes.empty()) return swf;
    const SwfInfo info = readSwfInfo(swf.bytes);
    swf.frameCount = info.frameCount;
    swf.background = info.background;
    return swf;
}

}  // namespace az

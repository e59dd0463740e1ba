// The movie decoder on movies made odd on purpose.
//
// - Its frame converters on their own, fed frames as FFmpeg might give them:
//   every change of sound form (channels, sample format, rate) and of
//   picture size and pixel format, and frames that cannot be used.
// - The player on crafted movies whose sound or pictures change form
//   mid-stream: each is seen and heard as far as it decodes, and says so in
//   one line.
// - Tiny compressed movies whose tags claim huge blocks: each is played in
//   a child process of its own (this program again), whose peak memory,
//   mapped and resident, is read around the movie.
#include <cairo.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/host.h"
#include "media/media.h"
#include "media/movie_decoder.h"
#include "media/movie_frames.h"
#include "runtime/headless_window_system.h"
#include "script/script.h"
#include "support/bad_media.h"
#include "support/child.h"
#include "support/crafted_swf.h"
#include "support/scratch.h"
#include "support/wav.h"

namespace az {
namespace {

namespace fs = std::filesystem;
using namespace az::testing;
namespace swf = az::testing::swf;

const ScratchFolder scratch("az-movie-test");

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// ------------------------------------------------------ sound converter

struct Form {
    int channels;
    AVSampleFormat format;
    int rate;
};

std::string name(const Form& f) {
    return std::to_string(f.channels) + "ch " + av_get_sample_fmt_name(f.format) + " " + std::to_string(f.rate);
}

// NB samples of a tone of HZ in form F, from sample AT of the tone on.
FramePtr toneFrame(const Form& f, int nb, double hz, int64_t at) {
    FramePtr frame(av_frame_alloc());
    frame->format = f.format;
    frame->sample_rate = f.rate;
    frame->nb_samples = nb;
    av_channel_layout_default(&frame->ch_layout, f.channels);
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    const bool planar = av_sample_fmt_is_planar(f.format);
    const int bytes = av_get_bytes_per_sample(f.format);
    for (int i = 0; i < nb; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * hz * double(at + i) / f.rate);
        for (int c = 0; c < f.channels; ++c) {
            uint8_t* p = planar ? frame->extended_data[c] + size_t(i) * bytes
                                : frame->extended_data[0] + (size_t(i) * f.channels + c) * bytes;
            switch (av_get_packed_sample_fmt(f.format)) {
            case AV_SAMPLE_FMT_U8: *p = uint8_t(128 + std::lround(v * 127)); break;
            case AV_SAMPLE_FMT_S16: *reinterpret_cast<int16_t*>(p) = int16_t(std::lround(v * 32767)); break;
            case AV_SAMPLE_FMT_S32: *reinterpret_cast<int32_t*>(p) = int32_t(std::lround(v * 2147483647.0)); break;
            case AV_SAMPLE_FMT_S64: *reinterpret_cast<int64_t*>(p) = int64_t(v * 9.2e18); break;
            case AV_SAMPLE_FMT_FLT: *reinterpret_cast<float*>(p) = float(v); break;
            case AV_SAMPLE_FMT_DBL: *reinterpret_cast<double*>(p) = v; break;
            default: ADD_FAILURE() << "no tone in " << name(f);
            }
        }
    }
    return frame;
}

// Magnitude of HZ in interleaved stereo at 44100 Hz, left channel, from
// sample A to B.
double toneIn(const std::vector<float>& s, double hz, size_t a, size_t b) {
    double k = 2 * std::cos(2 * M_PI * hz / kSoundRate), s1 = 0, s2 = 0;
    for (size_t i = a; i < b && 2 * i < s.size(); ++i) {
        double s0 = s[2 * i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return b > a ? std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / double(b - a) : 0;
}

// Feeds 0.3 s of a 440 Hz tone in one form, then 0.3 s of a 660 Hz tone in
// another, in frames of FRAME samples converted a slice at a time; the
// mixer's sound has the first tone, then the second, each for its time.
TEST(SoundConverter, EveryChangeOfFormIsConvertedAsItComes) {
    const Form forms[] = {
        {1, AV_SAMPLE_FMT_S16, 11025},  {2, AV_SAMPLE_FMT_FLTP, 44100}, {1, AV_SAMPLE_FMT_U8, 22050},
        {2, AV_SAMPLE_FMT_S16P, 48000}, {6, AV_SAMPLE_FMT_DBL, 8000},   {2, AV_SAMPLE_FMT_S32, 44100},
        {1, AV_SAMPLE_FMT_FLT, 5512},   {2, AV_SAMPLE_FMT_U8P, 32000},  {1, AV_SAMPLE_FMT_S64, 16000},
        {2, AV_SAMPLE_FMT_DBLP, 24000}, {2, AV_SAMPLE_FMT_S32P, 11025}, {1, AV_SAMPLE_FMT_S64P, 44100},
    };
    for (const Form& a : forms) {
        for (const Form& b : forms) {
            SCOPED_TRACE(name(a) + " then " + name(b));
            SoundConverter conv;
            std::vector<float> out;
            std::string why;
            double seconds = 0;
            // Frames of 1152 samples, and one big frame converted in slices.
            for (const auto& [form, hz, frame] : {std::tuple{a, 440.0, 1152}, std::tuple{b, 660.0, 100000}}) {
                const int64_t total = form.rate * 3 / 10;
                seconds += double(total) / form.rate;
                for (int64_t at = 0; at < total; at += frame) {
                    FramePtr f = toneFrame(form, int(std::min<int64_t>(frame, total - at)), hz, at);
                    for (int from = 0; from < f->nb_samples; from += 4096)
                        ASSERT_TRUE(conv.convert(f.get(), from, std::min(4096, f->nb_samples - from), out, &why)) << why;
                }
            }
            const bool same = a.channels == b.channels && a.format == b.format && a.rate == b.rate;
            EXPECT_EQ(conv.setUps(), same ? 1 : 2);
            // 0.6 s in all, less what the resampler holds back at the end
            // (16 samples at the rate it comes at).
            EXPECT_NEAR(double(out.size() / 2), seconds * kSoundRate, 0.005 * kSoundRate);
            const size_t half = size_t(0.3 * kSoundRate);
            EXPECT_GT(toneIn(out, 440, half / 4, half * 3 / 4), 0.1);
            EXPECT_LT(toneIn(out, 660, half / 4, half * 3 / 4), 0.01);
            EXPECT_GT(toneIn(out, 660, half * 5 / 4, half * 7 / 4), 0.1);
            EXPECT_LT(toneIn(out, 440, half * 5 / 4, half * 7 / 4), 0.01);
        }
    }
}

// Frames that cannot be converted are left out whole, with why; the
// converter goes on with the next good one.
TEST(SoundConverter, FramesItCannotUseAreLeftOut) {
    const Form good{2, AV_SAMPLE_FMT_FLTP, 44100};
    struct Case {
        const char* what;
        std::function<void(AVFrame*)> spoil;
        int from = 0, count = -1;  // -1: the whole frame
    } cases[] = {
        {"no samples", [](AVFrame* f) { f->nb_samples = 0; }},
        {"rate 0", [](AVFrame* f) { f->sample_rate = 0; }},
        {"rate 10", [](AVFrame* f) { f->sample_rate = 10; }},
        {"rate 10 MHz", [](AVFrame* f) { f->sample_rate = 10000000; }},
        {"no sample format", [](AVFrame* f) { f->format = AV_SAMPLE_FMT_NONE; }},
        {"sample format out of range", [](AVFrame* f) { f->format = 99; }},
        {"no channels", [](AVFrame* f) { f->ch_layout.nb_channels = 0; }},
        {"a hundred channels", [](AVFrame* f) { f->ch_layout.nb_channels = 100; }},
        {"a channel without samples", [](AVFrame* f) { f->extended_data[1] = nullptr; }},
        {"no samples at all", [](AVFrame* f) { f->extended_data = nullptr; }},
        {"fewer samples than it says", [](AVFrame* f) { f->nb_samples *= 4; }},
        {"more channels than planes", [](AVFrame* f) { av_channel_layout_default(&f->ch_layout, 6); }},
        {"samples past its end", [](AVFrame*) {}, 1000, 500},
        {"samples before its start", [](AVFrame*) {}, -1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundConverter conv;
        std::vector<float> out;
        std::string why;
        FramePtr f = toneFrame(good, 1152, 440, 0);
        ASSERT_TRUE(conv.convert(f.get(), 0, 1152, out, &why)) << why;
        const size_t before = out.size();
        FramePtr bad = toneFrame(good, 1152, 440, 1152);
        uint8_t** planes = bad->extended_data;
        c.spoil(bad.get());
        why.clear();
        EXPECT_FALSE(conv.convert(bad.get(), c.from, c.count < 0 ? std::max(bad->nb_samples, 1) : c.count, out, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(out.size(), before);
        bad->extended_data = planes;  // for av_frame_free
        av_channel_layout_default(&bad->ch_layout, 2);
        FramePtr next = toneFrame(good, 1152, 440, 2304);
        EXPECT_TRUE(conv.convert(next.get(), 0, 1152, out, &why)) << why;
        EXPECT_EQ(out.size(), before + 2 * 1152);
        EXPECT_EQ(conv.setUps(), 1);
    }
}

// ---------------------------------------------------- picture converter

// A W x H picture of one colour 0xRRGGBB in pixel format FMT.
FramePtr colourFrame(AVPixelFormat fmt, int w, int h, uint32_t rgb) {
    FramePtr f(av_frame_alloc());
    f->format = fmt;
    f->width = w;
    f->height = h;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    if (fmt == AV_PIX_FMT_PAL8) {
        for (int y = 0; y < h; ++y) std::memset(f->data[0] + y * f->linesize[0], 3, size_t(w));
        std::memset(f->data[1], 0, AVPALETTE_SIZE);
        reinterpret_cast<uint32_t*>(f->data[1])[3] = 0xFF000000u | rgb;
        return f;
    }
    std::vector<uint32_t> argb(size_t(w) * h, 0xFF000000u | rgb);
    const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(argb.data())};
    int stride[4] = {w * 4};
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, fmt, SWS_POINT, nullptr, nullptr, nullptr);
    EXPECT_NE(sws, nullptr);
    if (sws) sws_scale(sws, src, stride, 0, h, f->data, f->linesize);
    sws_freeContext(sws);
    return f;
}

bool near(uint32_t a, uint32_t b, int tol = 24) {
    for (int sh : {0, 8, 16})
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > tol) return false;
    return true;
}

TEST(PictureConverter, SizeAndFormatChangesAreScaledAsTheyCome) {
    struct Step {
        AVPixelFormat fmt;
        int w, h;
        uint32_t rgb;
    } steps[] = {
        {AV_PIX_FMT_YUV420P, 64, 48, 0xFF0000}, {AV_PIX_FMT_YUV420P, 32, 24, 0x00FF00}, {AV_PIX_FMT_RGB24, 32, 24, 0x0000FF},
        {AV_PIX_FMT_PAL8, 17, 9, 0xFFFF00},     {AV_PIX_FMT_0RGB, 400, 300, 0x00FFFF},  {AV_PIX_FMT_ARGB, 2, 2, 0xFF00FF},
        {AV_PIX_FMT_GRAY8, 50, 50, 0x808080},   {AV_PIX_FMT_RGB555, 33, 65, 0xFF0000},  {AV_PIX_FMT_YUV420P, 64, 48, 0x0000FF},
    };
    PictureConverter conv;
    std::vector<uint32_t> out;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(s.fmt)) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
        FramePtr f = colourFrame(s.fmt, s.w, s.h, s.rgb);
        for (auto [w, h] : {std::pair{40, 30}, {7, 200}}) {
            ASSERT_TRUE(conv.convert(f.get(), w, h, out));
            ASSERT_EQ(out.size(), size_t(w * h));
            EXPECT_TRUE(near(out[size_t(h / 2 * w + w / 2)] & 0xFFFFFF, s.rgb)) << std::hex << out[size_t(h / 2 * w + w / 2)];
            EXPECT_EQ(out[0] >> 24, 0xFFu) << "opaque";
        }
    }
}

TEST(PictureConverter, PicturesItCannotUseAreRefused) {
    struct Case {
        const char* what;
        std::function<void(AVFrame*)> spoil;
    } cases[] = {
        {"0 x 0", [](AVFrame* f) { f->width = f->height = 0; }},
        {"negative", [](AVFrame* f) { f->width = -64; }},
        {"100000 x 100000", [](AVFrame* f) { f->width = f->height = 100000; }},
        {"no pixel format", [](AVFrame* f) { f->format = AV_PIX_FMT_NONE; }},
        {"pixel format out of range", [](AVFrame* f) { f->format = 100000; }},
        {"a hardware picture", [](AVFrame* f) { f->format = AV_PIX_FMT_VAAPI; }},
        {"a plane missing", [](AVFrame* f) { f->data[2] = nullptr; }},
        {"rows too short", [](AVFrame* f) { f->linesize[0] = 8; }},
        {"wider than its rows", [](AVFrame* f) { f->width = f->linesize[0] * 2; }},
        {"a palette picture without palette",
         [](AVFrame* f) {
             f->format = AV_PIX_FMT_PAL8;
             f->data[1] = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureConverter conv;
        std::vector<uint32_t> out;
        FramePtr f = colourFrame(AV_PIX_FMT_YUV420P, 64, 48, 0xFF0000);
        ASSERT_TRUE(conv.convert(f.get(), 40, 30, out));
        AVFrame saved = *f;
        c.spoil(f.get());
        EXPECT_NE(pictureFrameProblem(f.get()), "");
        EXPECT_FALSE(conv.convert(f.get(), 40, 30, out));
        // Given back as it was made.
        std::memcpy(f->data, saved.data, sizeof saved.data);
        std::memcpy(f->linesize, saved.linesize, sizeof saved.linesize);
        f->width = saved.width;
        f->height = saved.height;
        f->format = saved.format;
    }
}

// ----------------------------------------------------- crafted movies

// A scene that plays a movie from its Load, and one under it.
std::vector<SceneDef> movieScenes(const std::string& file, int w, int h) {
    auto scene = [](const std::string& name) {
        SceneDef d;
        d.desc.window = WindowDesc{name, name, 6000, 6000, Border::FixedSingle, 0, 0x00663300, 0, true};
        return d;
    };
    SceneDef movie = scene("Intro");
    movie.desc.controls = {moviePlayer("mov1").at(0, 0, w * 15, h * 15).movieBack("003366")};
    movie.onLoad({setFile("mov1", "Movie", file), call("mov1", "Play")});
    return {movie, scene("Desk")};
}

// What playing a movie showed, said and sounded.
struct Played {
    std::vector<std::string> lines;
    std::vector<uint32_t> colours;  // in the middle of the player, every 100 ms
    int lastFrame = -1;
    Wav wav;
};

// Plays FOLDER/FILE headless for MS of game time in a player of W x H,
// painting it every 100 ms; then unloads it. With WAV, records the sound.
Played play(const fs::path& folder, const std::string& file, int ms, const fs::path& wav = {}, int w = 64, int h = 48) {
    Played p;
    HostOptions o;
    o.folder = folder.string();
    o.media = true;
    o.wavOut = wav.string();
    auto host = std::make_unique<Host>(movieScenes(file, w, h), o);
    MediaSystem* media = host->media();
    media->setLogSink([&](MediaSystem::LogLevel l, const std::string& m) {
        if (l == MediaSystem::LogLevel::Problem) p.lines.push_back(m);
    });
    Runtime& rt = host->runtime();
    rt.start("Desk");
    rt.dispatch([&] { rt.scene("Intro").show(); });
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    for (int t = 0; t <= ms; t += 100) {
        if (t) host->wait(100);  // the sound mixed up to the new time
        const Control* c = rt.find("Intro")->find("mov1");
        cairo_t* cr = cairo_create(surf);
        c->component()->paint(cr, Rect{0, 0, w, h});
        cairo_destroy(cr);
        cairo_surface_flush(surf);
        const auto* row =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surf) + h / 2 * cairo_image_surface_get_stride(surf));
        p.colours.push_back(row[w / 2] & 0xFFFFFF);
        if (auto v = c->component()->property("FrameNum")) p.lastFrame = int(std::get<int64_t>(*v));
    }
    cairo_surface_destroy(surf);
    rt.dispatch([&] { rt.scene("Intro").unload(); });
    host.reset();  // the recording closed
    if (!wav.empty()) {
        EXPECT_TRUE(p.wav.load(wav));
    }
    return p;
}

// A stretch of a crafted movie: a second of a tone in one sound form,
// with pictures of one colour and size.
struct Stretch {
    double hz;
    int rate, channels;
    uint32_t rgb;
    int w, h;
};

enum class Pictures { Lossless, Paletted, Flv };

// A movie at 10 frames a second of the stretches one after another, its
// sound stream header announcing the first stretch's form. Empty when
// ffmpeg cannot make its pieces.
std::string crafted(const std::vector<Stretch>& stretches, Pictures kind) {
    constexpr int kFps = 10;
    std::string tags = swf::tag(swf::kSetBackgroundColor, std::string("\x10\x20\x30", 3));
    tags += swf::mp3Head(stretches[0].rate, stretches[0].channels, 44100 / kFps);
    if (kind == Pictures::Flv) tags += swf::videoStream(1, int(stretches.size()) * kFps, stretches[0].w, stretches[0].h);
    int frame = 0;
    for (size_t i = 0; i < stretches.size(); ++i) {
        const Stretch& s = stretches[i];
        const std::vector<std::string> mp3 = swf::mp3Tone(scratch(), s.hz, 1.0, s.rate, s.channels);
        const int per = s.rate >= 32000 ? 1152 : 576;
        std::vector<std::string> flv;
        if (kind == Pictures::Flv) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06X", s.rgb);
            flv = swf::flvFrames(scratch(), std::string("0x") + hex, s.w, s.h, kFps);
            if (flv.size() != size_t(kFps)) return {};
        }
        if (mp3.empty()) return {};
        size_t at = 0;
        for (int k = 0; k < kFps; ++k, ++frame) {
            std::vector<std::string> block;
            while (at < mp3.size() && double(at * per) / s.rate < double(k + 1) / kFps) block.push_back(mp3[at++]);
            if (kind == Pictures::Flv) {
                tags += swf::videoFrame(1, frame, flv[size_t(k)]);
            } else {
                tags += kind == Pictures::Paletted && i > 0 ? swf::palettedBitmap(s.w, s.h, s.rgb) : swf::bitmap(s.w, s.h, s.rgb);
            }
            tags += swf::mp3Block(block, int(block.size()) * per);
            tags += swf::tag(swf::kShowFrame, "");
        }
    }
    return swf::movie(stretches[0].w, stretches[0].h, kFps, frame, tags);
}

// Each movie plays to its end without a crash; each stretch is seen in its
// colour and heard in its tone for its second, as far as FFmpeg decodes it;
// and one line says what changes.
TEST(CraftedMovies, SoundAndPicturesChangingFormMidStreamPlayAsFarAsTheyDecode) {
    if (!swf::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg to make the MP3 and FLV1 pieces";
    const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    struct Case {
        const char* what;
        std::vector<Stretch> stretches;
        Pictures kind;
        std::string says;
        bool picturesGoOn = true;  // false: FFmpeg decodes no picture after the first stretch
    } cases[] = {
        {"mono to stereo, 22050 to 44100 Hz",
         {{440, 22050, 1, red, 64, 48}, {660, 44100, 2, red, 64, 48}},
         Pictures::Lossless,
         "sound changes from mono 22050 Hz fltp to stereo 44100 Hz fltp at 1.0 s"},
        {"stereo to mono, 44100 to 22050 Hz",
         {{440, 44100, 2, red, 64, 48}, {660, 22050, 1, red, 64, 48}},
         Pictures::Lossless,
         "sound changes from stereo 44100 Hz fltp to mono 22050 Hz fltp"},
        {"stereo at 44100 Hz to 11025 Hz",
         {{440, 44100, 2, red, 64, 48}, {660, 11025, 2, red, 64, 48}},
         Pictures::Lossless,
         "to stereo 11025 Hz"},
        {"stereo at 48000 Hz to mono at 8000 Hz and back",
         {{440, 48000, 2, red, 64, 48}, {660, 8000, 1, red, 64, 48}, {880, 48000, 2, red, 64, 48}},
         Pictures::Lossless,
         "to mono 8000 Hz"},
        {"mono to stereo at one rate",
         {{440, 22050, 1, red, 64, 48}, {660, 22050, 2, red, 64, 48}},
         Pictures::Lossless,
         "from mono 22050 Hz fltp to stereo 22050 Hz fltp"},
        {"lossless pictures from 64x48 to 32x24",
         {{440, 44100, 2, red, 64, 48}, {660, 44100, 2, green, 32, 24}},
         Pictures::Lossless,
         "pictures change from 64x48 0rgb to 32x24 0rgb at picture 11"},
        {"lossless pictures from 64x48 to 200x20 and back, sound from mono to stereo",
         {{440, 22050, 1, red, 64, 48}, {660, 44100, 2, green, 200, 20}, {880, 22050, 1, blue, 64, 48}},
         Pictures::Lossless,
         "pictures change from 64x48 0rgb to 200x20 0rgb"},
        {"FLV1 pictures from 64x48 to 32x24",
         {{440, 44100, 2, red, 64, 48}, {660, 44100, 2, green, 32, 24}},
         Pictures::Flv,
         "pictures change from 64x48 yuv420p to 32x24 yuv420p at picture 11"},
        {"FLV1 pictures from 32x32 to 96x64, sound from stereo to mono",
         {{440, 44100, 2, red, 32, 32}, {660, 22050, 1, blue, 96, 64}},
         Pictures::Flv,
         "pictures change from 32x32 yuv420p to 96x64 yuv420p"},
        {"lossless pictures from 32-bit to a palette",
         {{440, 44100, 2, red, 64, 48}, {660, 44100, 2, green, 64, 48}},
         Pictures::Paletted,
         "cannot decode the picture",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "crafted-" + std::to_string(n++) + ".swf";
        const std::string bytes = crafted(c.stretches, c.kind);
        if (bytes.empty()) GTEST_SKIP() << "ffmpeg cannot make the MP3 or FLV1 pieces (no libmp3lame?)";
        spit(scratch() / file, bytes);
        const int seconds = int(c.stretches.size());
        Played p = play(scratch(), file, seconds * 1000 + 500, scratch() / (file + ".wav"));
        ASSERT_EQ(p.lines.size(), 1u) << (p.lines.empty() ? "no line" : p.lines[1]);
        EXPECT_NE(p.lines[0].find(file), std::string::npos) << p.lines[0];
        EXPECT_NE(p.lines[0].find(c.says), std::string::npos) << p.lines[0];
        EXPECT_EQ(p.lastFrame, c.picturesGoOn ? seconds * 10 - 1 : 9);
        for (int i = 0; i < seconds; ++i) {
            SCOPED_TRACE("stretch " + std::to_string(i + 1));
            const Stretch& s = c.stretches[size_t(i)];
            const uint32_t shown = p.colours[size_t(i * 10 + 5)];
            EXPECT_TRUE(near(shown, c.picturesGoOn || i == 0 ? s.rgb : c.stretches[0].rgb, 40)) << std::hex << shown;
            // Its tone, and not the tones of the others.
            const double from = i * 1000 + 150, to = i * 1000 + 850;
            EXPECT_GT(p.wav.tone(s.hz, from, to), 0.02);
            for (const Stretch& o : c.stretches) {
                if (o.hz != s.hz) {
                    EXPECT_LT(p.wav.tone(o.hz, from, to), p.wav.tone(s.hz, from, to) / 10) << o.hz << " Hz";
                }
            }
        }
        EXPECT_LT(p.wav.rms(seconds * 1000 + 100, seconds * 1000 + 500), 1e-3) << "silent after its end";
    }
}

// ------------------------------------------------ memory of tiny movies

// The program's own memory, from /proc: KEY is VmPeak, VmSize, VmHWM or
// VmRSS; in KB.
long status(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + ":")) return std::stol(line.substr(key.size() + 1));
    return -1;
}

constexpr const char* kChildVar = "AZ_MOVIE_MEMORY_CHILD";

// The tags of FRAMES frames of lossless pictures of COLOUR, W x H, each
// with 0.1 s of a 440 Hz tone in 8-bit PCM (10 frames a second).
std::string pcmBlock(int k) {
    std::string pcm;
    for (int i = 0; i < 1102; ++i) pcm += char(128 + std::lround(100 * std::sin(2 * M_PI * 440 * (k * 1102 + i) / 11025.0)));
    return swf::tag(swf::kSoundStreamBlock, pcm, true);
}
std::string pcmFrames(int frames, uint32_t colour, int w = 32, int h = 24) {
    std::string tags;
    for (int k = 0; k < frames; ++k) {
        tags += swf::bitmap(w, h, colour) + pcmBlock(k) + swf::tag(swf::kShowFrame, "");
    }
    return tags;
}
std::string pcmHead() {
    std::string head = {char(1 << 2), char(3 << 4 | 1 << 2)};  // PCM, 11025 Hz, 8-bit, mono
    swf::le(head, 1102, 2);
    return swf::tag(swf::kSoundStreamHead, head);
}

// A picture of Sorenson H.263 that claims to be W x H.
std::string flvClaiming(int w, int h) {
    swf::Bits b;
    b.put(1, 17);  // picture start code
    b.put(0, 5);   // version
    b.put(0, 8);   // temporal reference
    b.put(1, 3);   // size in 16 bits each
    b.put(uint32_t(w), 16);
    b.put(uint32_t(h), 16);
    b.put(0, 2);   // intra picture
    b.put(0, 1);   // no deblocking
    b.put(10, 5);  // quantiser
    b.put(0, 1);   // no extra information
    b.put(0, 32);  // and nothing that decodes
    b.put(0, 32);
    return b.bytes();
}

// Runs in the child: plays a small good movie to have the decoder loaded,
// then FILE, and reports what happened, one item a line.
[[noreturn]] void playAndReport(const fs::path& folder, const std::string& file) {
    std::string report;
    play(folder, "warm-up.swf", 500, folder / "warm-up.wav", 32, 24);
    const long vmBefore = status("VmSize");
    // Resident peak from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long rssBefore = status("VmRSS");
    Played p = play(folder, file, 3000, folder / "out.wav", 32, 24);
    report += "vm " + std::to_string(status("VmPeak") - vmBefore) + "\n";
    report += "rss " + std::to_string(status("VmHWM") - rssBefore) + "\n";
    report += "frame " + std::to_string(p.lastFrame) + "\n";
    for (const std::string& l : p.lines) report += "line " + l + "\n";
    report += "done\n";
    reportAndExit(report);
}

struct ChildOutcome {
    bool finished = false;
    long vmKb = -1, rssKb = -1;
    int lastFrame = -2;
    std::vector<std::string> lines;
};

ChildOutcome playInChild(const fs::path& folder, const std::string& file) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps up to 256 MB of freed memory aside to catch its
    // use: the child keeps little, so that what it holds is what it uses.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":quarantine_size_mb=8").c_str(), 1);
#endif
    const ChildRun run = runChild(kChildVar, folder.string() + "\n" + file, 120);
#if defined(__SANITIZE_ADDRESS__)
    if (asan)
        ::setenv("ASAN_OPTIONS", asan, 1);
    else
        ::unsetenv("ASAN_OPTIONS");
#endif
    ChildOutcome o;
    std::istringstream in(run.report);
    for (std::string line; std::getline(in, line);) {
        if (line == "done") o.finished = run.exitedWell();
        if (line.starts_with("vm ")) o.vmKb = std::stol(line.substr(3));
        if (line.starts_with("rss ")) o.rssKb = std::stol(line.substr(4));
        if (line.starts_with("frame ")) o.lastFrame = std::stoi(line.substr(6));
        if (line.starts_with("line ")) o.lines.push_back(line.substr(5));
    }
    return o;
}

// A few KB of compressed SWF whose tags claim a gigabyte, or pictures of
// hundreds of MB that a few KB inflate to: each movie plays the frames that
// come before, says what is wrong in one line, and takes less than 100 MB
// more memory than the player had, mapped or resident.
TEST(CraftedMovies, TinyCompressedMoviesStaySmall) {
    const fs::path folder = scratch() / "tiny";
    fs::create_directories(folder);
    spit(folder / "warm-up.swf", swf::movie(32, 24, 10, 3, pcmHead() + pcmFrames(3, 0x00FF00)));
    const std::string before = pcmHead() + pcmFrames(5, 0xFF0000);
    const uint32_t kGigabyte = 0x44000000;
    // FLV1 video: its stream, and five frames of 32x24 from ffmpeg.
    auto flv = [&](const std::string& more) {
        const std::vector<std::string> frames = swf::flvFrames(scratch(), "red", 32, 24, 5);
        if (frames.size() != 5) return std::string();
        std::string t = pcmHead() + swf::videoStream(7, 6, 32, 24);
        for (size_t i = 0; i <= frames.size(); ++i) {
            t += swf::videoFrame(7, int(i), i < frames.size() ? frames[i] : more);
            t += pcmBlock(int(i)) + swf::tag(swf::kShowFrame, "");
        }
        return t;
    };
    struct Case {
        const char* what;
        std::string tags;
        std::string says;  // empty: FFmpeg may leave it out silently
        int frames = 5;    // shown at least
    } cases[] = {
        {"a JPEG picture claiming 1.1 GB", before + swf::claim(swf::kDefineBitsJpeg2, kGigabyte, std::string(2000, '\xFF')),
         "the tag at byte 5782 claims 1140850688 bytes"},
        {"a video frame claiming 1.1 GB", before + swf::claim(swf::kVideoFrame, kGigabyte, std::string(2000, '\0')), "claims"},
        {"a sound block claiming 1.1 GB", before + swf::claim(swf::kSoundStreamBlock, kGigabyte, std::string(2000, '\x80')),
         "claims"},
        {"a sound claiming 1.1 GB", before + swf::claim(swf::kDefineSound, kGigabyte, std::string(2000, '\0')), "claims"},
        {"a lossless picture of 65535x4096 in 64 KB",
         before + swf::lossless(65535, 4096, std::string(64 << 10, '\0')) + pcmFrames(2, 0x0000FF),
         "the lossless picture at byte 5782 is 65535x4096, more than a movie of", 7},
        {"a lossless picture inflating to 64 MB", before + swf::lossless(4096, 4096, swf::zlibOf(std::string(64 << 20, '\0'))),
         "is 4096x4096, more than"},
        {"a lossless picture cut short", before + swf::tag(swf::kDefineBitsLossless, "\1\0\5\0\4") + pcmFrames(2, 0x0000FF),
         "cut short", 7},
        {"fifty lossless pictures of 4 MB without their sound",
         [&] {
             std::string t = pcmHead() + pcmFrames(5, 0xFF0000, 1024, 1024);
             for (int i = 0; i < 50; ++i) t += swf::lossless(1024, 1024, swf::zlibOf(std::string(4 << 20, '\x40')));
             return t + pcmFrames(2, 0x0000FF, 1024, 1024);
         }(),
         "pictures fall more than"},
        {"a picture FFmpeg cannot inflate, hiding a JPEG tag claiming 1.1 GB",
         // FFmpeg skips the data of a lossless picture it cannot inflate
         // twice: past the 6 bytes of the next tag's header, into its body.
         before + swf::lossless(32, 24, std::string(6, '\x55')) +
             swf::tag(25, swf::claim(swf::kDefineBitsJpeg2, kGigabyte, std::string(2000, '\xFF')), true),
         ""},
        {"an FLV1 picture claiming 16000x16000", flv(flvClaiming(16000, 16000)), "cannot decode the picture"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tags.empty()) continue;  // no ffmpeg to make its pieces
        const std::string file = "tiny-" + std::to_string(n++) + ".swf";
        const std::string cws = swf::compress(swf::movie(32, 24, 10, 10, c.tags));
        EXPECT_LT(cws.size(), 8u << 10) << "a few KB";
        spit(folder / file, cws);
        ChildOutcome o = playInChild(folder, file);
        ASSERT_TRUE(o.finished) << "the child did not play it to its end";
        EXPECT_LT(o.vmKb, 100 * 1024) << "mapped memory taken, KB";
        EXPECT_LT(o.rssKb, 100 * 1024) << "resident memory taken, KB";
        EXPECT_GE(o.lastFrame, c.frames - 1) << "the frames before";
        if (c.says.empty()) {
            EXPECT_LE(o.lines.size(), 1u) << o.lines[1];
            continue;
        }
        ASSERT_EQ(o.lines.size(), 1u) << (o.lines.empty() ? "no line" : o.lines[1]);
        EXPECT_NE(o.lines[0].find(file), std::string::npos) << o.lines[0];
        EXPECT_NE(o.lines[0].find(c.says), std::string::npos) << o.lines[0];
    }
}

}  // namespace
}  // namespace az

int main(int argc, char** argv) {
    if (const char* child = std::getenv(az::kChildVar)) {
        std::istringstream in(child);
        std::string folder, file;
        std::getline(in, folder);
        std::getline(in, file);
        az::playAndReport(folder, file);
    }
    av_log_set_level(AV_LOG_QUIET);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Checks each decoded sound frame and picture before any of its pointers is read, then converts
 * it. Sound goes through libswresample into interleaved stereo float at kSoundRate, and pictures
 * go through libswscale into BGRA words. Each converter remembers the form it was last set up for
 * and rebuilds its context only when a frame differs from it. Before rebuilding, SoundConverter
 * appends the samples still buffered in the old context, so the old form's sound comes out before
 * the new form's. The check functions return their reason as text, and the describe functions give
 * the short forms used in those texts.
 */
#include "media/movie_frames.h"

#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>

#include "media/movie_decoder.h"

namespace az {

namespace {

// Sound rates a frame may have: anything outside is no sound to convert.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
// The most channels the converter takes.
constexpr int kMaxChannels = 64;

}  // namespace

// The checks run so that each one reads only what the earlier ones vouched for: the format must be
// known before its byte size is used, and the channel count must be bounded before it indexes
// extended_data.
std::string soundFrameProblem(const AVFrame* f) {
    if (!f) return "no sound frame";
    if (f->nb_samples <= 0) return "a sound frame without samples";
    if (f->sample_rate < kMinRate || f->sample_rate > kMaxRate)
        return "a sound frame at " + std::to_string(f->sample_rate) + " samples a second";
    const auto format = static_cast<AVSampleFormat>(f->format);
    const int bytes = av_get_bytes_per_sample(format);
    if (bytes <= 0) return "a sound frame in an unknown sample format";
    const int channels = f->ch_layout.nb_channels;
    // The upper bound matches the kMaxChannels input pointers that convert fills, one per plane.
    if (channels < 1 || channels > kMaxChannels) return "a sound frame with " + std::to_string(channels) + " channels";
    // An unspecified order is let through because SoundForm replaces it with the default layout
    // for that many channels.
    if (f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && !av_channel_layout_check(&f->ch_layout))
        return "a sound frame with a bad channel layout";
    const bool planar = av_sample_fmt_is_planar(format);
    if (!f->extended_data) return "a sound frame without its samples";
    // Planar formats keep one plane per channel; packed formats interleave every channel in plane
    // 0.
    for (int p = 0; p < (planar ? channels : 1); ++p)
        if (!f->extended_data[p]) return "a sound frame without the samples of channel " + std::to_string(p + 1);
    // Only linesize[0] is checked, since FFmpeg sizes every sound plane alike. For example, 1024
    // samples of packed 16-bit stereo need 1024*2*2 = 4096 bytes. The int64 keeps the product from
    // overflowing.
    if (int64_t(f->linesize[0]) < int64_t(f->nb_samples) * bytes * (planar ? 1 : channels))
        return "a sound frame with fewer samples than it says";
    return {};
}

std::string pictureFrameProblem(const AVFrame* f) {
    if (!f) return "no picture";
    // av_image_check_size refuses sizes whose buffers would not fit, so the line sizes computed
    // below stay in range.
    if (f->width <= 0 || f->height <= 0 || av_image_check_size(unsigned(f->width), unsigned(f->height), 0, nullptr) < 0)
        return "a picture of " + std::to_string(f->width) + "x" + std::to_string(f->height);
    const auto format = static_cast<AVPixelFormat>(f->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc) return "a picture in an unknown pixel format";
    // Hardware frames hold surfaces rather than pixels in memory, and libswscale cannot read them.
    if ((desc->flags & AV_PIX_FMT_FLAG_HWACCEL) || !sws_isSupportedInput(format))
        return std::string("a picture in pixel format ") + desc->name + ", which cannot be converted";
    const int planes = av_pix_fmt_count_planes(format);
    for (int p = 0; p < planes; ++p) {
        if (!f->data[p]) return "a picture without its plane " + std::to_string(p);
        const int need = av_image_get_linesize(format, f->width, p);
        // The absolute value admits negative strides, which describe pictures stored bottom-up.
        if (need <= 0 || std::abs(int64_t(f->linesize[p])) < need) return "a picture with rows shorter than it is wide";
    }
    // Palette formats keep their colours in data[1], outside the planes counted above.
    if ((desc->flags & AV_PIX_FMT_FLAG_PAL) && !f->data[1]) return "a picture without its palette";
    return {};
}

std::string describePicture(const AVFrame* f) {
    // Expects a frame that exists; there is no null check here.
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(f->format));
    return std::to_string(f->width) + "x" + std::to_string(f->height) + " " + (name ? name : "?");
}

// ------------------------------------------------------------------ sound

SoundForm::SoundForm(const AVFrame* f) : format(static_cast<AVSampleFormat>(f->format)), rate(f->sample_rate) {
    // With no channel order given, or a failed copy, the layout becomes FFmpeg's default for that
    // channel count, so two such frames with equal counts compare equal.
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&layout, &f->ch_layout) < 0)
        av_channel_layout_default(&layout, f->ch_layout.nb_channels);
}
SoundForm::SoundForm(const SoundForm& o) : format(o.format), rate(o.rate) { av_channel_layout_copy(&layout, &o.layout); }
SoundForm& SoundForm::operator=(const SoundForm& o) {
    if (this != &o) {
        av_channel_layout_copy(&layout, &o.layout);
        format = o.format;
        rate = o.rate;
    }
    return *this;
}
SoundForm::~SoundForm() { av_channel_layout_uninit(&layout); }

// A difference in format, rate or layout counts as a new form and makes convert set up again.
bool SoundForm::operator==(const SoundForm& o) const {
    return format == o.format && rate == o.rate && av_channel_layout_compare(&layout, &o.layout) == 0;
}

std::string SoundForm::describe() const {
    char channels[64] = {};
    if (av_channel_layout_describe(&layout, channels, sizeof channels) < 0) channels[0] = 0;
    const char* name = av_get_sample_fmt_name(format);
    return std::string(channels) + " " + std::to_string(rate) + " Hz " + (name ? name : "?");
}

void SoundConverter::Free::operator()(SwrContext* s) const { swr_free(&s); }

SoundConverter::SoundConverter() = default;
SoundConverter::~SoundConverter() = default;

// The output side is fixed at stereo float and kSoundRate; only the input follows FORM. The
// context goes into swr_ before swr_init, so whichever step fails frees it. After a failure swr_
// is empty, form() gives nothing, and the next frame tries again.
bool SoundConverter::setUp(const SoundForm& form, std::string* why) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SoundForm in = form;  // FFmpeg 5.1 takes the layouts as writable
    SwrContext* swr = nullptr;
    int r = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, kSoundRate, &in.layout, in.format, in.rate, 0, nullptr);
    swr_.reset(swr);
    if (r < 0 || swr_init(swr_.get()) < 0) {
        swr_.reset();
        *why = "sound in a form that cannot be converted (" + form.describe() + ")";
        return false;
    }
    form_ = form;
    ++setUps_;
    return true;
}

// Appends what the converter still holds.
namespace {

// A damaged stream can decode to samples that are no number at all (NaN,
// infinity), which would poison everything mixed with them: silence there.
void silenceWhatIsNoNumber(std::vector<float>& out, size_t from) {
    for (size_t i = from; i < out.size(); ++i)
        if (!std::isfinite(out[i])) out[i] = 0;
}

}  // namespace

void SoundConverter::drain(std::vector<float>& out) {
    // With no new input this counts the samples still buffered; converting a null input flushes
    // them, at two floats per stereo frame.
    const int n = swr_get_out_samples(swr_.get(), 0);
    if (n <= 0) return;
    const size_t at = out.size();
    out.resize(at + size_t(n) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    const int got = swr_convert(swr_.get(), &dst, n, nullptr, 0);
    // Cut back to what was produced; a negative result leaves OUT as it was.
    out.resize(at + size_t(std::max(got, 0)) * 2);
    silenceWhatIsNoNumber(out, at);
}

bool SoundConverter::convert(const AVFrame* f, int from, int count, std::vector<float>& out, std::string* why) {
    if (std::string problem = soundFrameProblem(f); !problem.empty()) {
        *why = problem;
        return false;
    }
    // Written as a subtraction so that from + count cannot overflow. For a 1024-sample frame, from
    // 1000 with count 24 passes, but count 25 fails.
    if (from < 0 || count <= 0 || count > f->nb_samples - from) {
        *why = "samples " + std::to_string(from) + " to " + std::to_string(int64_t(from) + count) + " of a sound frame of " +
               std::to_string(f->nb_samples);
        return false;
    }
    const SoundForm form(f);
    if (!swr_ || !(form == form_)) {
        if (swr_) drain(out);
        if (!setUp(form, why)) return false;
    }
    const int channels = form_.layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(form_.format);
    // The byte offset of sample FROM within each plane. Packed 16-bit stereo at from 100 gives
    // 100*2*2 = 400 bytes; planar gives 100*2 = 200 bytes per plane.
    const int64_t skip = int64_t(from) * av_get_bytes_per_sample(form_.format) * (planar ? 1 : channels);
    const uint8_t* in[kMaxChannels] = {};
    for (int p = 0; p < (planar ? channels : 1); ++p) in[p] = f->extended_data[p] + skip;
    // An upper bound on the output for COUNT new samples plus those buffered. At 22050 Hz in, 1024
    // samples make about 2048 out.
    const int outMax = swr_get_out_samples(swr_.get(), count);
    if (outMax < 0) {
        *why = "the sound converter fails";
        return false;
    }
    const size_t at = out.size();
    out.resize(at + size_t(outMax) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    const int n = swr_convert(swr_.get(), &dst, outMax, in, count);
    out.resize(at + size_t(std::max(n, 0)) * 2);
    silenceWhatIsNoNumber(out, at);
    if (n < 0) {
        *why = "the sound converter fails";
        return false;
    }
    return true;
}

// --------------------------------------------------------------- pictures

void PictureConverter::Free::operator()(SwsContext* s) const { sws_freeContext(s); }

PictureConverter::PictureConverter() = default;
PictureConverter::~PictureConverter() = default;

bool PictureConverter::convert(const AVFrame* f, int w, int h, std::vector<uint32_t>& out) {
    if (w <= 0 || h <= 0 || !pictureFrameProblem(f).empty()) return false;
    // Rebuilt when the source size, source format or target size differs from the last call;
    // otherwise the context is reused.
    if (!sws_ || f->width != srcW_ || f->height != srcH_ || f->format != srcFormat_ || w != dstW_ || h != dstH_) {
        sws_.reset(sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr));
        if (!sws_) return false;
        srcW_ = f->width;
        srcH_ = f->height;
        srcFormat_ = f->format;
        dstW_ = w;
        dstH_ = h;
    }
    // One word per pixel with rows of exactly w*4 bytes, matching the single stride below.
    out.assign(size_t(w) * size_t(h), 0);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.data()), nullptr, nullptr, nullptr};
    int stride[4] = {w * 4, 0, 0, 0};
    if (sws_scale(sws_.get(), f->data, f->linesize, 0, f->height, dst, stride) < 0) return false;
    // BGRA bytes are ARGB32 words here; make sure they are opaque.
    for (uint32_t& p : out) p |= 0xFF000000u;
    return true;
}

}  // namespace az

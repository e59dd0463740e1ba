// agent-zaza-movie.so: the movie decoder, FFmpeg reading the video and
// sound streams of an uncompressed SWF from memory. The game loads it the
// first time a movie is asked for (see movie_decoder.h).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

#include "media/movie_decoder.h"

namespace az {

namespace {

// Reading from memory for FFmpeg.
struct MemoryInput {
    std::string data;
    int64_t pos = 0;
    const std::atomic<bool>* cancelled = nullptr;

    static int read(void* opaque, uint8_t* buf, int size) {
        auto* in = static_cast<MemoryInput*>(opaque);
        if (in->cancelled && in->cancelled->load()) return AVERROR_EXIT;
        const int64_t left = static_cast<int64_t>(in->data.size()) - in->pos;
        if (left <= 0) return AVERROR_EOF;
        const int n = static_cast<int>(std::min<int64_t>(left, size));
        // FFmpeg's buffer holds SIZE bytes: the copy is checked against that
        // as it runs, the way a hardened build checks copies into buffers
        // whose size the compiler sees.
        __builtin___memcpy_chk(buf, in->data.data() + in->pos, static_cast<size_t>(n), static_cast<size_t>(size));
        in->pos += n;
        return n;
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const int64_t size = static_cast<int64_t>(in->data.size());
        if (whence & AVSEEK_SIZE) return size;
        int64_t to;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: to = offset; break;
        case SEEK_CUR: to = in->pos + offset; break;
        case SEEK_END: to = size + offset; break;
        default: return -1;
        }
        if (to < 0 || to > size) return -1;
        in->pos = to;
        return to;
    }
};

std::string avError(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

// FFmpeg's handles, each given back with its own function.
struct AvFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(SwrContext* s) const { swr_free(&s); }
    void operator()(SwsContext* s) const { sws_freeContext(s); }
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
template <class T>
using AvPtr = std::unique_ptr<T, AvFree>;

// One opened movie: demuxer, decoders and the frames and sound decoded so far.
class Movie final : public MovieDecoder {
public:
    // Opens the movie from its bytes; nullptr with WHY when it cannot play.
    static std::unique_ptr<Movie> open(std::string bytes, const std::atomic<bool>* cancelled, std::string* why) {
        auto mv = std::unique_ptr<Movie>(new Movie);
        mv->input_.data = std::move(bytes);
        mv->input_.cancelled = cancelled;
        constexpr int kBuf = 32768;
        auto* buf = static_cast<unsigned char*>(av_malloc(kBuf));
        mv->io_.reset(avio_alloc_context(buf, kBuf, 0, &mv->input_, MemoryInput::read, nullptr, MemoryInput::seek));
        if (!mv->io_) av_free(buf);
        AVFormatContext* format = mv->io_ ? avformat_alloc_context() : nullptr;
        if (!format) {
            *why = "out of memory";
            return nullptr;
        }
        format->pb = mv->io_.get();
        const AVInputFormat* swf = av_find_input_format("swf");
        int r = avformat_open_input(&format, nullptr, swf, nullptr);  // frees it on failure
        if (r < 0) {
            *why = "FFmpeg cannot read it (" + avError(r) + ")";
            return nullptr;
        }
        mv->format_.reset(format);
        if ((r = avformat_find_stream_info(mv->format_.get(), nullptr)) < 0) {
            *why = "FFmpeg finds no streams (" + avError(r) + ")";
            return nullptr;
        }
        mv->videoIndex_ = av_find_best_stream(mv->format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        mv->audioIndex_ = av_find_best_stream(mv->format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (mv->videoIndex_ >= 0 && !mv->openDecoder(mv->videoIndex_, mv->video_)) mv->videoIndex_ = -1;
        if (mv->audioIndex_ >= 0 && !mv->openDecoder(mv->audioIndex_, mv->audio_)) mv->audioIndex_ = -1;
        if (mv->videoIndex_ < 0 && mv->audioIndex_ < 0) {
            *why = "no video or sound stream that FFmpeg can decode";
            return nullptr;
        }
        if (mv->audioIndex_ >= 0 && !mv->openResampler()) mv->audioIndex_ = -1;
        mv->packet_.reset(av_packet_alloc());
        mv->current_.reset(av_frame_alloc());
        mv->pending_.reset(av_frame_alloc());
        mv->audioFrame_.reset(av_frame_alloc());
        if (!mv->packet_ || !mv->current_ || !mv->pending_ || !mv->audioFrame_) {
            *why = "out of memory";
            return nullptr;
        }
        if (mv->videoIndex_ >= 0) {
            const AVStream* st = mv->format_->streams[mv->videoIndex_];
            mv->width_ = mv->video_->width;
            mv->height_ = mv->video_->height;
            AVRational fr = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
            mv->frameMs_ = fr.num > 0 ? 1000.0 * fr.den / fr.num : 40.0;
        }
        // FFmpeg may find streams in random bytes: something must decode.
        const bool shows = mv->hasVideo() && (mv->advanceVideo(0), mv->frameNum_ >= 0);
        if (mv->audioIndex_ >= 0)
            while (!mv->audioDone_ && mv->pcm_.empty()) mv->decodeAudio();
        if (cancelled && cancelled->load()) {
            *why = "cancelled";
            return nullptr;
        }
        if (!shows && mv->pcm_.empty()) {
            *why = "nothing in it can be decoded";
            return nullptr;
        }
        // Only the opening can be given up: the flag may go with it.
        mv->input_.cancelled = nullptr;
        return mv;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool hasVideo() const override { return videoIndex_ >= 0 && width_ > 0 && height_ > 0; }
    int frameNum() const override { return frameNum_; }
    bool videoEnded() const override { return videoEnded_ || !hasVideo(); }
    bool soundEnded() const override { return audioIndex_ < 0 || (audioDone_ && pcmPos_ >= pcm_.size()); }

    bool advanceVideo(double elapsed) override {
        if (!hasVideo()) return false;
        bool changed = false;
        for (;;) {
            if (!pendingValid_) {
                if (videoEnded_ || !decodeVideo(pending_.get())) {
                    videoEnded_ = true;
                    break;
                }
                pendingValid_ = true;
                pendingMs_ = frameTime(pending_.get());
            }
            if (frameNum_ >= 0 && pendingMs_ > elapsed) break;
            std::swap(current_, pending_);
            av_frame_unref(pending_.get());
            pendingValid_ = false;
            ++frameNum_;
            changed = true;
        }
        if (changed) convertedFrame_ = -1;
        return changed;
    }

    std::optional<double> nextFrameMs() const override {
        if (videoEnded() && !pendingValid_) return std::nullopt;
        if (pendingValid_) return pendingMs_;
        return (frameNum_ + 1) * frameMs_;
    }

    const std::vector<uint32_t>* picture(int w, int h) override {
        if (frameNum_ < 0 || w <= 0 || h <= 0 || !current_->data[0]) return nullptr;
        if (convertedFrame_ == frameNum_ && w == convertedW_ && h == convertedH_) return &pixels_;
        sws_.reset(sws_getCachedContext(sws_.release(), current_->width, current_->height,
                                        static_cast<AVPixelFormat>(current_->format), w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr));
        if (!sws_) return nullptr;
        pixels_.assign(size_t(w) * h, 0);
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels_.data()), nullptr, nullptr, nullptr};
        int stride[4] = {w * 4, 0, 0, 0};
        sws_scale(sws_.get(), current_->data, current_->linesize, 0, current_->height, dst, stride);
        // BGRA bytes are ARGB32 words here; make sure they are opaque.
        for (uint32_t& p : pixels_) p |= 0xFF000000u;
        convertedFrame_ = frameNum_;
        convertedW_ = w;
        convertedH_ = h;
        return &pixels_;
    }

    void mixInto(float* out, int frames) override {
        if (audioIndex_ < 0) return;
        const size_t want = size_t(frames) * 2;
        while (pcm_.size() - pcmPos_ < want && !audioDone_) decodeAudio();
        const size_t have = std::min(want, pcm_.size() - pcmPos_);
        for (size_t i = 0; i < have; ++i) out[i] += pcm_[pcmPos_ + i];
        pcmPos_ += have;
        if (pcmPos_ > 65536) {
            pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(pcmPos_));
            pcmPos_ = 0;
        }
    }

private:
    Movie() = default;

    bool openDecoder(int index, AvPtr<AVCodecContext>& ctx) {
        const AVCodecParameters* par = format_->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return false;
        ctx.reset(avcodec_alloc_context3(codec));
        if (!ctx || avcodec_parameters_to_context(ctx.get(), par) < 0) return false;
        ctx->thread_count = 1;
        ctx->pkt_timebase = format_->streams[index]->time_base;
        return avcodec_open2(ctx.get(), codec, nullptr) >= 0;
    }

    bool openResampler() {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in;
        if (audio_->ch_layout.nb_channels > 0 && audio_->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&in, &audio_->ch_layout);
        else
            av_channel_layout_default(&in, std::max(1, audio_->ch_layout.nb_channels));
        SwrContext* swr = nullptr;
        int r = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, kSoundRate, &in, audio_->sample_fmt, audio_->sample_rate, 0,
                                    nullptr);
        swr_.reset(swr);
        av_channel_layout_uninit(&in);
        return r >= 0 && swr_init(swr_.get()) >= 0;
    }

    double frameTime(const AVFrame* f) const {
        const AVStream* st = format_->streams[videoIndex_];
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) return (frameNum_ + 1) * frameMs_;
        if (st->start_time != AV_NOPTS_VALUE) ts -= st->start_time;
        return 1000.0 * double(ts) * av_q2d(st->time_base);
    }

    // Reads the next packet into its stream's queue; false at the end.
    bool demux() {
        if (demuxDone_) return false;
        for (;;) {
            int r = av_read_frame(format_.get(), packet_.get());
            if (r < 0) {
                demuxDone_ = true;
                return false;
            }
            const int stream = packet_->stream_index;
            auto* queue = stream == videoIndex_ ? &videoQ_ : stream == audioIndex_ ? &audioQ_ : nullptr;
            if (queue) {
                AvPtr<AVPacket> copy(av_packet_clone(packet_.get()));
                if (copy) queue->push_back(std::move(copy));
            }
            av_packet_unref(packet_.get());
            if (queue) return true;
        }
    }

    bool decodeVideo(AVFrame* into) {
        for (;;) {
            int r = avcodec_receive_frame(video_.get(), into);
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN)) return false;
            if (videoQ_.empty() && !demuxDone_) {
                demux();
                continue;
            }
            if (!videoQ_.empty()) {
                AvPtr<AVPacket> p = std::move(videoQ_.front());
                videoQ_.pop_front();
                avcodec_send_packet(video_.get(), p.get());  // a damaged packet is skipped
            } else if (!videoFlushed_) {
                avcodec_send_packet(video_.get(), nullptr);
                videoFlushed_ = true;
            } else {
                return false;
            }
        }
    }

    void decodeAudio() {
        int r = avcodec_receive_frame(audio_.get(), audioFrame_.get());
        if (r == 0) {
            appendSound(audioFrame_.get());
            av_frame_unref(audioFrame_.get());
            return;
        }
        if (r != AVERROR(EAGAIN)) {
            audioDone_ = true;
            return;
        }
        if (audioQ_.empty() && !demuxDone_) {
            demux();
            return;
        }
        if (!audioQ_.empty()) {
            AvPtr<AVPacket> p = std::move(audioQ_.front());
            audioQ_.pop_front();
            avcodec_send_packet(audio_.get(), p.get());
        } else if (!audioFlushed_) {
            avcodec_send_packet(audio_.get(), nullptr);
            audioFlushed_ = true;
        } else {
            audioDone_ = true;
        }
    }

    void appendSound(const AVFrame* f) {
        const int outMax = swr_get_out_samples(swr_.get(), f->nb_samples);
        if (outMax <= 0) return;
        const size_t at = pcm_.size();
        pcm_.resize(at + size_t(outMax) * 2);
        uint8_t* dst = reinterpret_cast<uint8_t*>(pcm_.data() + at);
        int n = swr_convert(swr_.get(), &dst, outMax, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        pcm_.resize(at + size_t(std::max(n, 0)) * 2);
    }

    MemoryInput input_;
    // Given back in the reverse order: the demuxer before its input.
    AvPtr<AVIOContext> io_;
    AvPtr<AVFormatContext> format_;
    AvPtr<AVCodecContext> video_, audio_;
    AvPtr<SwsContext> sws_;
    AvPtr<SwrContext> swr_;
    AvPtr<AVPacket> packet_;
    int videoIndex_ = -1, audioIndex_ = -1;
    int width_ = 0, height_ = 0;
    double frameMs_ = 40.0;
    std::deque<AvPtr<AVPacket>> videoQ_, audioQ_;
    bool demuxDone_ = false, videoFlushed_ = false, audioFlushed_ = false;

    AvPtr<AVFrame> current_, pending_;
    bool pendingValid_ = false;
    double pendingMs_ = 0;
    int frameNum_ = -1;
    bool videoEnded_ = false;

    std::vector<uint32_t> pixels_;
    int convertedFrame_ = -1, convertedW_ = 0, convertedH_ = 0;

    AvPtr<AVFrame> audioFrame_;
    std::vector<float> pcm_;
    size_t pcmPos_ = 0;
    bool audioDone_ = false;
};

}  // namespace

}  // namespace az

extern "C" __attribute__((visibility("default"))) az::MovieDecoder* az_open_movie(std::string* bytes,
                                                                                  const std::atomic<bool>* cancelled,
                                                                                  std::string* why) {
    // FFmpeg says nothing on stderr: what is wrong with a movie, the game says in one line.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    return az::Movie::open(std::move(*bytes), cancelled, why).release();
}

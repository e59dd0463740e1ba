// agent-zaza-movie.so: the movie decoder, FFmpeg reading the video and
// sound streams of an uncompressed SWF from memory. The game loads it the
// first time a movie is asked for (see movie_decoder.h).
//
// Nothing FFmpeg returns is taken on trust: every frame is checked before it
// is converted (movie_frames.h), and no block FFmpeg allocates may be bigger
// than the movie could need, whatever its tags claim.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

#include "media/movie_decoder.h"
#include "media/movie_frames.h"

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
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
template <class T>
using AvPtr = std::unique_ptr<T, AvFree>;

// What FFmpeg may allocate for a movie in one block: as much as the movie's
// own bytes, and at least a 2048 x 2048 picture at four bytes a pixel. A
// tag claiming more (a few KB of compressed SWF can claim a gigabyte)
// fails as FFmpeg's allocations fail, and the movie plays what came before.
// FFmpeg has one such limit for the process: it is that of the largest
// movie open, and FFmpeg's own when none is.
constexpr size_t kMinAllocation = size_t(16) << 20;

class AllocationCap {
public:
    explicit AllocationCap(size_t movieBytes) : cap_(std::max(movieBytes + (1u << 20), kMinAllocation)) {
        std::lock_guard lock(mu());
        caps().insert(cap_);
        av_max_alloc(*caps().rbegin());
    }
    ~AllocationCap() {
        std::lock_guard lock(mu());
        caps().erase(caps().find(cap_));
        av_max_alloc(caps().empty() ? size_t(INT_MAX) : *caps().rbegin());
    }
    AllocationCap(const AllocationCap&) = delete;
    AllocationCap& operator=(const AllocationCap&) = delete;
    size_t bytes() const { return cap_; }

private:
    static std::mutex& mu() {
        static std::mutex m;
        return m;
    }
    static std::multiset<size_t>& caps() {
        static std::multiset<size_t> c;
        return c;
    }
    size_t cap_;
};

uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// The tags FFmpeg is given. FFmpeg allocates what a tag claims before it
// reads it, so the bytes end at the end tag, or before a tag that claims
// more than the file holds after it. A lossless picture is inflated into a
// block as big as it says it is: one bigger than CAP is left out, and so is
// one too short for the fields FFmpeg reads from it (FFmpeg would read on
// into the next tag). Returns what was wrong, empty when nothing was; the
// bytes of a movie without fault stay as they are.
std::string keepWholeTags(std::string& b, size_t cap) {
    constexpr int kDefineBitsLossless = 20, kDefineBitsLossless2 = 36;
    if (b.size() < 9) return {};
    size_t pos = 8 + (5 + 4 * (uint8_t(b[8]) >> 3) + 7) / 8 + 4;
    std::string why;
    auto fault = [&why](std::string what) {
        if (why.empty()) why = std::move(what);
    };
    std::vector<std::pair<size_t, size_t>> dropped;  // tags left out, [from, to)
    size_t end = b.size();
    while (pos + 2 <= b.size()) {
        const size_t at = pos;
        const uint32_t head = le(b, pos, 2);
        const uint32_t code = head >> 6;
        uint32_t len = head & 0x3F;
        pos += 2;
        if (len == 0x3F) {
            if (pos + 4 > b.size()) {
                end = at;
                break;
            }
            len = le(b, pos, 4);
            pos += 4;
        }
        if (len > b.size() - pos) {
            fault("truncated: the tag at byte " + std::to_string(at) + " claims " + std::to_string(len) + " bytes, " +
                  std::to_string(len - (b.size() - pos)) + " more than the file holds");
            end = at;
            break;
        }
        if (code == kDefineBitsLossless || code == kDefineBitsLossless2) {
            const uint32_t format = len >= 3 ? uint8_t(b[pos + 2]) : 0;
            const uint32_t fields = format == 3 ? 8 : 7;
            if (len < fields) {
                fault("the lossless picture at byte " + std::to_string(at) + " is cut short; left out");
                dropped.emplace_back(at, pos + len);
            } else if (format >= 3 && format <= 5) {
                const uint64_t w = le(b, pos + 3, 2), h = le(b, pos + 5, 2);
                const uint64_t row = (w * (format == 3 ? 1 : format == 4 ? 2 : 4) + 3) / 4 * 4;
                const uint64_t palette =
                    format == 3 ? (uint64_t(uint8_t(b[pos + 7])) + 1) * (code == kDefineBitsLossless2 ? 4 : 3) : 0;
                const uint64_t bytes = row * h + palette;
                if (bytes > cap) {
                    fault("the lossless picture at byte " + std::to_string(at) + " is " + std::to_string(w) + "x" +
                          std::to_string(h) + ", more than a movie of " + std::to_string(b.size()) + " bytes may take; left out");
                    dropped.emplace_back(at, pos + len);
                }
            }
        }
        pos += len;
        if (code == 0) {  // the end
            end = pos;
            break;
        }
    }
    if (dropped.empty() && end >= b.size()) return why;
    std::string kept = b.substr(0, dropped.empty() ? end : dropped[0].first);
    for (size_t i = 0; i < dropped.size(); ++i)
        kept.append(b, dropped[i].second, (i + 1 < dropped.size() ? dropped[i + 1].first : end) - dropped[i].second);
    // FFmpeg reads the length in the header; make it that of what is left.
    for (int i = 0; i < 4; ++i) kept[4 + size_t(i)] = static_cast<char>((kept.size() >> (8 * i)) & 0xFF);
    b = std::move(kept);
    return why;
}

// Sound is converted this many samples at a time, so that one huge frame
// (a whole sound in one tag) does not become one huge buffer.
constexpr int kSoundSlice = 4096;

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

// One opened movie: demuxer, decoders and the frames and sound decoded so far.
class Movie final : public MovieDecoder {
public:
    // Opens the movie from its bytes; nullptr with WHY when it cannot play.
    static std::unique_ptr<Movie> open(std::string bytes, const std::atomic<bool>* cancelled, std::string* why) {
        auto mv = std::unique_ptr<Movie>(new Movie(bytes.size()));
        if (std::string fault = keepWholeTags(bytes, mv->cap_.bytes()); !fault.empty()) mv->trouble(fault);
        // What is wrong with it, and what was found wrong on the way.
        auto fail = [&mv, why](std::string what) {
            *why = std::move(what);
            if (!mv->trouble_.empty() && *why != "cancelled") *why += "; " + mv->trouble_;
            return nullptr;
        };
        mv->input_.data = std::move(bytes);
        mv->input_.cancelled = cancelled;
        constexpr int kBuf = 32768;
        auto* buf = static_cast<unsigned char*>(av_malloc(kBuf));
        mv->io_.reset(avio_alloc_context(buf, kBuf, 0, &mv->input_, MemoryInput::read, nullptr, MemoryInput::seek));
        if (!mv->io_) av_free(buf);
        AVFormatContext* format = mv->io_ ? avformat_alloc_context() : nullptr;
        if (!format) {
            return fail("out of memory");
        }
        format->pb = mv->io_.get();
        const AVInputFormat* swf = av_find_input_format("swf");
        int r = avformat_open_input(&format, nullptr, swf, nullptr);  // frees it on failure
        if (r < 0) {
            return fail("FFmpeg cannot read it (" + avError(r) + ")");
        }
        mv->format_.reset(format);
        if ((r = avformat_find_stream_info(mv->format_.get(), nullptr)) < 0) {
            return fail("FFmpeg finds no streams (" + avError(r) + ")");
        }
        mv->videoIndex_ = av_find_best_stream(mv->format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        mv->audioIndex_ = av_find_best_stream(mv->format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (mv->videoIndex_ >= 0 && !mv->openDecoder(mv->videoIndex_, mv->video_)) mv->videoIndex_ = -1;
        if (mv->audioIndex_ >= 0 && !mv->openDecoder(mv->audioIndex_, mv->audio_)) mv->audioIndex_ = -1;
        if (mv->videoIndex_ < 0 && mv->audioIndex_ < 0) {
            return fail("nothing in it can be decoded (no video or sound stream FFmpeg knows)");
        }
        mv->packet_.reset(av_packet_alloc());
        mv->current_.reset(av_frame_alloc());
        mv->pending_.reset(av_frame_alloc());
        mv->audioFrame_.reset(av_frame_alloc());
        if (!mv->packet_ || !mv->current_ || !mv->pending_ || !mv->audioFrame_) {
            return fail("out of memory");
        }
        if (mv->videoIndex_ >= 0) {
            const AVStream* st = mv->format_->streams[mv->videoIndex_];
            mv->width_ = mv->video_->width;
            mv->height_ = mv->video_->height;
            AVRational fr = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
            mv->frameMs_ = fr.num > 0 && fr.den > 0 ? 1000.0 * fr.den / fr.num : 40.0;
        }
        // FFmpeg may find streams in random bytes: something must decode.
        const bool shows = mv->hasVideo() && (mv->advanceVideo(0), mv->frameNum_ >= 0);
        // The movie is as big as its first picture.
        if (shows) {
            mv->width_ = mv->current_->width;
            mv->height_ = mv->current_->height;
        }
        if (mv->audioIndex_ >= 0)
            while (!mv->audioDone_ && mv->pcm_.empty()) mv->decodeAudio();
        if (cancelled && cancelled->load()) {
            return fail("cancelled");
        }
        if (!shows && mv->pcm_.empty()) {
            return fail("nothing in it can be decoded");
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
        if (!pictures_.convert(current_.get(), w, h, pixels_)) return nullptr;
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
            pcmErased_ += pcmPos_;
            pcmPos_ = 0;
        }
    }

    std::string takeProblem() override {
        std::string p = std::move(trouble_);
        trouble_.clear();
        return p;
    }

private:
    explicit Movie(size_t bytes) : cap_(bytes) {}

    // Notes what is wrong with the movie; only the first thing is said.
    void trouble(const std::string& what) {
        if (troubled_) return;
        troubled_ = true;
        trouble_ = what;
    }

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

    double frameTime(const AVFrame* f) const {
        const AVStream* st = format_->streams[videoIndex_];
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) return (frameNum_ + 1) * frameMs_;
        if (st->start_time != AV_NOPTS_VALUE) ts -= st->start_time;
        const double ms = 1000.0 * double(ts) * av_q2d(st->time_base);
        return std::isfinite(ms) ? ms : (frameNum_ + 1) * frameMs_;
    }

    // Reads the next packet into its stream's queue; false at the end.
    bool demux() {
        if (demuxDone_) return false;
        for (;;) {
            int r = av_read_frame(format_.get(), packet_.get());
            if (r < 0) {
                demuxDone_ = true;
                if (r == AVERROR(ENOMEM))
                    trouble("FFmpeg asks for more memory than a movie of " + std::to_string(input_.data.size()) +
                            " bytes could need, at byte " + std::to_string(avio_tell(format_->pb)) +
                            "; playing what came before");
                return false;
            }
            const int stream = packet_->stream_index;
            const bool video = stream == videoIndex_ && !videoEnded_;
            const bool sound = stream == audioIndex_ && !audioDone_;
            if (video || sound) queue(video ? videoQ_ : audioQ_, video ? videoQueued_ : audioQueued_, video);
            av_packet_unref(packet_.get());
            if (video || sound) return true;
        }
    }

    // Keeps the packet just read for its decoder. The packets waiting for
    // one decoder while the other is fed may not take more memory than the
    // movie may claim: the stream that falls that far behind is given up.
    void queue(std::deque<AvPtr<AVPacket>>& q, size_t& queued, bool video) {
        const size_t size = size_t(std::max(packet_->size, 0));
        if (queued + size > cap_.bytes()) {
            trouble(std::string(video ? "its pictures fall" : "its sound falls") + " more than " +
                    std::to_string(cap_.bytes() >> 20) + " MiB behind; the rest of " + (video ? "them" : "it") + " is left out");
            (video ? videoEnded_ : audioDone_) = true;
            q.clear();
            queued = 0;
            return;
        }
        AvPtr<AVPacket> copy(av_packet_alloc());
        if (!copy) return;
        // A packet may hold a block much bigger than its data (FFmpeg reads
        // into what a tag claims): what waits is only the data.
        const bool oversized = packet_->buf && size_t(packet_->buf->size) > size + AV_INPUT_BUFFER_PADDING_SIZE + 4096;
        if (oversized) {
            if (av_new_packet(copy.get(), int(size)) < 0 || av_packet_copy_props(copy.get(), packet_.get()) < 0) return;
            if (size) std::memcpy(copy->data, packet_->data, size);
        } else if (av_packet_ref(copy.get(), packet_.get()) < 0) {
            return;
        }
        queued += size;
        q.push_back(std::move(copy));
    }

    AvPtr<AVPacket> unqueue(std::deque<AvPtr<AVPacket>>& q, size_t& queued) {
        AvPtr<AVPacket> p = std::move(q.front());
        q.pop_front();
        queued -= std::min(queued, size_t(std::max(p->size, 0)));
        return p;
    }

    // Hands a packet to its decoder; a damaged one is skipped.
    void send(AVCodecContext* decoder, const AVPacket* p, const char* what) {
        const int r = avcodec_send_packet(decoder, p);
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF)
            trouble(std::string("FFmpeg cannot decode the ") + what + " at byte " + std::to_string(p->pos) + " (" + avError(r) +
                    "); left out");
    }

    bool decodeVideo(AVFrame* into) {
        for (;;) {
            int r = avcodec_receive_frame(video_.get(), into);
            if (r == 0) {
                if (usePicture(into)) return true;
                av_frame_unref(into);
                continue;
            }
            if (r != AVERROR(EAGAIN)) return false;
            if (videoQ_.empty() && !demuxDone_ && !videoEnded_) {
                demux();
                continue;
            }
            if (!videoQ_.empty()) {
                AvPtr<AVPacket> p = unqueue(videoQ_, videoQueued_);
                send(video_.get(), p.get(), "picture");
            } else if (!videoFlushed_) {
                avcodec_send_packet(video_.get(), nullptr);
                videoFlushed_ = true;
            } else {
                return false;
            }
        }
    }

    // Whether a decoded picture can be shown; notes when the pictures
    // change their size or pixel format.
    bool usePicture(const AVFrame* f) {
        ++picturesDecoded_;
        if (std::string why = pictureFrameProblem(f); !why.empty()) {
            trouble("FFmpeg gives " + why + " (picture " + std::to_string(picturesDecoded_) + "); left out");
            return false;
        }
        const std::string form = describePicture(f);
        if (!pictureForm_.empty() && form != pictureForm_)
            trouble("its pictures change from " + pictureForm_ + " to " + form + " at picture " +
                    std::to_string(picturesDecoded_) + "; shown in the same place");
        pictureForm_ = form;
        return true;
    }

    void decodeAudio() {
        if (audioFramePos_ < audioFrame_->nb_samples) {
            convertSound();
            return;
        }
        av_frame_unref(audioFrame_.get());
        audioFramePos_ = 0;
        int r = avcodec_receive_frame(audio_.get(), audioFrame_.get());
        if (r == 0) {
            convertSound();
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
            AvPtr<AVPacket> p = unqueue(audioQ_, audioQueued_);
            send(audio_.get(), p.get(), "sound");
        } else if (!audioFlushed_) {
            avcodec_send_packet(audio_.get(), nullptr);
            audioFlushed_ = true;
        } else {
            audioDone_ = true;
        }
    }

    // Converts the next slice of the sound frame decoded last.
    void convertSound() {
        AVFrame* f = audioFrame_.get();
        // FFmpeg's MP3 decoder stamps the first frame after a change of rate
        // with the rate before; its context has the rate of the frame it
        // has just given.
        if (audio_->sample_rate > 0) f->sample_rate = audio_->sample_rate;
        const int count = std::min(kSoundSlice, f->nb_samples - audioFramePos_);
        const int setUps = sound_.setUps();
        const double at = double(pcmErased_ + pcm_.size()) / 2 / kSoundRate;
        std::string why;
        if (!sound_.convert(f, audioFramePos_, count, pcm_, &why)) {
            trouble("FFmpeg gives " + why + " at " + seconds(at) + "; left out");
            audioFramePos_ = f->nb_samples;
            return;
        }
        audioFramePos_ += count;
        if (sound_.setUps() == setUps) return;
        const std::string form = sound_.form()->describe();
        if (setUps > 0)
            trouble("its sound changes from " + soundForm_ + " to " + form + " at " + seconds(at) + "; converted as it comes");
        soundForm_ = form;
    }

    // Declared first, given back last: FFmpeg's limit holds until all it
    // allocated for this movie is gone.
    AllocationCap cap_;
    MemoryInput input_;
    // Given back in the reverse order: the demuxer before its input.
    AvPtr<AVIOContext> io_;
    AvPtr<AVFormatContext> format_;
    AvPtr<AVCodecContext> video_, audio_;
    AvPtr<AVPacket> packet_;
    int videoIndex_ = -1, audioIndex_ = -1;
    int width_ = 0, height_ = 0;
    double frameMs_ = 40.0;
    std::deque<AvPtr<AVPacket>> videoQ_, audioQ_;
    size_t videoQueued_ = 0, audioQueued_ = 0;  // bytes
    bool demuxDone_ = false, videoFlushed_ = false, audioFlushed_ = false;

    AvPtr<AVFrame> current_, pending_;
    bool pendingValid_ = false;
    double pendingMs_ = 0;
    int frameNum_ = -1;
    bool videoEnded_ = false;
    int picturesDecoded_ = 0;
    std::string pictureForm_;  // of the last picture decoded

    PictureConverter pictures_;
    std::vector<uint32_t> pixels_;
    int convertedFrame_ = -1, convertedW_ = 0, convertedH_ = 0;

    AvPtr<AVFrame> audioFrame_;
    int audioFramePos_ = 0;  // samples of it converted
    SoundConverter sound_;
    std::string soundForm_;
    std::vector<float> pcm_;
    size_t pcmPos_ = 0, pcmErased_ = 0;
    bool audioDone_ = false;

    std::string trouble_;
    bool troubled_ = false;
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

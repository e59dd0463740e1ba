// AniGIF1: the makers' animated banner on the credits. Its frames come from
// the game's pictures, decoded once there, each complete as it shows (each
// GIF frame left in place under the next). They follow the game clock from
// the moment the scene loads and repeat without end.
//
// The 468 x 60 banner sits in its 457 x 65 rectangle at natural size,
// centred: 5 columns are cut at the left and 6 at the right, and 2 rows of
// the background colour show above it and 3 below.
#include "media/internal.h"
#include "runtime/painter.h"

namespace az {

namespace {

class AniGif : public AnimatedComponent {
public:
    AniGif(const MediaParts& m, const Control& c, PictureSource* pictures)
        : AnimatedComponent(m.animations),
          clock_(m.clock),
          log_(m.log),
          back_(c.p.hasBackColor ? c.p.backColor : 0x00C0C0C0u),
          start_(clock_.now()) {
        load(c.p.picture, pictures);
    }

    void setProperty(std::string_view, const Value&) override {}
    void call(std::string_view) override {}

    std::optional<Value> property(std::string_view name) const override {
        if (name == "FrameCount") return Value(int64_t(frames_.size()));
        if (name == "Frame") return Value(int64_t(frameAt(clock_.now())));
        return std::nullopt;
    }

    void paint(cairo_t* cr, const Rect& r) const override {
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        Rgb bg = rgbOf(back_);
        cairo_set_source_rgb(cr, bg.r, bg.g, bg.b);
        cairo_paint(cr);
        if (!frames_.empty()) {
            const int i = frameAt(clock_.now());
            paintPixels(cr, frames_[i], r.x + (r.w - w_) / 2, r.y + (r.h - h_) / 2);
            painted_ = i;
        }
        cairo_restore(cr);
    }

    bool animating() const override { return frames_.size() > 1; }

    bool frameChanged(int64_t now) override {
        if (!animating() || frameAt(now) == painted_) return false;
        painted_ = frameAt(now);
        return true;
    }

    std::optional<int64_t> nextChange(int64_t now) override {
        if (!animating()) return std::nullopt;
        const int64_t t = (now - start_) % cycle_;
        int64_t acc = 0;
        for (int d : delays_) {
            acc += d;
            if (acc > t) return later(now, acc - t);
        }
        return later(now, cycle_ - t);
    }

private:
    int frameAt(int64_t now) const {
        if (frames_.size() < 2) return 0;
        const int64_t t = ((now - start_) % cycle_ + cycle_) % cycle_;
        int64_t acc = 0;
        for (size_t i = 0; i < delays_.size(); ++i) {
            acc += delays_[i];
            if (t < acc) return static_cast<int>(i);
        }
        return static_cast<int>(delays_.size()) - 1;
    }

    void load(int asset, PictureSource* pictures) {
        static const Animation none;
        const Animation& a = pictures ? pictures->animation(asset) : none;
        if (a.frames.empty()) {
            log_.problem("banner: " + (a.problem.empty() ? "no pictures" : a.problem) + "; showing no banner");
            return;
        }
        if (!a.problem.empty()) log_.problem("banner: " + a.problem);
        frames_ = a.frames;
        delays_ = a.delaysMs;
        const Size logical = logicalSize(frames_.front());
        w_ = logical.w;
        h_ = logical.h;
        cycle_ = 0;
        for (int d : delays_) cycle_ += d;
        if (cycle_ <= 0) cycle_ = 1;
    }

    Clock& clock_;
    const MediaLog& log_;
    VbColor back_;
    int64_t start_;
    int w_ = 0, h_ = 0;                     // logical pixels
    std::vector<cairo_surface_t*> frames_;  // the pictures'; they outlive the scenes
    std::vector<int> delays_;
    int64_t cycle_ = 1;
    mutable int painted_ = -1;  // the frame last drawn, kept by drawing it
};

}  // namespace

std::unique_ptr<AnimatedComponent> makeAniGif(const MediaParts& m, const Control& c, PictureSource* pictures) {
    return std::make_unique<AniGif>(m, c, pictures);
}

}  // namespace az

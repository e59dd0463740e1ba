/*
 * Makes the game in SDL windows. The catalogue and the window system come from the initializers,
 * the media runs on the steady clock, and the runtime is made last. connect() gives the runtime
 * its folder, pictures, scale and media before the windows attach it.
 */
#include "app/platform.h"

#include "media/media.h"
#include "runtime/sdl/process.h"
#include "runtime/sdl/sdl_window_system.h"

namespace az {

void connect(Runtime& rt, const PlatformOptions& o, Catalogue& pictures, MediaSystem* media) {
    rt.setProgramFolder(o.folder);
    rt.setPictures(&pictures);
    rt.setScale(o.scale);
    if (media) media->attach(rt);
}

SdlPlatform::SdlPlatform(std::vector<SceneDef> scenes, const PlatformOptions& o)
    : pictures_(o.folder + "/assets", o.scale), ws_(std::make_unique<SdlWindowSystem>()) {
    // Checked after the pictures and the window system are made; throwing here takes both down.
    if (auto why = displayInvisible()) throw NoDisplay(*why);
    ws_->setScale(o.scale);
    ws_->setImageSource([this](int asset, int) { return pictures_.cursorImage(asset); });
    if (o.media) media_ = std::make_unique<MediaSystem>(clock_, MediaOptions{MediaOptions::Audio::Device, o.wavOut, "", true});
    rt_ = std::make_unique<Runtime>(std::move(scenes), *ws_, clock_);
    connect(*rt_, o, pictures_, media_.get());
    ws_->attach(*rt_);
    if (media_) {
        ws_->setFrameInterval([m = media_.get()] { return m->pump(); });
        // The sound comes a moment after the first frame.
        ws_->setIdleWork([m = media_.get()] { return m->openDevice(); });
    }
}

SdlPlatform::~SdlPlatform() = default;

}  // namespace az

// Apart from the headless host, so that a test of the runtime alone does
// not bring in the pictures and the media.
#include "script/headless.h"

#include "media/media.h"

namespace az {

HeadlessPlatform::HeadlessPlatform(std::vector<SceneDef> scenes, const PlatformOptions& o)
    : pictures_(o.folder + "/assets", o.scale) {
    if (o.media) media_ = std::make_unique<MediaSystem>(clock_, MediaOptions{MediaOptions::Audio::Offline, o.wavOut, ""});
    rt_ = std::make_unique<Runtime>(std::move(scenes), ws_, clock_);
    connect(*rt_, o, pictures_, media_.get());
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::wait(int64_t ms) {
    advanceGameTime(*rt_, clock_, ms);
    if (media_) media_->advanceTo(clock_.now());
}

}  // namespace az

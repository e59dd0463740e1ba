// The credits' banner decoded from memory: the bytes of a GIF file give
// frames of the banner's size, each with its delay, or say why none.
#include <cairo.h>

#include <cmath>

#include "assets/catalogue.h"
#include "fuzz/fuzz.h"

namespace {

using az::fuzz::check;

// The banner's size in logical pixels (asset 45).
constexpr int kBannerW = 468, kBannerH = 60;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const az::DecodedAnimation a = az::decodeAnimation(az::fuzz::bytesOf(data, size), kBannerW, kBannerH);
    check(a.frames.size() == a.delaysMs.size(), "frames and delays do not pair");
    check(!a.frames.empty() || !a.problem.empty(), "no frame and no reason");
    for (const az::Surface& f : a.frames) {
        check(f && cairo_surface_status(f.get()) == CAIRO_STATUS_SUCCESS, "a broken frame is given");
        // Every frame measures as the banner, whatever its pixels.
        double sx = 0, sy = 0;
        cairo_surface_get_device_scale(f.get(), &sx, &sy);
        check(std::abs(cairo_image_surface_get_width(f.get()) / sx - kBannerW) < 1e-6 &&
                  std::abs(cairo_image_surface_get_height(f.get()) / sy - kBannerH) < 1e-6,
              "a frame that does not measure as the banner");
    }
    return 0;
}

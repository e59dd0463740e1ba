// The pictures decoded from memory: the bytes of a PNG file through the
// checks and SDL2_image, and the text of a drawing, with the drawings it
// uses read from art/, through librsvg. Each gives a picture of a size it
// may have, or says why not.
#include <cairo.h>

#include "assets/catalogue.h"
#include "fuzz/fuzz.h"

namespace {

using az::fuzz::check;

// Drawn small: the fuzzer is after the text, not the pixels.
constexpr int kDrawnW = 37, kDrawnH = 23;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = az::fuzz::bytesOf(data, size);
    std::string why;
    if (az::Surface png = az::decodePictureData(bytes, &why)) {
        check(cairo_surface_status(png.get()) == CAIRO_STATUS_SUCCESS, "a broken picture is given");
        const int64_t w = cairo_image_surface_get_width(png.get()), h = cairo_image_surface_get_height(png.get());
        check(w > 0 && h > 0 && w * h <= 4096 * 4096, "a picture of " + std::to_string(w) + " x " + std::to_string(h));
    } else {
        check(!why.empty(), "a PNG refused without a reason");
    }
    why.clear();
    if (az::Surface svg = az::renderDrawingData(bytes, AZ_ART_DIR, kDrawnW, kDrawnH, &why)) {
        check(cairo_surface_status(svg.get()) == CAIRO_STATUS_SUCCESS, "a broken drawing is given");
        check(cairo_image_surface_get_width(svg.get()) == kDrawnW && cairo_image_surface_get_height(svg.get()) == kDrawnH,
              "a drawing of another size");
    } else {
        check(!why.empty(), "a drawing refused without a reason");
    }
    return 0;
}

/*
 * Wraps pixel buffers held elsewhere as SDL surfaces and copies a cairo canvas onto a window, the
 * wrapped surface borrowing the canvas pixels only for the blit.
 */
#include "runtime/sdl/canvas.h"

namespace az {

SdlSurfacePtr wrapPixels(void* pixels, int w, int h, int stride) {
    return SdlSurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, stride, SDL_PIXELFORMAT_ARGB8888));
}

SdlSurfacePtr wrapImage(CursorImage& img) { return wrapPixels(img.argb.data(), img.w, img.h, img.w * 4); }

bool blit(cairo_surface_t* canvas, SDL_Window* win) {
    SDL_Surface* target = SDL_GetWindowSurface(win);
    if (!target) return false;
    // Flushing makes cairo finish pending drawing into the pixel data before SDL reads it.
    cairo_surface_flush(canvas);
    SdlSurfacePtr src = wrapPixels(cairo_image_surface_get_data(canvas), cairo_image_surface_get_width(canvas),
                                   cairo_image_surface_get_height(canvas), cairo_image_surface_get_stride(canvas));
    if (!src) return false;
    // Without blending the canvas pixels replace the window's instead of mixing over them.
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(src.get(), nullptr, target, nullptr);
    SDL_UpdateWindowSurface(win);
    return true;
}

}  // namespace az

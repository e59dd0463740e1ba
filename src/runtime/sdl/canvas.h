// Putting what cairo painted on an SDL window.
#pragma once

#include <SDL.h>
#include <cairo.h>

#include <memory>

#include "runtime/picture.h"

namespace az {

// Gives back to SDL what it made for us.
struct SdlFree {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlFree>;
using SdlCursorPtr = std::unique_ptr<SDL_Cursor, SdlFree>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlFree>;

struct CairoFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CanvasPtr = std::unique_ptr<cairo_surface_t, CairoFree>;
using CairoPtr = std::unique_ptr<cairo_t, CairoFree>;

// An SDL surface over pixels held elsewhere (0xAARRGGBB, premultiplied
// or not as the source has them); it must go before they do.
SdlSurfacePtr wrapPixels(void* pixels, int w, int h, int stride);

// An SDL surface over a cursor or icon image; it must go before the image does.
SdlSurfacePtr wrapImage(CursorImage& img);

// Puts a painted canvas on a window's screen, pixel for pixel; false when
// the window has no surface to show it on.
bool blit(cairo_surface_t* canvas, SDL_Window* win);

}  // namespace az

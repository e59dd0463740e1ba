// Presentation: each changed window of a shown scene painted by the painter
// and put on screen.
#include <cairo.h>

#include <stdexcept>

#include "runtime/painter.h"
#include "runtime/sdl/sdl_window_system.h"

namespace az {

void SdlWindowSystem::present(Window& w) {
    const Scene* s = rt_->find(w.scene);
    if (!s || !s->isLoaded()) return;
    if (!SDL_GetWindowSurface(w.sdl.get())) {
        // Never a game nobody can see: without a first frame it ends.
        if (!presented_) {
            const std::string why = SDL_GetError();
            throw std::runtime_error("cannot show the game's windows: the display gives them nothing to paint on" +
                                     (why.empty() ? "" : " (" + why + ")"));
        }
        return;
    }
    CanvasPtr canvas(renderScene(*rt_, *s));
    // The drag outline follows the pointer, inverted, also across windows.
    if (const auto& d = rt_->drag(); d && d->pointerScene == w.scene) {
        CairoPtr cr(cairo_create(canvas.get()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_set_line_width(cr.get(), 1);
        cairo_rectangle(cr.get(), d->pointerX - d->offsetX + 0.5, d->pointerY - d->offsetY + 0.5, d->w - 1, d->h - 1);
        cairo_stroke(cr.get());
    }
    if (blit(canvas.get(), w.sdl.get())) {
        trace_.presented(w.scene, clock_ ? clock_->now() : -1);
        presented_ = true;
    }
    w.dirty = false;
}

bool SdlWindowSystem::markSettling() {
    bool any = false;
    const Uint64 ticks = SDL_GetTicks64();
    for (auto& [id, w] : windows_)
        if (w.visible && ticks < w.freshUntil) w.dirty = any = true;
    return any;
}

// The one place windows are painted: those shown and marked changed, by the
// runtime (invalidate), the window system (exposure, the drag outline) or a
// movie or banner frame falling due (the frame interval).
void SdlWindowSystem::repaintAll() {
    for (auto& [id, w] : windows_)
        if (w.visible && w.dirty) present(w);
}

}  // namespace az

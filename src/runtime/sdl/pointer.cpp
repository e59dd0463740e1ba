// The pointer over the game's windows: the cursor of what lies under it and,
// when it rests, the tooltip.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/painter.h"
#include "runtime/scale.h"
#include "runtime/sdl/sdl_window_system.h"
#include "runtime/text.h"

namespace az {

namespace {

constexpr Uint32 kToolTipDelay = 500;  // ms the pointer rests before a tooltip

}  // namespace

SDL_Cursor* SdlWindowSystem::cursorOf(int asset) {
    auto it = cursors_.find(asset);
    if (it == cursors_.end()) {
        SdlCursorPtr made;
        if (auto img = images_(asset, static_cast<int>(std::lround(32 * scale_))))
            if (SdlSurfacePtr s = wrapImage(*img)) made.reset(SDL_CreateColorCursor(s.get(), img->hotX, img->hotY));
        it = cursors_.emplace(asset, std::move(made)).first;
    }
    return it->second.get();
}

void SdlWindowSystem::updateCursor(int asset, const std::string& scene, int x, int y) {
    note("cursor %d over %s %d,%d\n", asset, scene.c_str(), x, y);
    if (asset == currentCursor_) return;
    currentCursor_ = asset;
    SDL_Cursor* c = asset && images_ ? cursorOf(asset) : nullptr;
    SDL_SetCursor(c ? c : arrow_.get());
}

void SdlWindowSystem::showToolTip(const std::string& text, SDL_Point g) {
    hideToolTip();
    // Measure and paint the tip like any other text of the game.
    const Font font;
    TextExtent e = measureText(font, text, 0);
    const int lw = e.widestPx + 8, lh = e.heightPx + 4;
    const Size d = deviceSize(lw, lh, scale_);
    tip_.reset(SDL_CreateWindow("", g.x, g.y + static_cast<int>(std::lround(20 * scale_)), d.w, d.h,
                                SDL_WINDOW_TOOLTIP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP));
    if (!tip_) return;
    CanvasPtr canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h));
    cairo_surface_set_device_scale(canvas.get(), scale_, scale_);
    {
        CairoPtr owner(cairo_create(canvas.get()));
        cairo_t* cr = owner.get();
        Rgb bg = rgbOf(sysColor(24));
        cairo_set_source_rgb(cr, bg.r, bg.g, bg.b);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5, 0.5, lw - 1, lh - 1);
        cairo_stroke(cr);
        PangoLayout* layout = makeLayout(cr, font, text, 0, 0);
        cairo_move_to(cr, 4, 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    blit(canvas.get(), tip_.get());
}

void SdlWindowSystem::hideToolTip() {
    tip_.reset();
    rest_.shown = false;
}

int64_t SdlWindowSystem::restingPointer(int64_t now, int64_t wake) {
    // SDL 2 has no popup windows under Wayland: a tooltip would be a window
    // of its own, framed and placed by the compositor. None is shown there.
    if (!onX11_) return wake;
    if (rest_.shown || rest_.scene.empty() || rt_->drag()) return wake;
    std::string tip = rt_->hoverAt(rest_.scene, rest_.x, rest_.y).toolTip;
    if (tip.empty()) return wake;
    const Uint32 restedFor = SDL_GetTicks() - rest_.since;
    if (restedFor < kToolTipDelay) return std::min<int64_t>(wake, now + (kToolTipDelay - restedFor));
    for (auto& [id, w] : windows_)
        if (w.scene == rest_.scene && w.visible)
            showToolTip(tip, globalPoint(w.sdl.get(), toDevice(rest_.x, scale_), toDevice(rest_.y, scale_)));
    rest_.shown = true;
    rest_.tip = std::move(tip);
    return wake;
}

}  // namespace az

// Labels, images, shapes and lines: drawn on the scene beneath the windowed
// controls.
#include <algorithm>
#include <cmath>

#include "runtime/draw.h"
#include "runtime/kinds.h"

namespace az::kinds {

void Label::paint(const Canvas& k) const {
    cairo_t* cr = k.cr;
    const Rect& r = k.rect;
    const ClipTo clip(cr, r);
    // The background is filled only when the back style is 1. Captions are drawn only when the
    // canvas asks for them.
    if (p.effectiveBackStyle() == 1) fillRect(cr, r.x, r.y, r.w, r.h, p.effectiveBackColor());
    if (k.captions) drawText(cr, p.font, p.caption, r.x, r.y, r.w, p.alignment, p.effectiveForeColor(), p.enabled);
}

// The click point is ignored: a press anywhere in the rectangle raises Click.
void Graphic::click(ControlContext& ctx, int, int) { ctx.raise(*this, EventKind::Click); }

void Image::paint(const Canvas& k) const { drawPicture(k.cr, k.pictures, p.picture, k.rect, p.stretch); }

// With no picture nothing is queued; otherwise the picture is prepared at the rectangle's size for
// a later paint.
void Image::prepare(PictureSource& pictures, const Rect& r) const {
    if (p.picture) pictures.prepareLater(p.picture, r.w, r.h);
}

void Shape::paint(const Canvas& k) const {
    cairo_t* cr = k.cr;
    const Rect& r = k.rect;
    // The border is at least 1 px. Stroking is centred on the path, so the path is inset by half
    // the width: with bw 4 and r.x 10 the path runs at 12 and the line covers 10 to 14.
    const double bw = std::max(1, p.borderWidth);
    // The border lies along the inside of the rectangle.
    const double x = r.x + bw / 2, y = r.y + bw / 2, w = r.w - bw, h = r.h - bw;
    cairo_new_path(cr);
    switch (p.shape) {
    case 2:  // oval
    case 3:  // circle
        // The ellipse is built as a scaled unit circle. The transform is restored before stroking,
        // so the line width is not scaled with it.
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_scale(cr, std::max(w, 1.0) / 2, std::max(h, 1.0) / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        break;
    case 4:
    case 5: {  // rounded rectangle: a sixth of the shorter side
        // The radius comes from the outer rectangle: a 60 by 30 shape gets corners of radius 5.
        const double rad = std::min(r.w, r.h) / 6.0;
        cairo_arc(cr, x + w - rad, y + rad, rad, -M_PI / 2, 0);
        cairo_arc(cr, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
        cairo_arc(cr, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
        cairo_arc(cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        break;
    }
    default: cairo_rectangle(cr, x, y, w, h);
    }
    if (p.effectiveBackStyle() == 1) {
        setColor(cr, p.effectiveBackColor());
        // fill_preserve keeps the path, so the border is stroked on the same outline.
        cairo_fill_preserve(cr);
    }
    setColor(cr, p.borderColor);
    cairo_set_line_width(cr, bw);
    cairo_stroke(cr);
}

// Its border may stand out of a rectangle narrower than it.
std::optional<Rect> Shape::reach(const Rect& r) const {
    const int m = std::max(1, p.borderWidth);
    // The rectangle grows by the border width on each side: bw 3 turns a 20 by 10 rectangle at (x,
    // y) into 26 by 16 at (x-3, y-3).
    return Rect{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
}

// Its end points are in its container's pixels.
void Line::paint(const Canvas& k) const {
    cairo_t* cr = k.cr;
    // The end points are in twips relative to the container, so they are converted to pixels and
    // shifted by its origin.
    const int ox = k.container.x, oy = k.container.y;
    const double bw = std::max(1, p.borderWidth);
    // Odd widths such as 1 or 3 are moved half a pixel so the stroke covers whole pixels; even
    // widths need no shift.
    const double off = std::fmod(bw, 2.0) == 1.0 ? 0.5 : 0.0;
    setColor(cr, p.borderColor);
    cairo_set_line_width(cr, bw);
    // Square caps extend each end by half the width, so the end points themselves are covered.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, ox + twipsToPx(p.x1) + off, oy + twipsToPx(p.y1) + off);
    cairo_line_to(cr, ox + twipsToPx(p.x2) + off, oy + twipsToPx(p.y2) + off);
    cairo_stroke(cr);
}

}  // namespace az::kinds

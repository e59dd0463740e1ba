#include "runtime/draw.h"

#include <algorithm>
#include <cmath>

#include "runtime/text.h"

namespace az {

Rgb rgbOf(VbColor c) {
    auto v = [](int x) { return x / 255.0; };
    if (c & kSystemColor) {
        // The standard colour scheme.
        switch (c & 0xFF) {
        case 5: return {1, 1, 1};                  // window background
        case 7: return {0, 0, 0};                  // window frame
        case 8: return {0, 0, 0};                  // window text
        case 13: return {0, 0, v(128)};            // highlight
        case 14: return {1, 1, 1};                 // highlighted text
        case 15: return {v(192), v(192), v(192)};  // button face
        case 16: return {v(128), v(128), v(128)};  // button shadow
        case 17: return {v(128), v(128), v(128)};  // grey text
        case 18: return {0, 0, 0};                 // button text
        case 20: return {1, 1, 1};                 // button highlight
        case 21: return {0, 0, 0};                 // dark shadow
        case 22: return {v(223), v(223), v(223)};  // light
        case 23: return {0, 0, 0};                 // tooltip text
        case 24: return {1, 1, v(225)};            // tooltip background
        default: return {0, 0, 0};
        }
    }
    return {v(int(c & 0xFF)), v(int((c >> 8) & 0xFF)), v(int((c >> 16) & 0xFF))};
}

uint32_t argbOf(VbColor c) {
    Rgb k = rgbOf(c);
    auto b = [](double v) { return static_cast<uint32_t>(v * 255.0 + 0.5); };
    return 0xFF000000u | b(k.r) << 16 | b(k.g) << 8 | b(k.b);
}

std::pair<double, double> deviceScale(cairo_t* cr) {
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
    return {sx, sy};
}

void setColor(cairo_t* cr, VbColor c) {
    Rgb k = rgbOf(c);
    cairo_set_source_rgb(cr, k.r, k.g, k.b);
}

namespace {

// An edge in device pixels on the boundary of the device pixel it lies
// nearest, a half going down: the first device pixel of a logical one, as
// the hit test maps them.
double snapped(double device) { return std::ceil(device - 0.5 - 1e-9); }

// A rectangle with its edges on whole device pixels, so that the one-pixel
// lines of bevels and frames and the edges of pictures stay crisp at a
// fractional scale (at a whole scale they lie there already).
void snappedRectangle(cairo_t* cr, double x, double y, double w, double h) {
    const auto [sx, sy] = deviceScale(cr);
    double x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    x0 = snapped(x0 * sx) / sx;
    y0 = snapped(y0 * sy) / sy;
    x1 = snapped(x1 * sx) / sx;
    y1 = snapped(y1 * sy) / sy;
    cairo_device_to_user(cr, &x0, &y0);
    cairo_device_to_user(cr, &x1, &y1);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

void hline(cairo_t* cr, int x0, int x1, int y, VbColor c) { fillRect(cr, x0, y, x1 - x0 + 1, 1, c); }
void vline(cairo_t* cr, int x, int y0, int y1, VbColor c) { fillRect(cr, x, y0, 1, y1 - y0 + 1, c); }

void bevel(cairo_t* cr, const Rect& r, VbColor outerTL, VbColor outerBR, VbColor innerTL, VbColor innerBR) {
    const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    hline(cr, r.x, x1, r.y, outerTL);
    vline(cr, r.x, r.y, y1, outerTL);
    hline(cr, r.x, x1, y1, outerBR);
    vline(cr, x1, r.y, y1, outerBR);
    hline(cr, r.x + 1, x1 - 1, r.y + 1, innerTL);
    vline(cr, r.x + 1, r.y + 1, y1 - 1, innerTL);
    hline(cr, r.x + 1, x1 - 1, y1 - 1, innerBR);
    vline(cr, x1 - 1, r.y + 1, y1 - 1, innerBR);
}

void sunken(cairo_t* cr, const Rect& r) { bevel(cr, r, sysColor(16), sysColor(20), sysColor(21), sysColor(22)); }

ClipTo::ClipTo(cairo_t* cr, const Rect& r) : cr_(cr) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
}

ClipTo::~ClipTo() { cairo_restore(cr_); }

void fillRect(cairo_t* cr, double x, double y, double w, double h, VbColor c) {
    setColor(cr, c);
    snappedRectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void raisedBox(cairo_t* cr, const Rect& r) {
    fillRect(cr, r.x, r.y, r.w, r.h, sysColor(15));
    bevel(cr, r, sysColor(22), sysColor(21), sysColor(20), sysColor(16));
}

void drawText(cairo_t* cr, const Font& font, const std::string& text, int x, int y, int width, int alignment, VbColor color,
              bool enabled) {
    if (text.empty()) return;
    PangoLayout* layout = makeLayout(cr, font, text, width, alignment);
    if (!enabled) {
        // The window system's disabled look: etched grey.
        setColor(cr, sysColor(20));
        cairo_move_to(cr, x + 1, y + 1);
        pango_cairo_show_layout(cr, layout);
        color = sysColor(16);
    }
    setColor(cr, color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void drawPicture(cairo_t* cr, PictureSource* pics, int asset, const Rect& r, bool stretch) {
    if (!pics || !asset) return;
    // A stretched picture is asked for at the size it is shown, so that its
    // source can draw it at that size; the painter scales only what comes
    // back at another size.
    cairo_surface_t* pic = stretch ? pics->picture(asset, r.w, r.h) : pics->picture(asset);
    if (!pic) return;
    const Size ls = logicalSize(pic);
    const int pw = ls.w, ph = ls.h;
    cairo_save(cr);
    snappedRectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    if (stretch && (pw != r.w || ph != r.h) && pw > 0 && ph > 0) {
        cairo_translate(cr, r.x, r.y);
        cairo_scale(cr, double(r.w) / pw, double(r.h) / ph);
        cairo_set_source_surface(cr, pic, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);  // alpha kept: transparent pixels show what lies beneath
    } else {
        paintPixels(cr, pic, r.x, r.y);
    }
    cairo_restore(cr);
}

void focusRect(cairo_t* cr, const Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int x = r.x; x < r.x + r.w; x += 2) {
        cairo_rectangle(cr, x, r.y, 1, 1);
        if (r.h > 1) cairo_rectangle(cr, x + (r.h - 1) % 2, r.y + r.h - 1, 1, 1);
    }
    for (int y = r.y + 2; y < r.y + r.h - 1; y += 2) {
        cairo_rectangle(cr, r.x, y, 1, 1);
        if (r.w > 1) cairo_rectangle(cr, r.x + r.w - 1, y + (r.w - 1) % 2, 1, 1);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintPixels(cairo_t* cr, cairo_surface_t* pic, double x, double y) {
    const auto [sx, sy] = deviceScale(cr);
    cairo_user_to_device(cr, &x, &y);
    double px = 1, py = 1;
    cairo_surface_get_device_scale(pic, &px, &py);
    cairo_save(cr);
    // In device pixels from the one the origin lies in, the picture's own
    // pixels at one device pixel each.
    cairo_identity_matrix(cr);
    cairo_scale(cr, 1 / sx, 1 / sy);
    cairo_translate(cr, snapped(x * sx), snapped(y * sy));
    cairo_scale(cr, px, py);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_paint(cr);  // alpha kept: transparent pixels show what lies beneath
    cairo_restore(cr);
}

Size deviceSize(int w, int h, double scale) {
    // Whole device pixels only: 661 x 1.5 is 991.5, painted into 991 (the
    // last device pixel's centre must lie inside the logical size).
    auto whole = [scale](int v) { return std::max(1, static_cast<int>(std::floor(v * scale + 1e-6))); };
    return {whole(w), whole(h)};
}

Size logicalSize(cairo_surface_t* s) {
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(s, &sx, &sy);
    return {static_cast<int>(std::lround(cairo_image_surface_get_width(s) / sx)),
            static_cast<int>(std::lround(cairo_image_surface_get_height(s) / sy))};
}

}  // namespace az

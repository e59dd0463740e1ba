#include "runtime/painter.h"

#include <algorithm>
#include <cmath>
#include <ranges>
#include <utility>
#include <vector>

#include "runtime/files.h"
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

namespace {

void setColor(cairo_t* cr, VbColor c) {
    Rgb k = rgbOf(c);
    cairo_set_source_rgb(cr, k.r, k.g, k.b);
}

// An edge in device pixels on the boundary of the device pixel it lies
// nearest, a half going down: the first device pixel of a logical one, as
// the hit test maps them.
double snapped(double device) { return std::ceil(device - 0.5 - 1e-9); }

// The device scale of what is being drawn on.
std::pair<double, double> deviceScale(cairo_t* cr) {
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
    return {sx, sy};
}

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

// A one-pixel line along pixel centres, from (x0,y0) to (x1,y1) inclusive.
void hline(cairo_t* cr, int x0, int x1, int y, VbColor c) { fillRect(cr, x0, y, x1 - x0 + 1, 1, c); }
void vline(cairo_t* cr, int x, int y0, int y1, VbColor c) { fillRect(cr, x, y0, 1, y1 - y0 + 1, c); }

// A two-pixel three-dimensional border: each ring has its top-left and its
// bottom-right colour.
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

// The sunken border of list boxes and check boxes.
void sunken(cairo_t* cr, const Rect& r) { bevel(cr, r, sysColor(16), sysColor(20), sysColor(21), sysColor(22)); }

}  // namespace

void fillRect(cairo_t* cr, double x, double y, double w, double h, VbColor c) {
    setColor(cr, c);
    snappedRectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A raised button face (the scroll bar's arrows and thumb).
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

namespace {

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

void drawLabel(cairo_t* cr, const Control& c, const Rect& r, LabelText text) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    if (c.p.effectiveBackStyle() == 1) fillRect(cr, r.x, r.y, r.w, r.h, c.p.effectiveBackColor());
    if (text == LabelText::Painted)
        drawText(cr, c.p.font, c.p.caption, r.x, r.y, r.w, c.p.alignment, c.p.effectiveForeColor(), c.p.enabled);
    cairo_restore(cr);
}

void drawShape(cairo_t* cr, const Control& c, const Rect& r) {
    const double bw = std::max(1, c.p.borderWidth);
    // The border lies along the inside of the rectangle.
    const double x = r.x + bw / 2, y = r.y + bw / 2, w = r.w - bw, h = r.h - bw;
    cairo_new_path(cr);
    switch (c.p.shape) {
    case 2:  // oval
    case 3:  // circle
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_scale(cr, std::max(w, 1.0) / 2, std::max(h, 1.0) / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        break;
    case 4:
    case 5: {  // rounded rectangle: a sixth of the shorter side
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
    if (c.p.effectiveBackStyle() == 1) {
        setColor(cr, c.p.effectiveBackColor());
        cairo_fill_preserve(cr);
    }
    setColor(cr, c.p.borderColor);
    cairo_set_line_width(cr, bw);
    cairo_stroke(cr);
}

void drawLine(cairo_t* cr, const Control& c, int ox, int oy) {
    const double bw = std::max(1, c.p.borderWidth);
    const double off = std::fmod(bw, 2.0) == 1.0 ? 0.5 : 0.0;
    setColor(cr, c.p.borderColor);
    cairo_set_line_width(cr, bw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, ox + twipsToPx(c.p.x1) + off, oy + twipsToPx(c.p.y1) + off);
    cairo_line_to(cr, ox + twipsToPx(c.p.x2) + off, oy + twipsToPx(c.p.y2) + off);
    cairo_stroke(cr);
}

void drawCheckBox(cairo_t* cr, const Control& c, const Rect& r) {
    fillRect(cr, r.x, r.y, r.w, r.h, c.p.effectiveBackColor());
    Rect box{r.x, r.y + (r.h - 13) / 2, 13, 13};
    fillRect(cr, box.x, box.y, 13, 13, sysColor(5));
    sunken(cr, box);
    if (c.p.value == 1) {
        setColor(cr, sysColor(8));
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, box.x + 3, box.y + 6);
        cairo_line_to(cr, box.x + 5.5, box.y + 8.5);
        cairo_line_to(cr, box.x + 10, box.y + 4);
        cairo_stroke(cr);
    }
    drawText(cr, c.p.font, c.p.caption, r.x + 17, r.y + (r.h - 13) / 2, 0, 0, c.p.effectiveForeColor(), c.p.enabled);
}

void drawOptionButton(cairo_t* cr, const Control& c, const Rect& r) {
    fillRect(cr, r.x, r.y, r.w, r.h, c.p.effectiveBackColor());
    const double cx = r.x + 6, cy = r.y + r.h / 2.0;
    auto arc = [&](double rad, double a0, double a1, VbColor col) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, rad, a0, a1);
        setColor(cr, col);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 5.5, 0, 2 * M_PI);
    setColor(cr, sysColor(5));
    cairo_fill(cr);
    arc(5.5, 3 * M_PI / 4, 7 * M_PI / 4, sysColor(16));
    arc(5.5, -M_PI / 4, 3 * M_PI / 4, sysColor(20));
    arc(4.5, 3 * M_PI / 4, 7 * M_PI / 4, sysColor(21));
    arc(4.5, -M_PI / 4, 3 * M_PI / 4, sysColor(22));
    if (c.p.value != 0) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 2, 0, 2 * M_PI);
        setColor(cr, sysColor(8));
        cairo_fill(cr);
    }
    drawText(cr, c.p.font, c.p.caption, r.x + 16, r.y + (r.h - 13) / 2, 0, 0, c.p.effectiveForeColor(), c.p.enabled);
}

// The dotted focus rectangle of standard controls, inverting what is under
// it so that it shows on any colour.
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

// Around the caption of a check box or option button.
void captionFocus(cairo_t* cr, const Control& c, const Rect& r, int textX) {
    const TextExtent e = measureText(c.p.font, c.p.caption, 0);
    const int y = r.y + (r.h - 13) / 2 - 1;
    focusRect(cr, {textX - 2, y, std::min(e.widestPx + 4, r.x + r.w - textX + 2), std::min(15, r.h - (y - r.y))});
}

void drawArrow(cairo_t* cr, const Rect& b, bool up) {
    if (b.h < 6) return;
    const double ax = b.x + b.w / 2.0, ay = b.y + b.h / 2.0;
    setColor(cr, sysColor(18));
    cairo_move_to(cr, ax - 4, up ? ay + 2 : ay - 2);
    cairo_line_to(cr, ax + 4, up ? ay + 2 : ay - 2);
    cairo_line_to(cr, ax, up ? ay - 2 : ay + 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void drawListBox(cairo_t* cr, const Control& c, const Rect& r, bool focused) {
    fillRect(cr, r.x, r.y, r.w, r.h, c.p.effectiveBackColor());
    sunken(cr, r);
    const ListLayout l = listLayout(c, r);
    cairo_save(cr);
    cairo_rectangle(cr, l.rows.x, l.rows.y, l.rows.w, l.rows.h);
    cairo_clip(cr);
    for (int i = c.topIndex; i < static_cast<int>(c.items.size()) && i < c.topIndex + l.fullRows + 1; ++i) {
        const int y = l.rows.y + (i - c.topIndex) * kListItemHeight;
        VbColor fg = c.p.effectiveForeColor();
        if (i == c.listIndex) {
            fillRect(cr, l.rows.x, y, l.rows.w, kListItemHeight, sysColor(13));
            fg = sysColor(14);
        }
        drawText(cr, c.p.font, c.items[size_t(i)], l.rows.x + 2, y, 0, 0, fg, true);
        if (focused && i == c.caretIndex()) focusRect(cr, {l.rows.x, y, l.rows.w, kListItemHeight});
    }
    cairo_restore(cr);
    if (l.scrollBar) {
        // A standard vertical scroll bar: two arrow buttons, the track, the thumb.
        fillRect(cr, l.track.x, l.up.y, l.track.w, l.down.y + l.down.h - l.up.y, sysColor(22));
        raisedBox(cr, l.up);
        raisedBox(cr, l.down);
        drawArrow(cr, l.up, true);
        drawArrow(cr, l.down, false);
        if (l.thumb.h > 0) raisedBox(cr, l.thumb);
    }
}

void drawPlain(cairo_t* cr, const Runtime& rt, const Scene& s, const Control& c, LabelText text) {
    const Rect r = s.clientRect(c);
    switch (c.kind()) {
    case ControlKind::Label: drawLabel(cr, c, r, text); break;
    case ControlKind::Image: drawPicture(cr, rt.pictures(), c.p.picture, r, c.p.stretch); break;
    case ControlKind::Shape: drawShape(cr, c, r); break;
    case ControlKind::Line: {
        const Control* f = s.frameOf(c);
        Rect fr = f ? f->rectInContainer() : Rect{};
        drawLine(cr, c, fr.x, fr.y);
        break;
    }
    default: break;
    }
}

bool isPlain(ControlKind k) {
    return k == ControlKind::Label || k == ControlKind::Image || k == ControlKind::Shape || k == ControlKind::Line;
}

void drawFrame(cairo_t* cr, const Runtime& rt, const Scene& s, const Control& f, LabelText text) {
    const Rect r = s.clientRect(f);
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    fillRect(cr, r.x, r.y, r.w, r.h, f.p.effectiveBackColor());
    // The etched border runs through the middle of the caption's line.
    const int ty = r.y + 6;
    const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    hline(cr, r.x, x1 - 1, ty, sysColor(16));
    vline(cr, r.x, ty, y1 - 1, sysColor(16));
    hline(cr, r.x, x1 - 1, y1 - 1, sysColor(16));
    vline(cr, x1 - 1, ty, y1 - 1, sysColor(16));
    hline(cr, r.x + 1, x1 - 2, ty + 1, sysColor(20));
    vline(cr, r.x + 1, ty + 1, y1 - 2, sysColor(20));
    hline(cr, r.x, x1, y1, sysColor(20));
    vline(cr, x1, ty, y1, sysColor(20));
    if (!f.p.caption.empty()) {
        const TextExtent e = measureText(f.p.font, f.p.caption, 0);
        fillRect(cr, r.x + 6, r.y, e.widestPx + 4, 13, f.p.effectiveBackColor());
        drawText(cr, f.p.font, f.p.caption, r.x + 8, r.y, 0, 0, f.p.effectiveForeColor(), f.p.enabled);
    }
    // Its own controls, the first listed on top.
    for (const Control& c : s.controls() | std::views::reverse)
        if (c.frameOrder == static_cast<int>(f.order) && c.p.visible && isPlain(c.kind())) drawPlain(cr, rt, s, c, text);
    cairo_restore(cr);
}

// A windowed control the scene paints: each paints every pixel of its
// rectangle with its own ground first, so nothing beneath shows through.
bool paintedWindowed(const Control& c) {
    return c.frameOrder < 0 && c.p.visible && isWindowed(c.kind()) && c.kind() != ControlKind::Midi;
}

// A block of device pixels, x1 and y1 past its last.
struct Pixels {
    int x0, y0, x1, y1;
    bool holds(const Pixels& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

// Every device pixel a rectangle touches: the most its drawing can change.
Pixels touched(const Rect& r, std::pair<double, double> scale) {
    const auto [sx, sy] = scale;
    return {static_cast<int>(std::floor(r.x * sx)), static_cast<int>(std::floor(r.y * sy)),
            static_cast<int>(std::ceil((r.x + r.w) * sx)), static_cast<int>(std::ceil((r.y + r.h) * sy))};
}

// The device pixels a rectangle covers whole: at a fractional scale those
// along its edges are only partly painted and still show what lies beneath.
Pixels coveredWhole(const Rect& r, std::pair<double, double> scale) {
    const auto [sx, sy] = scale;
    return {static_cast<int>(std::ceil(r.x * sx)), static_cast<int>(std::ceil(r.y * sy)),
            static_cast<int>(std::floor((r.x + r.w) * sx)), static_cast<int>(std::floor((r.y + r.h) * sy))};
}

// Where the windowed controls hide what lies beneath them.
std::vector<Pixels> hidingAreas(const Scene& s, std::pair<double, double> scale) {
    std::vector<Pixels> out;
    for (const Control& c : s.controls())
        if (paintedWindowed(c)) out.push_back(coveredWhole(s.clientRect(c), scale));
    return out;
}

// Whether windowed controls hide all of an area: one of them alone, as far
// as the canvas (an image surface) reaches.
bool hidden(const std::vector<Pixels>& hiding, const Pixels& area, cairo_surface_t* canvas) {
    const Pixels seen{area.x0, area.y0, std::min(area.x1, cairo_image_surface_get_width(canvas)),
                      std::min(area.y1, cairo_image_surface_get_height(canvas))};
    return std::ranges::any_of(hiding, [&](const Pixels& p) { return p.holds(seen); });
}

// Whether nothing of a plain control would show. Lines are always drawn:
// they cost little, and their width reaches past their end points.
bool underWindowed(const Scene& s, const Control& c, const std::vector<Pixels>& hiding, std::pair<double, double> scale,
                   cairo_surface_t* canvas) {
    if (c.kind() == ControlKind::Line) return false;
    const Rect r = s.clientRect(c);
    // A shape's border may stand out of a rectangle narrower than it.
    const int m = c.kind() == ControlKind::Shape ? std::max(1, c.p.borderWidth) : 0;
    return hidden(hiding, touched({r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m}, scale), canvas);
}

void drawWindowed(cairo_t* cr, const Runtime& rt, const Scene& s, const Control& c, LabelText text) {
    const Rect r = s.clientRect(c);
    switch (c.kind()) {
    case ControlKind::Frame: drawFrame(cr, rt, s, c, text); break;
    case ControlKind::CheckBox:
        drawCheckBox(cr, c, r);
        if (s.focused() == &c) captionFocus(cr, c, r, r.x + 17);
        break;
    case ControlKind::OptionButton:
        drawOptionButton(cr, c, r);
        if (s.focused() == &c) captionFocus(cr, c, r, r.x + 16);
        break;
    case ControlKind::ListBox: drawListBox(cr, c, r, s.focused() == &c); break;
    case ControlKind::Movie:
    case ControlKind::AniGif:
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        if (c.component) {
            c.component->paint(cr, r);
        } else {
            fillRect(cr, r.x, r.y, r.w, r.h, c.kind() == ControlKind::AniGif ? c.p.effectiveBackColor() : 0);
        }
        cairo_restore(cr);
        break;
    default: break;
    }
}

}  // namespace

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

void paintScene(const Runtime& rt, const Scene& s, cairo_surface_t* target, LabelText text) {
    cairo_t* cr = cairo_create(target);
    const WindowDesc& w = s.windowDesc();
    const auto scale = deviceScale(cr);
    const std::vector<Pixels> hiding = hidingAreas(s, scale);
    PictureSource* pics = rt.pictures();
    // 1. The background colour, 2. the background picture at natural size.
    // A picture that windowed controls hide is not drawn, only asked for
    // ahead: a scene that shows it is likely to come.
    fillRect(cr, 0, 0, w.widthPx(), w.heightPx(), w.backColor);
    if (w.picture && pics) {
        if (hidden(hiding, touched({0, 0, w.widthPx(), w.heightPx()}, scale), target))
            pics->prepareLater(w.picture);
        else if (cairo_surface_t* pic = pics->picture(w.picture))
            paintPixels(cr, pic, 0, 0);
    }
    // 3. Labels, images, shapes and lines, the first listed on top.
    for (const Control& c : s.controls() | std::views::reverse) {
        if (c.frameOrder >= 0 || !c.p.visible || !isPlain(c.kind())) continue;
        if (underWindowed(s, c, hiding, scale, target)) {
            const Rect r = s.clientRect(c);
            if (c.kind() == ControlKind::Image && c.p.picture && pics) pics->prepareLater(c.p.picture, r.w, r.h);
            continue;
        }
        drawPlain(cr, rt, s, c, text);
    }
    // 4. Windowed controls above them all, again the first listed on top.
    for (const Control& c : s.controls() | std::views::reverse)
        if (paintedWindowed(c)) drawWindowed(cr, rt, s, c, text);
    cairo_destroy(cr);
    cairo_surface_flush(target);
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

cairo_surface_t* renderScene(const Runtime& rt, const Scene& s, LabelText text) {
    const Size d = deviceSize(s.windowDesc().widthPx(), s.windowDesc().heightPx(), rt.scale());
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h);
    // Painted in logical pixels; cairo, pango and the pictures draw at the scale.
    cairo_surface_set_device_scale(surf, rt.scale(), rt.scale());
    paintScene(rt, s, surf, text);
    return surf;
}

bool writeScenePng(const Runtime& rt, const Scene& s, const std::string& file, std::string* error) {
    cairo_surface_t* surf = renderScene(rt, s);
    std::string png;
    auto append = [](void* to, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(to)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t st = cairo_surface_write_to_png_stream(surf, append, &png);
    cairo_surface_destroy(surf);
    std::string why;
    if (st != CAIRO_STATUS_SUCCESS) why = cairo_status_to_string(st);
    // Written as a whole: not waiting on a named pipe, every write checked.
    if (why.empty() && writeWholeFile(file, png, &why)) return true;
    if (error) *error = std::string("cannot write ") + file + ": " + why;
    return false;
}

}  // namespace az

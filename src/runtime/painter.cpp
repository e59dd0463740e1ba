#include "runtime/painter.h"

#include <algorithm>
#include <cmath>
#include <ranges>
#include <utility>
#include <vector>

#include "runtime/files.h"

namespace az {

namespace {

// Labels, images, shapes and lines: drawn beneath the windowed controls.
bool isPlain(const Control& c) { return !c.info().windowed && c.paints(); }

// A windowed control the scene paints: each paints every pixel of its
// rectangle with its own ground first, so nothing beneath shows through.
bool paintedWindowed(const Control& c) { return c.frameOrder < 0 && c.p.visible && c.info().windowed && c.paints(); }

void draw(cairo_t* cr, const Runtime& rt, const Scene& s, const Control& c, LabelText text) {
    Canvas k;
    k.cr = cr;
    k.rect = s.clientRect(c);
    if (const Control* f = s.frameOf(c)) k.container = f->rectInContainer();
    k.pictures = rt.pictures();
    k.captions = text == LabelText::Painted;
    k.focused = s.focused() == &c;
    // A frame's own controls, the first listed on top.
    if (c.info().container)
        k.inside = [&] {
            for (const Control& item : s.controls() | std::views::reverse)
                if (item.frameOrder == static_cast<int>(c.order) && item.p.visible && isPlain(item)) draw(cr, rt, s, item, text);
        };
    c.paint(k);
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

// Whether nothing of a plain control would show: all its drawing can reach
// is hidden.
bool underWindowed(const Scene& s, const Control& c, const std::vector<Pixels>& hiding, std::pair<double, double> scale,
                   cairo_surface_t* canvas) {
    const std::optional<Rect> reach = c.reach(s.clientRect(c));
    return reach && hidden(hiding, touched(*reach, scale), canvas);
}

}  // namespace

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
        if (c.frameOrder >= 0 || !c.p.visible || !isPlain(c)) continue;
        if (underWindowed(s, c, hiding, scale, target)) {
            if (pics) c.prepare(*pics, s.clientRect(c));
            continue;
        }
        draw(cr, rt, s, c, text);
    }
    // 4. Windowed controls above them all, again the first listed on top.
    for (const Control& c : s.controls() | std::views::reverse)
        if (paintedWindowed(c)) draw(cr, rt, s, c, text);
    cairo_destroy(cr);
    cairo_surface_flush(target);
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

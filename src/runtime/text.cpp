/*
 * Lays out text with pango on cairo at the game's fixed pixel size, every layout getting the same
 * context settings so that measuring and drawing agree. measureText lays text out on a scratch 1×1
 * surface and reads its line count and extents; warmUpText draws once at the display scale so
 * fonts are loaded before a scene needs them. The layout makeLayout returns belongs to the caller,
 * who releases it with g_object_unref, as both callers here do.
 */
#include "runtime/text.h"

#include <algorithm>
#include <cmath>

namespace az {

// Only the exact face "Verdana" maps to DejaVu Sans; any other face, an empty one included, gets
// Liberation Sans.
const char* familyFor(const std::string& face) {
    if (face == "Verdana") return "DejaVu Sans";
    return "Liberation Sans";  // MS Sans Serif, and anything else
}

// Fixing the resolution at 96 dpi keeps the size from following the desktop's dpi; grey
// antialiasing and slight hinting with hinted metrics are set on the layout's context, and
// pango_layout_context_changed makes the layout take them up. The options are destroyed at once
// because the context keeps its own copy.
static void setupContext(PangoLayout* layout) {
    PangoContext* ctx = pango_layout_get_context(layout);
    pango_cairo_context_set_resolution(ctx, 96);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_layout_context_changed(layout);
}

PangoLayout* makeLayout(cairo_t* cr, const Font& font, const std::string& text, int widthPx, int alignment) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    setupContext(layout);
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, familyFor(font.face));
    // An absolute size is in device units times PANGO_SCALE: 11 px becomes 11 × 1024 pango units,
    // whatever the resolution.
    pango_font_description_set_absolute_size(fd, kFontPx * PANGO_SCALE);
    pango_font_description_set_weight(fd, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    // A width of 0 or below leaves the layout unbounded, so text breaks only at its own newlines.
    if (widthPx > 0) {
        pango_layout_set_width(layout, widthPx * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    // Alignment 1 is right, 2 centre, and any other value left.
    pango_layout_set_alignment(layout, alignment == 1   ? PANGO_ALIGN_RIGHT
                                       : alignment == 2 ? PANGO_ALIGN_CENTER
                                                        : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Measuring never draws, so a 1×1 surface is enough; alignment 0 because it does not change line
// widths.
TextExtent measureText(const Font& font, const std::string& text, int widthPx) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = makeLayout(cr, font, text, widthPx, 0);
    TextExtent e;
    e.lines = pango_layout_get_line_count(layout);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    e.heightPx = logical.height;
    for (int i = 0; i < e.lines; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        PangoRectangle ll;
        // The advance width: an accent's ink may hang a pixel over it, as
        // it does in the window system's own labels.
        pango_layout_line_get_pixel_extents(line, nullptr, &ll);
        e.widestPx = std::max(e.widestPx, ll.width);
    }
    // With word wrapping, a line wider than the width can only be a word that cannot be broken:
    // width 40 and a 55 px word give widestPx 55 and wordTooWide.
    if (widthPx > 0 && e.widestPx > widthPx) e.wordTooWide = true;
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return e;
}

void warmUpText(const Font& font, double scale) {
    // 32 logical pixels at the display scale: 1.5 gives a 48 px surface, and the device scale
    // makes glyphs rasterise at the size the scene will draw them.
    const int side = static_cast<int>(std::ceil(32 * scale));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_surface_set_device_scale(s, scale, scale);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = makeLayout(cr, font, "Aá1", 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

}  // namespace az

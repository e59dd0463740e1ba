// The painter's drawing pieces: colours, the standard controls' borders and
// faces, text and pictures, all in logical pixels and crisp at any scale.
// The kinds draw themselves with them; the game's other windows (the
// fatal-error box) use them to look like its scenes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <utility>

#include "runtime/control.h"
#include "runtime/description.h"
#include "runtime/picture.h"

namespace az {

struct Rgb {
    double r, g, b;
};

// &H00BBGGRR or a system colour of the standard scheme.
Rgb rgbOf(VbColor c);
uint32_t argbOf(VbColor c);  // 0xAARRGGBB, opaque
void setColor(cairo_t* cr, VbColor c);

// The device scale of what is being drawn on.
std::pair<double, double> deviceScale(cairo_t* cr);

struct Size {
    int w = 0, h = 0;
};
// The device pixels of a logical size at a display scale (whole ones).
Size deviceSize(int w, int h, double scale);
// An image surface's size in logical pixels (its device scale undone).
Size logicalSize(cairo_surface_t* s);

// Drawing is clipped to a rectangle while one of these lives.
class ClipTo {
public:
    ClipTo(cairo_t* cr, const Rect& r);
    ~ClipTo();
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    cairo_t* cr_;
};

void fillRect(cairo_t* cr, double x, double y, double w, double h, VbColor c);
// A one-pixel line along pixel centres, from (x0,y0) to (x1,y1) inclusive.
void hline(cairo_t* cr, int x0, int x1, int y, VbColor c);
void vline(cairo_t* cr, int x, int y0, int y1, VbColor c);
// A two-pixel three-dimensional border: each ring has its top-left and its
// bottom-right colour.
void bevel(cairo_t* cr, const Rect& r, VbColor outerTL, VbColor outerBR, VbColor innerTL, VbColor innerBR);
// The sunken border of list boxes and check boxes.
void sunken(cairo_t* cr, const Rect& r);
// A raised button face (the scroll bar's arrows and thumb).
void raisedBox(cairo_t* cr, const Rect& r);
// The dotted focus rectangle of standard controls, inverting what is under
// it so that it shows on any colour.
void focusRect(cairo_t* cr, const Rect& r);

// Text in a font, broken at spaces to the width (0: one line), aligned 0
// left, 1 right, 2 centre; etched grey when not enabled.
void drawText(cairo_t* cr, const Font& font, const std::string& text, int x, int y, int width, int alignment, VbColor color,
              bool enabled = true);

// Paints a picture with its top-left corner at x, y (user space): its pixels
// one for one onto the device pixels from the one that corner lies in, so
// that it is as sharp as drawn at any scale.
void paintPixels(cairo_t* cr, cairo_surface_t* pic, double x, double y);
// An asset's picture in a rectangle, clipped to it: at natural size from
// its top-left corner, or stretched to fill it.
void drawPicture(cairo_t* cr, PictureSource* pics, int asset, const Rect& r, bool stretch);

}  // namespace az

// Draws a scene into a cairo image surface, the same way for the game's
// windows, the gallery and the scripts' screenshots.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "runtime/runtime.h"

namespace az {

struct Rgb {
    double r, g, b;
};

// &H00BBGGRR or a system colour of the standard scheme.
Rgb rgbOf(VbColor c);
uint32_t argbOf(VbColor c);  // 0xAARRGGBB, opaque

// Paints the client area of a loaded scene into the image surface (which
// has the client size in logical pixels: device pixels over its device
// scale).
// With LabelText::Left the labels are painted without their text, to show
// what lies beneath it.
enum class LabelText { Painted, Left };
void paintScene(const Runtime& rt, const Scene& s, cairo_surface_t* target, LabelText text = LabelText::Painted);

struct Size {
    int w = 0, h = 0;
};
// The device pixels of a logical size at a display scale (whole ones).
Size deviceSize(int w, int h, double scale);
// An image surface's size in logical pixels (its device scale undone).
Size logicalSize(cairo_surface_t* s);

// Paints a picture with its top-left corner at x, y (user space): its pixels
// one for one onto the device pixels from the one that corner lies in, so
// that it is as sharp as drawn at any scale.
void paintPixels(cairo_t* cr, cairo_surface_t* pic, double x, double y);

// The pieces of the standard controls, in logical pixels, for the game's
// other windows (the fatal-error box) to look like its scenes.
void fillRect(cairo_t* cr, double x, double y, double w, double h, VbColor c);
void raisedBox(cairo_t* cr, const Rect& r);
// Text in a font, broken at spaces to the width (0: one line), aligned 0
// left, 1 right, 2 centre; etched grey when not enabled.
void drawText(cairo_t* cr, const Font& font, const std::string& text, int x, int y, int width, int alignment, VbColor color,
              bool enabled = true);

// Paints a loaded scene into a new surface of its client size at the
// runtime's display scale (the surface's device scale).
cairo_surface_t* renderScene(const Runtime& rt, const Scene& s, LabelText text = LabelText::Painted);

// Writes a loaded scene to a PNG file; false with a message on failure.
bool writeScenePng(const Runtime& rt, const Scene& s, const std::string& file, std::string* error);

}  // namespace az

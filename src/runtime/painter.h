// Draws a scene into a cairo image surface, the same way for the game's
// windows, the gallery and the scripts' screenshots: the window's ground,
// then each control drawing itself, in their order.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "runtime/draw.h"
#include "runtime/runtime.h"

namespace az {

// Paints the client area of a loaded scene into the image surface (which
// has the client size in logical pixels: device pixels over its device
// scale).
// With LabelText::Left the labels are painted without their text, to show
// what lies beneath it.
enum class LabelText { Painted, Left };
void paintScene(const Runtime& rt, const Scene& s, cairo_surface_t* target, LabelText text = LabelText::Painted);

// Paints a loaded scene into a new surface of its client size at the
// runtime's display scale (the surface's device scale).
cairo_surface_t* renderScene(const Runtime& rt, const Scene& s, LabelText text = LabelText::Painted);

// Writes a loaded scene to a PNG file; false with a message on failure.
bool writeScenePng(const Runtime& rt, const Scene& s, const std::string& file, std::string* error);

}  // namespace az

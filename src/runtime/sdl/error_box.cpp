/*
 * Lays out and paints the fatal-error box, then runs its own modal SDL loop until the player
 * dismisses it. The constructor measures the message once and fixes the text rectangle, the button
 * rectangle and the box size in logical pixels. render paints from those at the display scale, and
 * run calls it again whenever the button's pressed look changes. Pointer positions are turned from
 * device into logical pixels before the button test, so layout, hit test and painting share one
 * space.
 */
#include "runtime/sdl/error_box.h"

#include <algorithm>
#include <cmath>

#include "runtime/painter.h"
#include "runtime/scale.h"
#include "runtime/text.h"

namespace az {

namespace {

// Logical pixels, as a standard message box is laid out.
constexpr int kMargin = 12;
constexpr int kIcon = 32;
constexpr int kTextWidth = 360;  // lines break here
constexpr int kButtonW = 75, kButtonH = 23;

const Font kFont{};  // the game's own dialog font

// A red disc with a white cross, as error boxes show.
void paintIcon(cairo_t* cr, double x, double y) {
    const double r = kIcon / 2.0;
    // The radius is one less than half the icon so the one-pixel outline stays inside the 32-pixel
    // square.
    cairo_arc(cr, x + r, y + r, r - 1, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.80, 0.07, 0.07);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Half the length of each cross arm: with r = 16, d is about 6.7 pixels.
    const double d = r * 0.42;
    cairo_move_to(cr, x + r - d, y + r - d);
    cairo_line_to(cr, x + r + d, y + r + d);
    cairo_move_to(cr, x + r + d, y + r - d);
    cairo_line_to(cr, x + r - d, y + r + d);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The default push button: a black frame around a raised face, the face
// flat in a shadow line while pressed; it has the focus, so a dotted
// rectangle marks it.
void paintButton(cairo_t* cr, const Rect& r, bool pressed) {
    fillRect(cr, r.x, r.y, r.w, r.h, sysColor(21));
    const Rect face{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    if (pressed) {
        fillRect(cr, face.x, face.y, face.w, face.h, sysColor(16));
        fillRect(cr, face.x + 1, face.y + 1, face.w - 2, face.h - 2, sysColor(15));
    } else {
        raisedBox(cr, face);
    }
    // The label moves one pixel down and right while pressed, as if pushed in.
    const int shift = pressed ? 1 : 0;
    drawText(cr, kFont, "OK", r.x + shift, r.y + (r.h - kFontPx) / 2 - 1 + shift, r.w, 2, sysColor(18));
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    const double dash[] = {1};
    cairo_set_dash(cr, dash, 1, 0);
    // The half-pixel offsets put the dotted line on pixel centres, four pixels inside the frame,
    // so it stays one pixel wide.
    cairo_rectangle(cr, r.x + 4.5, r.y + 4.5, r.w - 9, r.h - 9);
    cairo_stroke(cr);
    // The dash is cleared so later strokes on this context are solid.
    cairo_set_dash(cr, nullptr, 0, 0);
}

}  // namespace

ErrorBox::ErrorBox(std::string message, double scale) : message_(std::move(message)), scale_(scale) {
    const TextExtent e = measureText(kFont, message_, kTextWidth);
    const int textW = std::min(kTextWidth, e.widestPx), textH = e.heightPx;
    // Text shorter than the icon is centred beside it. With a 20-pixel text, top is 12 + 6 = 18;
    // text taller than the icon starts at the margin.
    const int top = kMargin + std::max(0, (kIcon - textH) / 2);
    text_ = {kMargin + kIcon + kMargin, top, textW, textH};
    const int contentW = text_.x + textW + kMargin;
    // Example: text 200 wide gives content 56 + 200 + 12 = 268; the box is never narrower than 99,
    // the button and its margins.
    w_ = std::max(contentW, kButtonW + 2 * kMargin);
    const int bodyBottom = std::max(kMargin + kIcon, top + textH);
    // With the numbers above, bodyBottom is 44, the button sits at y 60 and x 96, and the box is
    // 95 high.
    button_ = {(w_ - kButtonW) / 2, bodyBottom + kMargin + 4, kButtonW, kButtonH};
    h_ = button_.y + kButtonH + kMargin;
}

CanvasPtr ErrorBox::render(bool pressed) const {
    const Size d = deviceSize(w_, h_, scale_);
    // The canvas has device pixels, and the device scale lets all painting below use logical
    // coordinates.
    CanvasPtr canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.w, d.h));
    cairo_surface_set_device_scale(canvas.get(), scale_, scale_);
    CairoPtr owner(cairo_create(canvas.get()));
    cairo_t* cr = owner.get();
    fillRect(cr, 0, 0, w_, h_, sysColor(15));
    paintIcon(cr, kMargin, kMargin);
    drawText(cr, kFont, message_, text_.x, text_.y, kTextWidth, 0, sysColor(18));
    paintButton(cr, button_, pressed);
    return canvas;
}

void ErrorBox::run(const std::string& title) const {
    const Size d = deviceSize(w_, h_, scale_);
    SdlWindowPtr win(
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, d.w, d.h, SDL_WINDOW_ALWAYS_ON_TOP));
    if (!win) return;
    const Uint32 id = SDL_GetWindowID(win.get());
    SDL_RaiseWindow(win.get());
    bool held = false, over = false;  // the left button went down on OK; the pointer is on it
    // The button looks pressed only while the press began on it and the pointer is still over it.
    auto paint = [&] { blit(render(held && over).get(), win.get()); };
    paint();
    auto logical = [this](int device) { return toLogical(device, scale_); };
    SDL_Event ev;
    // If waiting for an event fails, the loop ends and the box closes.
    while (SDL_WaitEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: return;
        case SDL_WINDOWEVENT:
            // Events of other windows are dropped, so the game's windows do not answer while the
            // box is up.
            if (ev.window.windowID != id) break;
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return;
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN) paint();
            break;
        case SDL_KEYDOWN:
            if (ev.key.windowID != id) break;
            switch (ev.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_ESCAPE:
            case SDLK_SPACE: return;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.windowID != id || ev.button.button != SDL_BUTTON_LEFT) break;
            held = over = onButton(logical(ev.button.x), logical(ev.button.y));
            paint();
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.windowID != id || !held) break;
            if (bool now = onButton(logical(ev.motion.x), logical(ev.motion.y)); now != over) {
                over = now;
                paint();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.windowID != id || ev.button.button != SDL_BUTTON_LEFT) break;
            // It closes only when both press and release fall on the button; any other release
            // clears the hold and repaints the button raised.
            if (held && onButton(logical(ev.button.x), logical(ev.button.y))) return;
            held = false;
            paint();
            break;
        default: break;
        }
    }
}

}  // namespace az

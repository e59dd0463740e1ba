// Frames, check boxes and option buttons.
#include <algorithm>
#include <cmath>

#include "runtime/draw.h"
#include "runtime/kinds.h"
#include "runtime/text.h"

namespace az::kinds {

namespace {

// The focus rectangle around the caption of a check box or option button.
void captionFocus(cairo_t* cr, const ControlDesc& p, const Rect& r, int textX) {
    // The rectangle starts 2 px left of the text, one pixel above its top, and is 4 px wider than
    // the caption. Its width is capped so it never passes the control's right edge, and its height
    // is capped by the space left below. For example, r.h 17 puts the text at r.y+2 and the
    // rectangle at r.y+1, with height min(15, 16) = 15.
    const TextExtent e = measureText(p.font, p.caption, 0);
    const int y = r.y + (r.h - 13) / 2 - 1;
    focusRect(cr, {textX - 2, y, std::min(e.widestPx + 4, r.x + r.w - textX + 2), std::min(15, r.h - (y - r.y))});
}

}  // namespace

// ---------------------------------------------------------------- Frame

void Frame::paint(const Canvas& k) const {
    cairo_t* cr = k.cr;
    const Rect& r = k.rect;
    // Clipping keeps the border and caption inside the frame's own rectangle.
    const ClipTo clip(cr, r);
    fillRect(cr, r.x, r.y, r.w, r.h, p.effectiveBackColor());
    // The etched border runs through the middle of the caption's line.
    const int ty = r.y + 6;
    const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    // One rectangle is drawn in one colour and a second, offset a pixel inward on the left and
    // top, in another; the pair gives the etched line. Both start at ty rather than r.y.
    hline(cr, r.x, x1 - 1, ty, sysColor(16));
    vline(cr, r.x, ty, y1 - 1, sysColor(16));
    hline(cr, r.x, x1 - 1, y1 - 1, sysColor(16));
    vline(cr, x1 - 1, ty, y1 - 1, sysColor(16));
    hline(cr, r.x + 1, x1 - 2, ty + 1, sysColor(20));
    vline(cr, r.x + 1, ty + 1, y1 - 2, sysColor(20));
    hline(cr, r.x, x1, y1, sysColor(20));
    vline(cr, x1, ty, y1, sysColor(20));
    if (!p.caption.empty()) {
        const TextExtent e = measureText(p.font, p.caption, 0);
        // A background-coloured patch, from 2 px before the text to 2 px after it, breaks the
        // border behind the caption.
        fillRect(cr, r.x + 6, r.y, e.widestPx + 4, 13, p.effectiveBackColor());
        drawText(cr, p.font, p.caption, r.x + 8, r.y, 0, 0, p.effectiveForeColor(), p.enabled);
    }
    // The frame's contents are painted last, so they lie over its border and caption.
    if (k.inside) k.inside();
}

// ------------------------------------------------------------- CheckBox

void CheckBox::paint(const Canvas& k) const {
    cairo_t* cr = k.cr;
    const Rect& r = k.rect;
    fillRect(cr, r.x, r.y, r.w, r.h, p.effectiveBackColor());
    // The 13 px box is centred vertically: with r.h 21 it starts at r.y+4.
    Rect box{r.x, r.y + (r.h - 13) / 2, 13, 13};
    fillRect(cr, box.x, box.y, 13, 13, sysColor(5));
    sunken(cr, box);
    // Only a value of 1 shows the check mark. toggle turns 1 into 0 and any other value into 1.
    if (p.value == 1) {
        setColor(cr, sysColor(8));
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, box.x + 3, box.y + 6);
        cairo_line_to(cr, box.x + 5.5, box.y + 8.5);
        cairo_line_to(cr, box.x + 10, box.y + 4);
        cairo_stroke(cr);
    }
    // The caption starts 17 px in, past the 13 px box and a 4 px gap.
    drawText(cr, p.font, p.caption, r.x + 17, r.y + (r.h - 13) / 2, 0, 0, p.effectiveForeColor(), p.enabled);
    if (k.focused) captionFocus(cr, p, r, r.x + 17);
}

// ctx.changed follows the new value, whether the toggle came from a click or from Space.
void CheckBox::toggle(ControlContext& ctx) {
    p.value = p.value == 1 ? 0 : 1;
    ctx.changed();
}

void CheckBox::click(ControlContext& ctx, int, int) { toggle(ctx); }

void CheckBox::key(ControlContext& ctx, Key k) {
    if (k == Key::Space) toggle(ctx);
}

// --------------------------------------------------------- OptionButton

std::optional<Value> OptionButton::property(std::string_view name) const {
    // Value is reported as a boolean: any non-zero stored value, including the -1 that choose
    // writes, reads as true.
    if (name == "Value") return Value(p.value != 0);
    return Control::property(name);
}

void OptionButton::paint(const Canvas& k) const {
    cairo_t* cr = k.cr;
    const Rect& r = k.rect;
    fillRect(cr, r.x, r.y, r.w, r.h, p.effectiveBackColor());
    const double cx = r.x + 6, cy = r.y + r.h / 2.0;
    auto arc = [&](double rad, double a0, double a1, VbColor col) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, rad, a0, a1);
        setColor(cr, col);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    // The whole disc is filled first. Then two half circles at radius 5.5 and two at 4.5 are
    // stroked, split along the diagonal from lower left to upper right, one colour for the
    // upper-left halves and another for the lower-right.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 5.5, 0, 2 * M_PI);
    setColor(cr, sysColor(5));
    cairo_fill(cr);
    arc(5.5, 3 * M_PI / 4, 7 * M_PI / 4, sysColor(16));
    arc(5.5, -M_PI / 4, 3 * M_PI / 4, sysColor(20));
    arc(4.5, 3 * M_PI / 4, 7 * M_PI / 4, sysColor(21));
    arc(4.5, -M_PI / 4, 3 * M_PI / 4, sysColor(22));
    // A filled dot of radius 2 marks the chosen button.
    if (p.value != 0) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 2, 0, 2 * M_PI);
        setColor(cr, sysColor(8));
        cairo_fill(cr);
    }
    drawText(cr, p.font, p.caption, r.x + 16, r.y + (r.h - 13) / 2, 0, 0, p.effectiveForeColor(), p.enabled);
    if (k.focused) captionFocus(cr, p, r, r.x + 16);
}

bool OptionButton::sameGroup(const Control& o) const {
    // Buttons form a group when they are option buttons with the same container.
    return o.kind() == ControlKind::OptionButton && o.p.container == p.container;
}

// The group makes one tab stop: the chosen button, or the first when none is.
bool OptionButton::tabStop(const ControlContext& ctx) const {
    // The first focusable member in context order is taken, then replaced only by the first chosen
    // one met. If no member can take the focus, stop stays null and no button is a stop.
    const Control* stop = nullptr;
    for (size_t i = 0; i < ctx.count(); ++i) {
        const Control& o = ctx.at(i);
        if (sameGroup(o) && ctx.canFocus(o))
            if (!stop || (o.p.value != 0 && stop->p.value == 0)) stop = &o;
    }
    return stop == this;
}

// Focus on any member of the group counts as being on the group's stop.
bool OptionButton::onStopOf(const Control& stop) const { return &stop == this || sameGroup(stop); }

std::vector<OptionButton*> OptionButton::group(const ControlContext& ctx) const {
    std::vector<OptionButton*> g;
    for (size_t i = 0; i < ctx.count(); ++i) {
        auto* o = dynamic_cast<OptionButton*>(&ctx.at(i));
        if (o && sameGroup(*o) && ctx.canFocus(*o)) g.push_back(o);
    }
    // stable_sort keeps context order among buttons at the same top and left.
    std::stable_sort(g.begin(), g.end(), [](const Control* a, const Control* b) {
        return std::pair(a->p.top, a->p.left) < std::pair(b->p.top, b->p.left);
    });
    return g;
}

// Every group member is cleared, including members that cannot take the focus, before this one is
// marked -1.
void OptionButton::choose(ControlContext& ctx) {
    for (size_t i = 0; i < ctx.count(); ++i)
        if (sameGroup(ctx.at(i))) ctx.at(i).p.value = 0;
    p.value = -1;
    ctx.changed();
}

void OptionButton::click(ControlContext& ctx, int, int) { choose(ctx); }

// Space chooses it; the arrows move the focus through the group, choosing
// the button they reach.
void OptionButton::key(ControlContext& ctx, Key k) {
    if (k == Key::Space) return choose(ctx);
    const bool back = k == Key::Up || k == Key::Left;
    if (!back && k != Key::Down && k != Key::Right) return;
    const auto g = group(ctx);
    const auto it = std::find(g.begin(), g.end(), this);
    if (it == g.end()) return;
    const int n = static_cast<int>(g.size());
    const int i = static_cast<int>(it - g.begin());
    // The index wraps around. With n 3, Up from 0 gives (0+2)%3 = 2, the last button, and Down
    // from 2 gives 0. A button outside the focusable group already returned above.
    OptionButton* to = g[size_t((i + (back ? n - 1 : 1)) % n)];
    ctx.setFocus(*to);
    // Reaching a button by arrow also chooses it, clearing the others.
    to->choose(ctx);
}

}  // namespace az::kinds

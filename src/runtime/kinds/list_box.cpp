// The list box: its entries, the selection, the first row in view, and the
// standard vertical scroll bar it shows when they do not all fit.
#include <algorithm>
#include <charconv>

#include "runtime/draw.h"
#include "runtime/kinds.h"

namespace az::kinds {

ListLayout ListBox::layout(const Rect& r) const {
    ListLayout l;
    l.rows = {r.x + 2, r.y + 2, std::max(0, r.w - 4), std::max(0, r.h - 4)};
    l.fullRows = std::max(1, l.rows.h / kListItemHeight);
    const int n = static_cast<int>(items_.size());
    l.maxTop = std::max(0, n - l.fullRows);
    l.scrollBar = n > l.fullRows;
    if (!l.scrollBar) return l;
    l.rows.w = std::max(0, l.rows.w - kScrollBarWidth);
    const int sx = l.rows.x + l.rows.w, sy = l.rows.y, sh = l.rows.h;
    // The arrows share a bar too short for both at full height.
    const int arrow = std::min(kScrollBarWidth, sh / 2);
    l.up = {sx, sy, kScrollBarWidth, arrow};
    l.down = {sx, sy + sh - arrow, kScrollBarWidth, arrow};
    l.track = {sx, sy + arrow, kScrollBarWidth, sh - 2 * arrow};
    constexpr int kMinThumb = 8;
    const int thumb = std::max(kMinThumb, l.track.h * l.fullRows / n);
    if (thumb <= l.track.h) {
        const int pos = (l.track.h - thumb) * std::clamp(topIndex_, 0, l.maxTop) / std::max(1, l.maxTop);
        l.thumb = {sx, l.track.y + pos, kScrollBarWidth, thumb};
    }
    return l;
}

bool ListBox::scrollTo(int top, const Rect& r) {
    const int t = std::clamp(top, 0, layout(r).maxTop);
    if (t == topIndex_) return false;
    topIndex_ = t;
    return true;
}

bool ListBox::scrollIntoView(int row, const Rect& r) {
    const int rows = layout(r).fullRows;
    if (row < topIndex_) return scrollTo(row, r);
    if (row >= topIndex_ + rows) return scrollTo(row - rows + 1, r);
    return false;
}

std::optional<Value> ListBox::property(std::string_view n) const {
    auto num = [](int64_t v) { return Value(v); };
    if (n == "ListIndex") return num(listIndex_);
    if (n == "TopIndex") return num(topIndex_);
    if (n == "ListCount") return num(static_cast<int64_t>(items_.size()));
    if (n.starts_with("List(") && n.ends_with(")")) {
        // The whole of it a number, and an entry of the list.
        const std::string_view digits = n.substr(5, n.size() - 6);
        size_t i = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
        if (ec == std::errc() && end == digits.data() + digits.size() && i < items_.size()) return Value(items_[i]);
        return std::nullopt;
    }
    return Control::property(n);
}

namespace {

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

}  // namespace

void ListBox::paint(const Canvas& k) const {
    cairo_t* cr = k.cr;
    const Rect& r = k.rect;
    fillRect(cr, r.x, r.y, r.w, r.h, p.effectiveBackColor());
    sunken(cr, r);
    const ListLayout l = layout(r);
    {
        const ClipTo clip(cr, l.rows);
        for (int i = topIndex_; i < static_cast<int>(items_.size()) && i < topIndex_ + l.fullRows + 1; ++i) {
            const int y = l.rows.y + (i - topIndex_) * kListItemHeight;
            VbColor fg = p.effectiveForeColor();
            if (i == listIndex_) {
                fillRect(cr, l.rows.x, y, l.rows.w, kListItemHeight, sysColor(13));
                fg = sysColor(14);
            }
            drawText(cr, p.font, items_[size_t(i)], l.rows.x + 2, y, 0, 0, fg, true);
            if (k.focused && i == caretIndex()) focusRect(cr, {l.rows.x, y, l.rows.w, kListItemHeight});
        }
    }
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

// A press on the scroll bar scrolls at once: the arrows by a row, the
// track by a page; the thumb is held. The rows are selected at release.
Grip ListBox::press(ControlContext& ctx, int x, int y) {
    const Rect r = ctx.rectOf(*this);
    const ListLayout l = layout(r);
    if (!l.scrollBar || x < l.up.x) return {};
    Grip g;
    g.onScrollBar = true;
    bool moved = false;
    if (l.up.contains(x, y))
        moved = scrollTo(topIndex_ - 1, r);
    else if (l.down.contains(x, y))
        moved = scrollTo(topIndex_ + 1, r);
    else if (l.thumb.contains(x, y))
        g.thumbGrab = y - l.thumb.y;
    else if (l.track.contains(x, y)) {
        const bool above = l.thumb.h > 0 ? y < l.thumb.y : y < l.track.y + l.track.h / 2;
        moved = scrollTo(topIndex_ + (above ? -l.fullRows : l.fullRows), r);
    }
    if (moved) ctx.changed();
    return g;
}

void ListBox::dragThumb(ControlContext& ctx, int y, int grab) {
    const Rect r = ctx.rectOf(*this);
    const ListLayout l = layout(r);
    const int span = l.track.h - l.thumb.h;
    if (l.thumb.h == 0 || span <= 0) return;
    const int pos = std::clamp(y - grab - l.track.y, 0, span);
    // The row whose thumb position lies nearest.
    if (scrollTo((pos * l.maxTop + span / 2) / span, r)) ctx.changed();
}

void ListBox::click(ControlContext& ctx, int x, int y) {
    const Rect r = ctx.rectOf(*this);
    const ListLayout l = layout(r);
    if (!l.rows.contains(x, y)) return;  // the border
    const int row = (y - l.rows.y) / kListItemHeight + topIndex_;
    if (row >= static_cast<int>(items_.size())) return;
    // A row only partly in view comes entirely into view.
    scrollIntoView(row, r);
    listIndex_ = row;
    ctx.changed();
    ctx.raise(*this, EventKind::Click);
}

// Three rows a notch, at most a page.
void ListBox::wheel(ControlContext& ctx, int notches) {
    const Rect r = ctx.rectOf(*this);
    const ListLayout l = layout(r);
    if (!l.scrollBar) return;
    const int step = std::min(3, l.fullRows);
    const int64_t rows = std::clamp<int64_t>(int64_t(notches) * step, -l.maxTop - 1, l.maxTop + 1);
    if (scrollTo(topIndex_ + static_cast<int>(rows), r)) ctx.changed();
}

void ListBox::moveSelection(ControlContext& ctx, int row) {
    const int n = static_cast<int>(items_.size());
    if (n == 0) return;
    row = std::clamp(row, 0, n - 1);
    scrollIntoView(row, ctx.rectOf(*this));
    ctx.changed();
    if (row == listIndex_) return;
    listIndex_ = row;
    // Each move of the selection by keyboard raises Click, as a click would.
    ctx.raise(*this, EventKind::Click);
}

void ListBox::key(ControlContext& ctx, Key k) {
    const int caret = caretIndex();
    const int page = std::max(1, layout(ctx.rectOf(*this)).fullRows - 1);
    switch (k) {
    case Key::Up:
    case Key::Left: return moveSelection(ctx, caret - 1);
    case Key::Down:
    case Key::Right: return moveSelection(ctx, caret + 1);
    case Key::Home: return moveSelection(ctx, 0);
    case Key::End: return moveSelection(ctx, static_cast<int>(items_.size()) - 1);
    case Key::PageUp: return moveSelection(ctx, caret - page);
    case Key::PageDown: return moveSelection(ctx, caret + page);
    default: return;
    }
}

}  // namespace az::kinds

#!/usr/bin/env python3
"""Writes the lettering pictures of art/ as SVG outlines:

- the yellow comic words of the main menu (18 to 21) and the 'later'
  caption (39), in Comic Neue Bold (Debian package fonts-comic-neue);
- the white three-dimensional title logo (22), which the intro movie shows
  too, and CITY MAP (33) in the same style, in DejaVu Sans Bold
  (fonts-dejavu-core).

The fonts are needed only to run this script: the pictures hold the letters
as outlines, so the build renders them without any font. Czech háčky and
čárky are drawn here as clean wedges rather than taken from the font, so
that they read crisply at the small sizes of the menu.

All four menu words share one cap height, outline weight and depth; every
picture keeps everything (outline and depth included) inside its edges with
a margin. The glyph outlines come from cairo (through ctypes, no extra
Python modules), unhinted, so the output is the same on every machine with
the same fonts.

Run from anywhere: python3 tools/art/lettering.py
"""
import ctypes
import math
import os

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'art')

# --- glyph outlines from cairo ------------------------------------------------

_cairo = ctypes.CDLL('libcairo.so.2')
_vp = ctypes.c_void_p
for name, res, args in [
        ('cairo_image_surface_create', _vp, [ctypes.c_int, ctypes.c_int, ctypes.c_int]),
        ('cairo_create', _vp, [_vp]),
        ('cairo_select_font_face', None, [_vp, ctypes.c_char_p, ctypes.c_int, ctypes.c_int]),
        ('cairo_set_font_size', None, [_vp, ctypes.c_double]),
        ('cairo_font_options_create', _vp, []),
        ('cairo_font_options_set_hint_style', None, [_vp, ctypes.c_int]),
        ('cairo_font_options_set_hint_metrics', None, [_vp, ctypes.c_int]),
        ('cairo_set_font_options', None, [_vp, _vp]),
        ('cairo_move_to', None, [_vp, ctypes.c_double, ctypes.c_double]),
        ('cairo_text_path', None, [_vp, ctypes.c_char_p]),
        ('cairo_copy_path', _vp, [_vp]),
        ('cairo_path_destroy', None, [_vp]),
        ('cairo_new_path', None, [_vp]),
        ('cairo_text_extents', None, [_vp, ctypes.c_char_p, _vp])]:
    fn = getattr(_cairo, name)
    fn.restype = res
    fn.argtypes = args


class _PathData(ctypes.Union):
    _fields_ = [('header', ctypes.c_int * 2), ('point', ctypes.c_double * 2)]


class _Path(ctypes.Structure):
    _fields_ = [('status', ctypes.c_int), ('data', ctypes.POINTER(_PathData)), ('num_data', ctypes.c_int)]


class Font:
    """One face at 1000 units to the em; sizes below are in cap heights."""
    SIZE = 1000.0

    def __init__(self, family, bold=True):
        self.cr = _cairo.cairo_create(_cairo.cairo_image_surface_create(0, 8, 8))
        _cairo.cairo_select_font_face(self.cr, family.encode(), 0, 1 if bold else 0)
        _cairo.cairo_set_font_size(self.cr, self.SIZE)
        options = _cairo.cairo_font_options_create()
        _cairo.cairo_font_options_set_hint_style(options, 1)    # none
        _cairo.cairo_font_options_set_hint_metrics(options, 1)  # off
        _cairo.cairo_set_font_options(self.cr, options)
        self.cap = -bbox(self.outline('H', raw=True))[1]

    def advance(self, ch):
        ext = (ctypes.c_double * 6)()
        _cairo.cairo_text_extents(self.cr, ch.encode(), ext)
        return ext[4] / self.cap

    def outline(self, ch, raw=False):
        """Subpaths of one glyph, baseline at y 0, y downwards, in cap heights."""
        _cairo.cairo_new_path(self.cr)
        _cairo.cairo_move_to(self.cr, 0, 0)
        _cairo.cairo_text_path(self.cr, ch.encode())
        ptr = _cairo.cairo_copy_path(self.cr)
        path = ctypes.cast(ptr, ctypes.POINTER(_Path)).contents
        k = 1.0 if raw else 1.0 / self.cap
        subpaths, cur, i = [], None, 0
        while i < path.num_data:
            kind, length = path.data[i].header
            pts = [(path.data[i + j].point[0] * k, path.data[i + j].point[1] * k) for j in range(1, length)]
            if kind == 0:
                cur = [('M', pts)]
                subpaths.append(cur)
            elif kind == 1:
                cur.append(('L', pts))
            elif kind == 2:
                cur.append(('C', pts))
            else:
                cur.append(('Z', []))
            i += length
        _cairo.cairo_path_destroy(ptr)
        # cairo leaves a bare move to the pen's next position: not a shape
        return [sp for sp in subpaths if len(sp) > 1]


# --- shapes -----------------------------------------------------------------

def transform(subpaths, fn):
    return [[(op, [fn(p) for p in pts]) for op, pts in sp] for sp in subpaths]


def affine(sx=1.0, angle=0.0, about=(0.0, 0.0), dx=0.0, dy=0.0):
    """Scale x by sx, rotate by angle (radians, clockwise) about a point, move."""
    c, s = math.cos(angle), math.sin(angle)
    ax, ay = about

    def fn(p):
        x, y = p[0] * sx - ax, p[1] - ay
        return (ax + x * c - y * s + dx, ay + x * s + y * c + dy)
    return fn


def bbox(subpaths):
    xs = [p[0] for sp in subpaths for _, pts in sp for p in pts]
    ys = [p[1] for sp in subpaths for _, pts in sp for p in pts]
    return (min(xs), min(ys), max(xs), max(ys))


def polygon(points):
    return [[('M', [points[0]])] + [('L', [p]) for p in points[1:]] + [('Z', [])]]


def caron(cx, base):
    """A háček: an open V of two even arms whose point sits `base` above the
    baseline (in cap heights), centred on cx."""
    w, h, arm = 0.6, 0.26, 0.12
    top = base - h
    # the inner V runs parallel to the outer one, `arm` in from it
    slope = math.hypot(w / 2, h) / (w / 2)
    inner = arm * slope
    return polygon([(cx - w / 2, top), (cx - w / 2 + arm * 1.25, top), (cx, base - inner),
                    (cx + w / 2 - arm * 1.25, top), (cx + w / 2, top), (cx + 0.05, base), (cx - 0.05, base)])


def acute(cx, base):
    """A čárka: a wedge rising to the right, thin at its foot."""
    foot, head = (cx - 0.1, base), (cx + 0.13, base - 0.23)
    ux, uy = head[0] - foot[0], head[1] - foot[1]
    n = math.hypot(ux, uy)
    px, py = -uy / n, ux / n
    return polygon([(foot[0] + px * 0.05, foot[1] + py * 0.05), (head[0] + px * 0.12, head[1] + py * 0.12),
                    (head[0] - px * 0.12, head[1] - py * 0.12), (foot[0] - px * 0.05, foot[1] - py * 0.05)])


ACCENTS = {'Á': ('A', acute), 'É': ('E', acute), 'Í': ('I', acute), 'Ř': ('R', caron), 'Ě': ('E', caron)}
# Between the top of the letter and the foot of its accent, in cap heights:
# both faces grow by FACE_GROW, and between them a clear gap of about 1.5 px
# at the menu's cap height (10 px). The letter's dark rim, drawn over the
# accent's depth, keeps most of that gap dark.
ACCENT_GAP = 0.045 + 0.045 + 0.16


def letter(font, ch, sx):
    """Outline of one letter, its accent drawn by us, x scaled by sx."""
    base, mark = ACCENTS.get(ch, (ch, None))
    shape = transform(font.outline(base), affine(sx))
    if mark:
        x0, y0, x1, _ = bbox(shape)
        shape += mark((x0 + x1) / 2 + (0.04 if mark is acute else 0.0), min(y0, -1.0) - ACCENT_GAP)
    return shape, font.advance(base) * sx


def d_attr(subpaths, scale, ox, oy):
    out = []
    for sp in subpaths:
        for op, pts in sp:
            out.append(op + ' '.join('%s %s' % (num(p[0] * scale + ox), num(p[1] * scale + oy)) for p in pts))
    return ''.join(out)


def num(v):
    s = '%.2f' % v
    s = s.rstrip('0').rstrip('.')
    return '0' if s == '-0' else s


def fit(box, pad, width, height, margin):
    """Largest scale (pixels per cap height) at which a shape of extent `box`
    (cap heights) with `pad(scale)` = (left, top, right, bottom) pixels around
    it lies inside the picture with `margin` pixels to spare."""
    lo, hi = 0.1, 500.0
    for _ in range(60):
        mid = (lo + hi) / 2
        l, t, r, b = pad(mid)
        ok = ((box[2] - box[0]) * mid + l + r <= width - 2 * margin and
              (box[3] - box[1]) * mid + t + b <= height - 2 * margin)
        lo, hi = (mid, hi) if ok else (lo, mid)
    return lo


def place(box, pad, scale, width, height):
    """Offsets that centre the padded shape in the picture."""
    l, t, r, b = pad(scale)
    ox = (width - ((box[2] - box[0]) * scale + l + r)) / 2 + l - box[0] * scale
    oy = (height - ((box[3] - box[1]) * scale + t + b)) / 2 + t - box[1] * scale
    return ox, oy


def header(width, height, title, font):
    return ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d">' % (width, height, width, height),
            '<title>%s</title>' % title,
            '<!-- letters drawn as outlines (%s), no font needed to render; made by tools/art/lettering.py -->'
            % font]


def write(name, lines):
    with open(os.path.join(ART, name), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


# --- yellow comic lettering --------------------------------------------------

# Letter widths against the font's: the menu words have room to spare sideways
# and none upwards, the long caption the other way round.
MENU_SX = 1.0
CAPTION_SX = 0.86
COMIC_TRACK = 0.04    # extra space between letters, in cap heights
COMIC_SPACE = 0.42    # width of a word space
RIM = 0.11            # dark outline around the letters, each side
FACE_GROW = 0.045     # the yellow face is the outline fattened by this
DEPTH = (0.063, 0.088)  # the brown block under the face, down and right
DEPTH_STEPS = 3


def comic_shape(text, font, sx):
    """The letters laid out on a baseline, each a little tilted and bounced
    (the same pattern for every text), in cap heights."""
    shape, x, n = [], 0.0, 0
    for ch in text:
        if ch == ' ':
            x += COMIC_SPACE
            continue
        glyph, adv = letter(font, ch, sx)
        if ch != '.':
            tilt = math.radians(2.6) * math.sin(n * 2.1 + 0.5)
            bounce = 0.035 * math.sin(n * 1.3 + 2.0)
            x0, _, x1, _ = bbox(glyph)
            glyph = transform(glyph, affine(angle=tilt, about=((x0 + x1) / 2, -0.5), dy=bounce))
            n += 1
        shape += transform(glyph, affine(dx=x))
        x += adv + COMIC_TRACK
    return shape


def comic_pad(scale):
    rim = (RIM + FACE_GROW) * scale
    return (rim, rim, rim + DEPTH[0] * scale, rim + DEPTH[1] * scale)


def comic_svg(text, shape, scale, width, height, origin=None):
    """The picture; origin is where the baseline starts (pixels), by default
    the padded letters centred in the picture."""
    box = bbox(shape)
    ox, oy = origin if origin else place(box, comic_pad, scale, width, height)
    top, bottom = oy - scale * 1.0, oy
    out = header(width, height, text, 'Comic Neue Bold')
    out += ['<defs>',
            ' <linearGradient id="face" gradientUnits="userSpaceOnUse" x1="0" y1="%s" x2="0" y2="%s">'
            % (num(top), num(bottom)),
            '  <stop offset="0" stop-color="#fff9b0"/><stop offset="0.35" stop-color="#ffe83a"/>'
            '<stop offset="0.7" stop-color="#ffc814"/><stop offset="1" stop-color="#ff9d00"/>',
            ' </linearGradient>',
            ' <path id="txt" d="%s"/>' % d_attr(shape, scale, ox, oy),
            '</defs>',
            '<g stroke-linejoin="round" stroke-linecap="round">']
    rim = '%.2f' % (2 * (RIM + FACE_GROW) * scale)
    face = '%.2f' % (2 * FACE_GROW * scale)
    steps = [(DEPTH[0] * scale * k / DEPTH_STEPS, DEPTH[1] * scale * k / DEPTH_STEPS)
             for k in range(DEPTH_STEPS, 0, -1)]
    for colour, stroke in (('#2a1204', rim), ('#b84a00', face)):
        for dx, dy in steps:
            out.append(' <use xlink:href="#txt" transform="translate(%.2f,%.2f)" fill="%s" stroke="%s" '
                       'stroke-width="%s"/>' % (dx, dy, colour, colour, stroke))
    out.append(' <use xlink:href="#txt" fill="#1c1006" stroke="#1c1006" stroke-width="%s"/>' % rim)
    out.append(' <use xlink:href="#txt" fill="url(#face)" stroke="url(#face)" stroke-width="%s"/>' % face)
    out += ['</g>', '</svg>']
    return out


# The menu's words as the menu shows them: picture file, word, and the
# picture's place in the 382 pixel wide menu window (left, top, width,
# height), top to bottom. Each word is drawn in its fixed picture so that
# all four are centred on the window's middle with the same clear space
# between one word and the next (outline and depth included).
MENU = [('19-play.svg', 'HURÁ DO HRY', (104, 144, 166, 27)),
        ('20-creators.svg', 'STVOŘITELÉ', (112, 200, 157, 33)),
        ('18-settings.svg', 'NASTAVENÍ', (120, 272, 145, 24)),
        ('21-exit.svg', 'EGZIT', (160, 328, 77, 24))]
MENU_MIDDLE = 382 / 2.0
MENU_MARGIN = 1.0


def menu_layout(shapes):
    """The largest cap height at which every word, centred on the menu's
    middle, fits its picture with even space between the words; returns
    (cap height, [baseline in the window of each word])."""
    def baselines(scale):
        l, t, r, b = comic_pad(scale)
        words = []  # (highest top, lowest top, height) of each padded word
        for _, text, (left, top, width, height) in MENU:
            x0, y0, x1, y1 = bbox(shapes[text])
            room = min(MENU_MIDDLE - left - l, left + width - r - MENU_MIDDLE) - MENU_MARGIN
            tall = (y1 - y0) * scale + t + b
            if (x1 - x0) * scale / 2 > room or tall > height - 2 * MENU_MARGIN:
                return None
            words.append((top + MENU_MARGIN, top + height - MENU_MARGIN - tall, tall))
        # each top is the first top plus the words above and a gap each
        above = lambda i, gap: sum(w[2] + gap for w in words[:i])
        best = None
        for k in range(0, 8001):
            gap = k * 0.01
            lo = max(w[0] - above(i, gap) for i, w in enumerate(words))
            hi = min(w[1] - above(i, gap) for i, w in enumerate(words))
            if lo <= hi and (best is None or hi - lo > best[0]):
                best = (hi - lo, [(lo + hi) / 2 + above(i, gap) for i in range(len(words))])
        if not best:
            return None
        # from the top of each padded word to its baseline
        return [first + t - bbox(shapes[text])[1] * scale for (_, text, _), first in zip(MENU, best[1])]
    lo, hi = 4.0, 40.0
    for _ in range(40):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if baselines(mid) else (lo, mid)
    return lo, baselines(lo)


def comic_pictures():
    font = Font('Comic Neue')
    shapes = {text: comic_shape(text, font, MENU_SX) for _, text, _ in MENU}
    scale, lines = menu_layout(shapes)
    print('menu words: cap height %.2f px, baselines %s' % (scale, ' '.join('%.2f' % y for y in lines)))
    for (name, text, (left, top, w, h)), y in zip(MENU, lines):
        x0, _, x1, _ = bbox(shapes[text])
        origin = (MENU_MIDDLE - left - (x0 + x1) / 2 * scale, y - top)
        write(name, comic_svg(text, shapes[text], scale, w, h, origin))
    text = 'O NĚKOLIK MINUT POZDĚJI ...'
    shape = comic_shape(text, font, CAPTION_SX)
    scale = fit(bbox(shape), comic_pad, 539, 76, 3.0)
    write('39-later.svg', comic_svg(text, shape, scale, 539, 76))
    print('later caption: cap height %.2f px' % scale)
    return scale


# --- white three-dimensional lettering -----------------------------------------

LOGO_SX = 1.22        # the logo's letters are drawn wide
LOGO_TRACK = 0.02
LOGO_RIM = 0.085      # dark outline, each side, in cap heights of the second line
LOGO_FACE = 0.025
LOGO_DEPTH = (0.12, 0.17)
LOGO_STEPS = 18
LOGO_LEADING = 0.14  # between the lines, in cap heights of the second


def logo_shape(first, second, ratio, font):
    """Two lines, the second `ratio` times taller and set off to the right,
    in cap heights of the second line: the subpaths of each line."""
    def line(text, size, x):
        shape, pos = [], 0.0
        for ch in text:
            glyph, adv = letter(font, ch, LOGO_SX)
            shape += transform(glyph, affine(dx=pos))
            pos += adv + LOGO_TRACK
        return transform(shape, lambda p: (x + p[0] * size, p[1] * size))
    upper = line(first, 1.0 / ratio, 0.0)
    lower = line(second, 1.0, 0.0)
    # the second line starts a third of the way along the first, below it
    ux0, _, ux1, _ = bbox(upper)
    lx0, _, _, _ = bbox(lower)
    lower = transform(lower, affine(dx=ux0 + (ux1 - ux0) * 0.36 - lx0, dy=1.0 + LOGO_LEADING))
    return upper, lower


def logo_pad(scale):
    rim = (LOGO_RIM + LOGO_FACE) * scale
    return (rim, rim, rim + LOGO_DEPTH[0] * scale, rim + LOGO_DEPTH[1] * scale)


def logo_svg(title, lines, width, height, margin):
    every = [sp for line in lines for sp in line]
    box = bbox(every)
    scale = fit(box, logo_pad, width, height, margin)
    ox, oy = place(box, logo_pad, scale, width, height)
    out = header(width, height, title, 'DejaVu Sans Bold')
    out.append('<defs>')
    for i, line in enumerate(lines):
        _, y0, _, y1 = bbox(line)
        out += [' <linearGradient id="face%d" gradientUnits="userSpaceOnUse" x1="0" y1="%s" x2="0" y2="%s">'
                % (i, num(y0 * scale + oy), num(y1 * scale + oy)),
                '  <stop offset="0" stop-color="#ffffff"/><stop offset="0.55" stop-color="#f4f7fb"/>'
                '<stop offset="1" stop-color="#c9d6e6"/>',
                ' </linearGradient>']
    out.append(' <path id="txt" d="%s"/>' % ' '.join(d_attr(line, scale, ox, oy) for line in lines))
    for i, line in enumerate(lines):
        out.append(' <path id="line%d" d="%s"/>' % (i, d_attr(line, scale, ox, oy)))
    out.append('</defs>')
    out.append('<g stroke-linejoin="round" stroke-linecap="round">')
    rim = '%.2f' % (2 * (LOGO_RIM + LOGO_FACE) * scale)
    face = '%.2f' % (2 * LOGO_FACE * scale)
    steps = [(LOGO_DEPTH[0] * scale * k / LOGO_STEPS, LOGO_DEPTH[1] * scale * k / LOGO_STEPS)
             for k in range(LOGO_STEPS, -1, -1)]
    out.append(' <!-- silhouette of the extruded letters -->')
    for dx, dy in steps:
        out.append(' <use xlink:href="#txt" transform="translate(%.2f,%.2f)" fill="#14161c" stroke="#14161c" '
                   'stroke-width="%s"/>' % (dx, dy, rim))
    out.append(' <!-- the sides, darker towards the back -->')
    back, front = (0x4a, 0x54, 0x68), (0x95, 0xa3, 0xb8)
    for k, (dx, dy) in enumerate(steps[:-1]):
        u = k / (LOGO_STEPS - 1)
        colour = '#%02x%02x%02x' % tuple(round(b + (f - b) * u) for b, f in zip(back, front))
        out.append(' <use xlink:href="#txt" transform="translate(%.2f,%.2f)" fill="%s" stroke="%s" '
                   'stroke-width="%s"/>' % (dx, dy, colour, colour, face))
    out.append(' <!-- the face -->')
    out.append(' <use xlink:href="#txt" fill="#14161c" stroke="#14161c" stroke-width="%s"/>' % rim)
    for i in range(len(lines)):
        out.append(' <use xlink:href="#line%d" fill="url(#face%d)" stroke="url(#face%d)" stroke-width="%s"/>'
                   % (i, i, i, face))
    out += ['</g>', '</svg>']
    return out


def logo_pictures():
    font = Font('DejaVu Sans')
    write('22-title.svg', logo_svg('AGENT ZAZA', logo_shape('AGENT', 'ZAZA', 1.45, font), 281, 88, 2.0))
    write('33-citymap.svg', logo_svg('CITY MAP', logo_shape('CITY', 'MAP', 1.45, font), 149, 60, 1.5))


if __name__ == '__main__':
    comic_pictures()
    logo_pictures()

#!/usr/bin/env python3
"""Writes the SVG sources of every picture the tool shows.

The device pictures are built from small parts (keycaps, round buttons, rockers, a stick) so that
the five models share one look and a mirrored variant is the same drawing flipped, with its
labels kept readable. Run assets/render.sh to regenerate the SVGs and the PNG/JPG files.
"""
import os
import sys

FONT = "DejaVu Sans"

# Keycap tints per button group; they echo the colours of the buttons on the settings screens.
TINT = {
    "main": ("#f7f8fb", "#d5dae3"),
    "blue": ("#e4f4fd", "#a9d7f2"),     # P2, A, B, X, Y
    "purple": ("#eee6fb", "#c3aeea"),   # Up, Down
    "green": ("#e5f7ea", "#a9dfb8"),    # P3, AA, BB, XX, YY
    "slate": ("#eef1f5", "#b7c2d1"),    # Z row, Y row, P keys
    "brown": ("#f6ebe1", "#d5b79c"),    # Ravo's Z keys
}

MODEL_COLOURS = {
    "qv-tarn": ("#1fb5a6", "#0d7c74"),
    "qv-vell": ("#f6ad45", "#d97a16"),
    "qv-kiro": ("#5a86f0", "#2f52c4"),
    "qv-morv": ("#ef6a7c", "#c23049"),
    "qv-ravo": ("#9470e6", "#5b36b5"),
}


class Drawing:
    """Geometry (mirrored as a whole) and labels (placed mirrored but never flipped)."""

    def __init__(self, width, height, mirrored=False):
        self.w, self.h, self.mirrored = width, height, mirrored
        self.defs = {}
        self.under = []     # shadows and body outlines
        self.geo = []
        self.labels = []
        self.emblems = []   # brand marks: placed mirrored, never flipped

    # ---- gradients -----------------------------------------------------------------------
    def vgrad(self, top, bottom):
        gid = "g%s%s" % (top[1:], bottom[1:])
        self.defs[gid] = ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
                          '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                          '</linearGradient>' % (gid, top, bottom))
        return "url(#%s)" % gid

    def rgrad(self, inner, outer, fx=0.5, fy=0.35):
        gid = "r%s%s%d%d" % (inner[1:], outer[1:], fx * 100, fy * 100)
        self.defs[gid] = ('<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5" fx="%.2f" fy="%.2f">'
                          '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                          '</radialGradient>' % (gid, fx, fy, inner, outer))
        return "url(#%s)" % gid

    # ---- labels ----------------------------------------------------------------------------
    def label(self, x, y, text, size, colour="#394150", weight="bold"):
        self.labels.append((x, y, text, size, colour, weight))

    # ---- parts -----------------------------------------------------------------------------
    def body(self, shapes, top="#3a404d", bottom="#1d2029"):
        """shapes: rounded rects (x, y, w, h, r) drawn as one silhouette."""
        fill = self.vgrad(top, bottom)
        for dy, op in ((7, 0.06), (5, 0.08), (3, 0.10)):
            for (x, y, w, h, r) in shapes:
                self.under.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" '
                                  'fill="#0b0d12" opacity="%.2f"/>' % (x - 1, y + dy, w + 2, h, r + 1, op))
        for (x, y, w, h, r) in shapes:
            self.under.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#11131a" '
                              'stroke="#11131a" stroke-width="2.5"/>' % (x, y, w, h, r))
        for (x, y, w, h, r) in shapes:
            self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                            % (x, y, w, h, r, fill))
        # a faint rim light along the top edge
        for (x, y, w, h, r) in shapes:
            self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" '
                            'stroke="#ffffff" stroke-opacity="0.10" stroke-width="1.2"/>'
                            % (x + 1.2, y + 1.2, w - 2.4, h - 2.4, max(r - 1.2, 0)))

    def plate(self, x, y, w, h, r=8):
        """A slightly recessed area around a group of buttons."""
        self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#151820" '
                        'fill-opacity="0.55" stroke="#4a5162" stroke-opacity="0.45" stroke-width="0.8"/>'
                        % (x, y, w, h, r))

    def key(self, x, y, w, h, text="", tint="main", size=None):
        top, bottom = TINT[tint]
        r = min(w, h) * 0.22
        self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#07080b" opacity="0.55"/>'
                        % (x - 0.4, y + 1.6, w + 0.8, h + 0.6, r))
        self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                        % (x, y + 1.0, w, h, r, bottom))
        self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                        % (x + 0.8, y, w - 1.6, h - 1.6, r * 0.9, self.vgrad(top, bottom)))
        if text:
            size = size or min(h * 0.5, w * 0.42 if len(text) > 1 else w * 0.6)
            self.label(x + w / 2, y + h / 2 - 0.8, text, size)

    def button(self, cx, cy, r, text="", tint="main", size=None):
        top, bottom = TINT[tint]
        self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="#07080b" opacity="0.55"/>' % (cx, cy + 1.4, r + 0.5))
        self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy + 0.8, r, bottom))
        self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>'
                        % (cx, cy, r - 0.6, self.rgrad(top, bottom, 0.5, 0.3)))
        if text:
            size = size or (r * 1.05 if len(text) > 1 else r * 1.25)
            self.label(cx, cy - 0.3, text, size)

    def diamond(self, cx, cy, d, r, names, tint):
        """names: top, left, right, bottom."""
        for (dx, dy), name in zip(((0, -d), (-d, 0), (d, 0), (0, d)), names):
            self.button(cx + dx, cy + dy, r, name, tint)

    def rocker(self, cx, cy, w, h, number, tint="purple"):
        """An Up/Down pair: one pill split in two, arrows on it, its number below."""
        top, bottom = TINT[tint]
        x, y = cx - w / 2, cy - h / 2
        self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#07080b" opacity="0.55"/>'
                        % (x - 0.4, y + 1.4, w + 0.8, h + 0.6, w / 2))
        self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                        % (x, y + 0.8, w, h, w / 2, bottom))
        self.geo.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                        % (x + 0.6, y, w - 1.2, h - 1.2, w / 2 - 0.6, self.vgrad(top, bottom)))
        self.geo.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="#6c5a8e" stroke-width="0.9" '
                        'stroke-opacity="0.7"/>' % (x + 1.5, cy - 0.3, x + w - 1.5, cy - 0.3))
        a = w * 0.2
        for sign in (-1, 1):
            ty = cy + sign * h * 0.24
            self.geo.append('<path d="M %g %g L %g %g L %g %g Z" fill="#4b3d66"/>'
                            % (cx - a, ty - sign * a * 0.45, cx + a, ty - sign * a * 0.45, cx, ty + sign * a * 0.75))
        if number:
            self.label(cx, y + h + 6.5, number, 6.5, "#aab3c3")

    def stick(self, cx, cy, r, text="P1"):
        self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#4a5162" stroke-width="0.8"/>'
                        % (cx, cy, r, self.rgrad("#0c0e13", "#262a34", 0.5, 0.5)))
        for i in range(4):   # direction marks in the gate
            rot = i * 90
            self.geo.append('<path d="M %g %g L %g %g L %g %g Z" fill="#8d97aa" transform="rotate(%d %g %g)"/>'
                            % (cx - r * 0.1, cy - r * 0.8, cx + r * 0.1, cy - r * 0.8, cx, cy - r * 0.92,
                               rot, cx, cy))
        cr = r * 0.62
        self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="#07080b" opacity="0.6"/>' % (cx, cy + 2, cr + 0.6))
        self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, cr, self.rgrad("#8b93a3", "#3c424e", 0.5, 0.3)))
        self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy + 0.6, cr * 0.7, self.rgrad("#4a515e", "#6f7786", 0.5, 0.3)))
        for k in range(3):   # grip dots on the cap
            self.geo.append('<circle cx="%g" cy="%g" r="%g" fill="#2e333d" opacity="0.6"/>'
                            % (cx + (k - 1) * cr * 0.3, cy + 0.6, cr * 0.06))
        if text:
            self.label(cx, cy + r + 6.5, text, 6.5, "#aab3c3")

    def emblem(self, cx, cy, size=14):
        self.emblems.append((cx, cy, size))

    def led(self, cx, cy, colour="#5fb4ff"):
        self.geo.append('<circle cx="%g" cy="%g" r="4" fill="%s" opacity="0.25"/>' % (cx, cy, colour))
        self.geo.append('<circle cx="%g" cy="%g" r="2" fill="%s"/>' % (cx, cy, colour))

    def cable(self, x, y):
        self.under.insert(0, '<path d="M %g %g C %g %g %g %g %g %g" fill="none" stroke="#3b3f48" '
                             'stroke-width="5" stroke-linecap="round"/>'
                          % (x, y, x, y - 14, x + 8, y - 20, x + 10, -4))
        self.under.insert(1, '<rect x="%g" y="%g" width="12" height="8" rx="2" fill="#2a2e36"/>' % (x - 6, y - 6))

    # ---- output ----------------------------------------------------------------------------
    def background(self):
        return ('<rect width="%g" height="%g" fill="%s"/>' % (self.w, self.h, self.vgrad("#f6f7fa", "#e3e7ee")) +
                '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>'
                % (self.w / 2, self.h * 0.45, self.w * 0.55, self.h * 0.5, self.rgrad("#ffffff", "#f0f2f6", 0.5, 0.5)))

    def content(self, with_labels=True):
        flip = ' transform="translate(%g 0) scale(-1 1)"' % self.w if self.mirrored else ""
        out = ['<g%s>' % flip] + self.under + self.geo + ['</g>']
        for (x, y, size) in self.emblems:
            if self.mirrored:
                x = self.w - x
            out.append(qv_mark(x - size / 2, y - size / 2, size, "#ffffff", 3.6).replace(
                'stroke="#ffffff"', 'stroke="#ffffff" stroke-opacity="0.16"'))
        if with_labels:
            for (x, y, text, size, colour, weight) in self.labels:
                if self.mirrored:
                    x = self.w - x
                out.append('<text x="%.2f" y="%.2f" font-family="%s" font-size="%.2f" font-weight="%s" '
                           'fill="%s" text-anchor="middle">%s</text>'
                           % (x, y + size * 0.36, FONT, size, weight, colour, text))
        return "\n".join(out)

    def defs_xml(self):
        return "<defs>" + "".join(self.defs.values()) + "</defs>"

    def svg(self):
        background = self.background()     # registers its gradients before the defs are written
        return svg_doc(self.w, self.h, self.defs_xml() + background + self.content())


def svg_doc(w, h, inner):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            'width="%g" height="%g" viewBox="0 0 %g %g">\n%s\n</svg>\n' % (w, h, w, h, inner))


def grid(d, x0, y0, cols, rows, kw, kh, gap, first=1, stagger=None, tint="main"):
    """Keys numbered row by row from first, left to right (the mirror puts 1 on the right)."""
    n = first
    stagger = stagger or [0] * cols
    pad = 7
    d.plate(x0 - pad, y0 + min(stagger) - pad, cols * kw + (cols - 1) * gap + 2 * pad,
            rows * kh + (rows - 1) * gap + max(stagger) - min(stagger) + 2 * pad + 1, 10)
    for r in range(rows):
        for c in range(cols):
            d.key(x0 + c * (kw + gap), y0 + r * (kh + gap) + stagger[c], kw, kh, str(n), tint)
            n += 1
    return n


# ---- the five models ------------------------------------------------------------------------

def tarn(mirrored=False):
    """15 keys in three rows, a stick (P1 and four directions) and an Up/Down rocker."""
    d = Drawing(300, 200, mirrored)
    d.cable(150, 20)
    d.body([(22, 18, 256, 172, 28)])
    grid(d, 44, 34, 5, 3, 36, 25, 7, stagger=[7, 2, 0, 3, 9])
    d.stick(116, 162, 18, "")
    d.label(88, 162, "P1", 6.5, "#aab3c3")
    d.rocker(196, 162, 15, 32, "")
    d.label(220, 154, "Up", 6.5, "#aab3c3")
    d.label(222, 170, "Down", 6.5, "#aab3c3")
    d.emblem(156, 162, 14)
    return d


def vell(mirrored=False):
    """Five keys along an arc."""
    d = Drawing(300, 240, mirrored)
    d.cable(150, 58)
    d.body([(28, 56, 244, 140, 50)])
    d.emblem(150, 76, 16)
    offsets = [16, 5, 0, 5, 16]
    d.plate(44, 88, 212, 96, 26)
    for i in range(5):
        d.key(53 + i * 39, 98 + offsets[i], 35, 48, str(i + 1), size=16)
    return d


def kiro(mirrored=False):
    """Four rows of five keys, P2/A/B/X/Y, stick with P1, Up/Down, P3/AA/BB/XX/YY, Z1-Z4, LED."""
    d = Drawing(300, 240, mirrored)
    d.cable(150, 18)
    d.body([(10, 16, 280, 212, 26)])
    d.led(150, 27)
    stagger = [6, 2, 0, 2, 6]
    grid(d, 57, 38, 5, 4, 32, 20, 5, stagger=stagger)
    # side clusters under the key rows
    d.diamond(58, 174, 13, 8, ("Y", "X", "B", "A"), "blue")
    d.key(22, 150, 18, 10, "P2", "blue", size=6)
    d.stick(124, 171, 22)
    d.rocker(176, 171, 14, 32, "")
    d.label(176, 193, "Up/Dn", 6, "#aab3c3")
    d.diamond(242, 174, 13, 8, ("YY", "XX", "BB", "AA"), "green")
    d.key(260, 150, 18, 10, "P3", "green", size=6)
    for i in range(4):
        d.key(92 + i * 30, 204, 26, 14, "Z%d" % (i + 1), "slate", size=7)
    d.emblem(242, 211, 14)
    return d


def morv(mirrored=False):
    """Four rows of four keys with Z1/Z2 beside them, P2/P3/A/B/X/Y, three Up/Down rockers and P1."""
    d = Drawing(300, 280, mirrored)
    d.cable(150, 24)
    d.body([(16, 22, 268, 238, 30)])
    d.led(150, 33, "#6fe08a")
    stagger = [5, 1, 0, 4]
    grid(d, 72, 50, 4, 4, 34, 24, 6, stagger=stagger)
    d.key(28, 66, 28, 16, "Z1", "slate", size=7)
    d.key(28, 90, 28, 16, "Z2", "slate", size=7)
    d.diamond(66, 212, 15, 9, ("Y", "X", "B", "A"), "blue")
    d.key(36, 178, 22, 12, "P2", "slate", size=6.5)
    d.key(76, 178, 22, 12, "P3", "blue", size=6.5)
    for i in range(3):
        d.rocker(148 + i * 28, 206, 15, 36, str(i + 1))
    d.emblem(256, 74, 16)
    d.button(250, 206, 11, "P1", "purple")
    return d


def ravo(mirrored=False):
    """Rows of 6, 5, 5 and 6 keys; clusters, stick, three rockers, Z1-Z4, Y1-Y4 and V1-V3."""
    d = Drawing(300, 250, mirrored)
    d.cable(150, 14)
    d.body([(6, 12, 288, 228, 26)])
    d.led(150, 22, "#c77dff")
    kw, kh, gap = 30, 19, 4
    d.plate(46, 30, 208, 96, 10)
    n = 1
    for r, count in enumerate((6, 5, 5, 6)):
        x0 = 150 - (count * kw + (count - 1) * gap) / 2
        for c in range(count):
            d.key(x0 + c * (kw + gap), 34 + r * (kh + gap), kw, kh, str(n))
            n += 1
    # Z1..Z4 down the outer edge, P3/AA/BB/XX/YY beside them
    for i in range(4):
        d.key(262, 40 + i * 22, 24, 16, "Z%d" % (i + 1), "brown", size=6.5)
    d.diamond(38, 160, 12, 7.5, ("Y", "X", "B", "A"), "blue")
    d.key(16, 128, 18, 10, "P2", "blue", size=6)
    d.stick(98, 160, 21)
    d.emblem(248, 214, 14)
    d.key(77, 194, 14, 9, "V1", "slate", size=5.5)
    d.key(92, 194, 14, 9, "V2", "slate", size=5.5)
    d.key(107, 194, 14, 9, "V3", "slate", size=5.5)
    for i in range(3):
        d.rocker(148 + i * 22, 158, 13, 30, str(i + 1))
    d.diamond(248, 160, 12, 7.5, ("YY", "XX", "BB", "AA"), "green")
    d.key(266, 128, 18, 10, "P3", "green", size=6)
    for i in range(4):
        d.key(90 + i * 31, 214, 27, 14, "Y%d" % (i + 1), "slate", size=7)
    return d


MODELS = {"qv-tarn": tarn, "qv-vell": vell, "qv-kiro": kiro, "qv-morv": morv, "qv-ravo": ravo}


# ---- icons, logo and small pictures ---------------------------------------------------------

def model_icon(model_id):
    dev = MODELS[model_id]()
    top, bottom = MODEL_COLOURS[model_id]
    scale = 78.0 / dev.w
    ty = 46 - dev.h * scale / 2
    name = model_id.split("-")[1].upper()
    inner = (dev.defs_xml().replace("</defs>", "") +
             '<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
             '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (top, bottom) +
             '<rect x="2" y="2" width="96" height="96" rx="22" fill="url(#tile)"/>'
             '<rect x="3" y="3" width="94" height="94" rx="21" fill="none" stroke="#ffffff" '
             'stroke-opacity="0.25" stroke-width="1.5"/>'
             '<g transform="translate(11 %g) scale(%g)">%s</g>' % (ty, scale, dev.content(with_labels=False)) +
             '<text x="50" y="88" font-family="%s" font-size="13" font-weight="bold" fill="#ffffff" '
             'text-anchor="middle" letter-spacing="1">%s</text>' % (FONT, name))
    return svg_doc(100, 100, inner)


def qv_mark(x, y, s, colour, width):
    """The Q and V letter shapes drawn as strokes inside an s x s square at (x, y)."""
    k = s / 40.0
    return ('<g transform="translate(%g %g) scale(%g)" fill="none" stroke="%s" stroke-width="%g" '
            'stroke-linecap="round" stroke-linejoin="round">'
            '<circle cx="12" cy="19" r="8"/><path d="M 15.2 22.4 L 19.6 27.8"/>'
            '<path d="M 23 11 L 29.5 28.5 L 36 11"/></g>' % (x, y, k, colour, width))


def logo():
    inner = ('<rect x="1" y="1" width="28" height="28" rx="7" fill="#ffffff"/>' +
             qv_mark(1, 0.6, 28, "#1f6fd1", 4.2) +
             '<text x="36" y="21.5" font-family="%s" font-size="17" font-weight="bold" fill="#ffffff" '
             'letter-spacing="0.5">QV-DEVICE</text>' % FONT)
    return svg_doc(180, 30, inner)


def app_icon():
    inner = ('<defs><linearGradient id="a" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#3d8ef0"/>'
             '<stop offset="1" stop-color="#1b58b8"/></linearGradient></defs>'
             '<rect x="4" y="4" width="120" height="120" rx="28" fill="url(#a)"/>'
             '<rect x="5.5" y="5.5" width="117" height="117" rx="26.5" fill="none" stroke="#ffffff" '
             'stroke-opacity="0.25" stroke-width="2"/>' + qv_mark(14, 14, 100, "#ffffff", 4.6))
    return svg_doc(128, 128, inner)


def no_image():
    inner = ('<rect x="20" y="20" width="200" height="200" rx="24" fill="#eef0f4" stroke="#c9ced8" '
             'stroke-width="3" stroke-dasharray="10 8"/>'
             '<rect x="70" y="82" width="100" height="76" rx="8" fill="none" stroke="#a3aab8" stroke-width="6"/>'
             '<circle cx="96" cy="106" r="9" fill="#a3aab8"/>'
             '<path d="M 76 152 L 108 120 L 128 138 L 142 126 L 164 152 Z" fill="#a3aab8"/>')
    return svg_doc(240, 240, inner)


def stick_view():
    """The stick seen from above with its four directions, and which way is X and which Y."""
    d = Drawing(133, 83)
    cx, cy = 42, 41.5
    d.stick(cx, cy, 27, "")
    blue = "#5b67c9"
    arrows = "".join('<path d="M %g %g L %g %g L %g %g Z" fill="%s" transform="rotate(%d %g %g)"/>'
                     % (cx - 5, cy - 30, cx + 5, cy - 30, cx, cy - 38, blue, rot, cx, cy)
                     for rot in (0, 90, 180, 270))
    def double_arrow(x1, y1, x2, y2, angle):
        return ('<g transform="rotate(%g %g %g)"><path d="M %g %g L %g %g" stroke="%s" stroke-width="2.2"/>'
                '<path d="M %g %g l 6 -4.5 l 0 9 Z M %g %g l -6 -4.5 l 0 9 Z" fill="%s"/></g>'
                % (angle, (x1 + x2) / 2, (y1 + y2) / 2, x1 + 4, (y1 + y2) / 2, x2 - 4,
                   (y1 + y2) / 2, blue, x1, (y1 + y2) / 2, x2, (y1 + y2) / 2, blue))
    legend = (double_arrow(88, 26, 112, 26, 0) + double_arrow(88, 57, 112, 57, 90) +
              '<text x="125" y="31" font-family="%s" font-size="14" font-weight="bold" fill="%s" '
              'text-anchor="middle">X</text>'
              '<text x="125" y="62" font-family="%s" font-size="14" font-weight="bold" fill="%s" '
              'text-anchor="middle">Y</text>' % (FONT, blue, FONT, blue))
    gate = '<rect x="3" y="2.5" width="78" height="78" rx="18" fill="%s"/>' % d.vgrad("#3a404d", "#1d2029")
    return svg_doc(133, 83, d.defs_xml() + gate + d.content(False) + arrows + legend)


# White line icons for the light-blue link buttons, drawn on a 24 x 24 grid.
def icon_home():
    return svg_doc(24, 24, '<path d="M 3 11.5 L 12 3.5 L 21 11.5" fill="none" stroke="#ffffff" stroke-width="2.2" '
                   'stroke-linecap="round" stroke-linejoin="round"/>'
                   '<path d="M 5.5 10 L 5.5 20.5 L 10 20.5 L 10 14.5 L 14 14.5 L 14 20.5 L 18.5 20.5 L 18.5 10" '
                   'fill="#ffffff"/>')


def icon_hammer():
    return svg_doc(24, 24, '<g transform="rotate(45 12 12)">'
                   '<rect x="10.6" y="8" width="2.8" height="14" rx="1.2" fill="#ffffff"/>'
                   '<path d="M 5 3 L 17 3 Q 19.5 3 19.5 5.5 L 19.5 8.5 L 5 8.5 Q 3.5 8.5 3.5 7 L 3.5 4.5 Q 3.5 3 5 3 Z" '
                   'fill="#ffffff"/><rect x="19.5" y="4.5" width="2" height="3" rx="0.6" fill="#ffffff"/></g>')


def icon_video():
    return svg_doc(24, 24, '<rect x="1.5" y="4.5" width="21" height="15" rx="4.5" fill="#e62117"/>'
                   '<path d="M 9.8 8.6 L 15.8 12 L 9.8 15.4 Z" fill="#ffffff"/>')


def icon_bird():
    """A plain cartoon bird (body, head, beak, tail, wing) on a white disc."""
    blue = "#1d9bf0"
    bird = ('<ellipse cx="11" cy="14" rx="6.6" ry="4.6" transform="rotate(-18 11 14)" fill="%s"/>'
            '<circle cx="16.3" cy="9.3" r="3.3" fill="%s"/>'
            '<path d="M 19.2 8.4 L 22.2 9.6 L 19.2 10.8 Z" fill="%s"/>'
            '<path d="M 6 13.5 L 1.8 10.2 L 3.2 16.4 Z" fill="%s"/>'
            '<path d="M 6.8 11.4 Q 11.5 9.6 14.8 12.4 Q 11 16.2 6.8 11.4 Z" fill="#8fd0fa"/>'
            '<circle cx="17.2" cy="8.6" r="0.75" fill="#ffffff"/>' % (blue, blue, blue, blue))
    return svg_doc(24, 24, '<circle cx="12" cy="12" r="11" fill="#ffffff"/>%s' % bird)


def icon_refresh():
    return svg_doc(24, 24, '<path d="M 19 12 A 7 7 0 1 1 16.9 7" fill="none" stroke="#ffffff" stroke-width="2.4" '
                   'stroke-linecap="round"/><path d="M 13.5 3.8 L 19.6 4.6 L 18.4 10.6 Z" fill="#ffffff"/>')


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "svg")
    files = {
        "device/tarn.svg": tarn().svg(),
        "device/vell.svg": vell().svg(),
        "device/kiro-std.svg": kiro().svg(),
        "device/kiro-flip.svg": kiro(True).svg(),
        "device/morv-rh.svg": morv().svg(),
        "device/morv-lh.svg": morv(True).svg(),
        "device/ravo-std.svg": ravo().svg(),
        "device/ravo-flip.svg": ravo(True).svg(),
        "img/no_image.svg": no_image(),
        "img/stick-view.svg": stick_view(),
        "img/app-icon.svg": app_icon(),
        "img/logo.svg": logo(),
        "img/link-home.svg": icon_home(),
        "img/link-hammer.svg": icon_hammer(),
        "img/link-video.svg": icon_video(),
        "img/link-bird.svg": icon_bird(),
        "img/refresh.svg": icon_refresh(),
    }
    for model_id in MODELS:
        files["icon/%s.svg" % model_id] = model_icon(model_id)
    for name, text in files.items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()

"""Drawing helpers shared by every skin image: the palette, rounded shapes, text and state plates."""

import math

import cairo

# Palette. Window backgrounds follow the toolkit's fill colour (COLORREF 0x130D09, that is
# RGB 0x09, 0x0D, 0x13); texts use the program's three greys; selection is opaque red.
BG0 = 0x090D13      # window background
BG1 = 0x0E141C      # panels and fields
BG2 = 0x151C26      # raised plates
BG3 = 0x1E2733      # hovered plates
BORDER = 0x2A3441
BORDER_HI = 0x46525F
TEXT = 0xE6E6E6
TEXT2 = 0xADADAD
TEXT3 = 0x969696
DISABLED = 0x4A525C
DISABLED_BG = 0x0C1016
RED = 0xFF0000
RED_HI = 0xFF3434
RED_DARK = 0x8E0000
RED_DEEP = 0x4A0A0A
WHITE = 0xFFFFFF

FONT = "DejaVu Sans"


def rgb(value, alpha=1.0):
    """Splits 0xRRGGBB into cairo's 0..1 channels, with an optional alpha."""
    return ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha


def set_rgb(cr, value, alpha=1.0):
    cr.set_source_rgba(*rgb(value, alpha))


def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1), rounded per channel."""
    out = 0
    for shift in (16, 8, 0):
        ca = (a >> shift) & 0xFF
        cb = (b >> shift) & 0xFF
        out |= int(round(ca + (cb - ca) * t)) << shift
    return out


def surface(width, height):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)


def context(surf):
    cr = cairo.Context(surf)
    cr.set_antialias(cairo.ANTIALIAS_GRAY)
    options = cairo.FontOptions()
    # Fixed text options, so the look does not depend on the desktop's font settings.
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    cr.set_font_options(options)
    return cr


def rounded_rect(cr, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    if r == 0:
        cr.rectangle(x, y, w, h)
        return
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    cr.close_path()


def vertical_gradient(y0, y1, top, bottom, alpha=1.0):
    grad = cairo.LinearGradient(0, y0, 0, y1)
    grad.add_color_stop_rgba(0, *rgb(top, alpha))
    grad.add_color_stop_rgba(1, *rgb(bottom, alpha))
    return grad


def plate(cr, x, y, w, h, r, fill_top, fill_bottom, border, border_width=1.0, alpha=1.0):
    """A rounded plate with a vertical fill gradient and a crisp inner border."""
    half = border_width / 2.0
    rounded_rect(cr, x + half, y + half, w - border_width, h - border_width, r)
    cr.set_source(vertical_gradient(y, y + h, fill_top, fill_bottom, alpha))
    cr.fill_preserve()
    if border is not None:
        set_rgb(cr, border, alpha)
        cr.set_line_width(border_width)
        cr.stroke()
    else:
        cr.new_path()


def text_extents(cr, text, size, bold=False):
    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    return cr.text_extents(text)


def draw_text(cr, text, cx, cy, size, colour, bold=False, alpha=1.0, align="centre"):
    """Draws one line of text centred on (cx, cy); align "left" starts it at cx instead."""
    ext = text_extents(cr, text, size, bold)
    ascent = cr.font_extents()[0]
    descent = cr.font_extents()[1]
    if align == "left":
        x = cx - ext.x_bearing
    else:
        x = cx - ext.x_advance / 2.0
    y = cy + (ascent - descent) / 2.0
    set_rgb(cr, colour, alpha)
    cr.move_to(x, y)
    cr.show_text(text)
    cr.new_path()


def paint_strip(frames):
    """Joins equal frames (surfaces) side by side into one state strip."""
    fw = frames[0].get_width()
    fh = frames[0].get_height()
    strip = surface(fw * len(frames), fh)
    cr = cairo.Context(strip)
    for i, frame in enumerate(frames):
        cr.set_source_surface(frame, i * fw, 0)
        cr.paint()
    strip.flush()
    return strip


def paint_stack(frames):
    """Joins equal frames top to bottom (the horizontal scroll thumb is cut this way)."""
    fw = frames[0].get_width()
    fh = frames[0].get_height()
    strip = surface(fw, fh * len(frames))
    cr = cairo.Context(strip)
    for i, frame in enumerate(frames):
        cr.set_source_surface(frame, 0, i * fh)
        cr.paint()
    strip.flush()
    return strip


def hsv_to_rgb(h, s, v):
    """h in 0..1 (wrapping), s and v in 0..1; returns 0..1 channels."""
    h = (h % 1.0) * 6.0
    i = int(h)
    f = h - i
    p = v * (1 - s)
    q = v * (1 - s * f)
    t = v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]

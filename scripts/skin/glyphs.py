"""Vector pictograms of the skin, drawn with cairo paths on a 24 x 24 design grid."""

import math

import cairo

from paint import set_rgb


def _poly(cr, points, close=False):
    cr.move_to(*points[0])
    for p in points[1:]:
        cr.line_to(*p)
    if close:
        cr.close_path()


def _lines(cr, *segments):
    for seg in segments:
        _poly(cr, seg)
    cr.stroke()


def _circle(cr, cx, cy, r):
    cr.new_sub_path()
    cr.arc(cx, cy, r, 0, 2 * math.pi)


def _rrect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    cr.close_path()


def g_close(cr):
    _lines(cr, [(6.5, 6.5), (17.5, 17.5)], [(17.5, 6.5), (6.5, 17.5)])


def g_minimise(cr):
    _lines(cr, [(6, 15.5), (18, 15.5)])


def g_globe(cr):
    _circle(cr, 12, 12, 8.5)
    cr.stroke()
    cr.save()
    cr.translate(12, 12)
    cr.scale(0.45, 1.0)
    _circle(cr, 0, 0, 8.5)
    cr.restore()
    cr.stroke()
    _lines(cr, [(3.5, 12), (20.5, 12)], [(5.2, 7.5), (18.8, 7.5)], [(5.2, 16.5), (18.8, 16.5)])


def g_home(cr):
    _lines(cr, [(3.5, 12), (12, 4.5), (20.5, 12)])
    _poly(cr, [(6.5, 10), (6.5, 19.5), (17.5, 19.5), (17.5, 10)])
    cr.stroke()
    _poly(cr, [(10.5, 19.5), (10.5, 14.5), (13.5, 14.5), (13.5, 19.5)])
    cr.stroke()


def g_keycap(cr):
    _rrect(cr, 3.5, 4.5, 17, 15, 2.5)
    cr.stroke()
    _rrect(cr, 6.5, 6.5, 11, 8.5, 1.5)
    cr.stroke()
    _lines(cr, [(10, 10.75), (14, 10.75)])


def g_macro(cr):
    _circle(cr, 7.5, 12, 5)
    cr.stroke()
    _circle(cr, 7.5, 12, 2.2)
    cr.fill()
    _lines(cr, [(15, 7.5), (21, 7.5)], [(15, 12), (21, 12)], [(15, 16.5), (21, 16.5)])


def g_light(cr):
    _circle(cr, 12, 12, 4)
    cr.stroke()
    for i in range(8):
        a = i * math.pi / 4
        _poly(cr, [(12 + 6.8 * math.cos(a), 12 + 6.8 * math.sin(a)),
                   (12 + 9.6 * math.cos(a), 12 + 9.6 * math.sin(a))])
    cr.stroke()


def g_gear(cr):
    teeth = 8
    outer, inner = 9.5, 7.0
    cr.new_sub_path()
    for i in range(teeth):
        a0 = (i / teeth) * 2 * math.pi
        step = 2 * math.pi / teeth
        pts = [(a0 - step * 0.16, inner), (a0 - step * 0.12, outer), (a0 + step * 0.12, outer),
               (a0 + step * 0.16, inner), (a0 + step * 0.34, inner)]
        for j, (a, r) in enumerate(pts):
            x, y = 12 + r * math.cos(a), 12 + r * math.sin(a)
            if i == 0 and j == 0:
                cr.move_to(x, y)
            else:
                cr.line_to(x, y)
    cr.close_path()
    _circle(cr, 12, 12, 3.2)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.fill()
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)


def g_plus(cr):
    _lines(cr, [(12, 5.5), (12, 18.5)], [(5.5, 12), (18.5, 12)])


def g_trash(cr):
    _lines(cr, [(4.5, 7), (19.5, 7)], [(9.5, 7), (9.5, 4.5), (14.5, 4.5), (14.5, 7)])
    _poly(cr, [(6.5, 7), (7.5, 19.5), (16.5, 19.5), (17.5, 7)])
    cr.stroke()
    _lines(cr, [(10.5, 10.5), (10.5, 16)], [(13.5, 10.5), (13.5, 16)])


def g_pencil(cr):
    _poly(cr, [(15.5, 4.5), (19.5, 8.5), (9, 19), (5, 19), (5, 15)], close=True)
    cr.stroke()
    _lines(cr, [(13, 7), (17, 11)])


def g_import(cr):
    _lines(cr, [(4.5, 14), (4.5, 19.5), (19.5, 19.5), (19.5, 14)])
    _lines(cr, [(12, 3.5), (12, 14.5)], [(7.5, 10), (12, 14.5), (16.5, 10)])


def g_export(cr):
    _lines(cr, [(4.5, 14), (4.5, 19.5), (19.5, 19.5), (19.5, 14)])
    _lines(cr, [(12, 15), (12, 4)], [(7.5, 8.5), (12, 4), (16.5, 8.5)])


def g_clock(cr):
    _circle(cr, 12, 12, 8.5)
    cr.stroke()
    _lines(cr, [(12, 6.5), (12, 12), (15.5, 14.5)])


def g_up(cr):
    _lines(cr, [(12, 19.5), (12, 5)], [(6.5, 10.5), (12, 5), (17.5, 10.5)])


def g_down(cr):
    _lines(cr, [(12, 4.5), (12, 19)], [(6.5, 13.5), (12, 19), (17.5, 13.5)])


def g_left(cr):
    _lines(cr, [(19.5, 12), (5, 12)], [(10.5, 6.5), (5, 12), (10.5, 17.5)])


def g_right(cr):
    _lines(cr, [(4.5, 12), (19, 12)], [(13.5, 6.5), (19, 12), (13.5, 17.5)])


def g_folder(cr):
    _poly(cr, [(3.5, 6.5), (9.5, 6.5), (11.5, 8.5), (20.5, 8.5), (20.5, 18.5), (3.5, 18.5)], close=True)
    cr.stroke()


def g_pc(cr):
    _rrect(cr, 3.5, 4.5, 17, 11, 1.5)
    cr.stroke()
    _lines(cr, [(12, 15.5), (12, 19)], [(8, 19.5), (16, 19.5)])


def g_calculator(cr):
    _rrect(cr, 5.5, 3.5, 13, 17, 2)
    cr.stroke()
    cr.rectangle(8, 6, 8, 3)
    cr.fill()
    for row in range(3):
        for col in range(3):
            cr.rectangle(8 + col * 3, 11 + row * 3, 2, 2)
    cr.fill()


def g_email(cr):
    _rrect(cr, 3.5, 6, 17, 12, 1.5)
    cr.stroke()
    _lines(cr, [(4, 7), (12, 13), (20, 7)])


def g_note(cr):
    _lines(cr, [(15, 16.5), (15, 4), (19.5, 6.5)])
    cr.save()
    cr.translate(12, 16.8)
    cr.scale(1.25, 1.0)
    _circle(cr, 0, 0, 2.6)
    cr.restore()
    cr.fill()


def g_playpause(cr):
    _poly(cr, [(4, 6), (4, 18), (12, 12)], close=True)
    cr.fill()
    cr.rectangle(14.5, 6, 2.2, 12)
    cr.rectangle(18.5, 6, 2.2, 12)
    cr.fill()


def g_stop(cr):
    cr.rectangle(6.5, 6.5, 11, 11)
    cr.fill()


def g_previous(cr):
    cr.rectangle(5.5, 6, 2.2, 12)
    cr.fill()
    _poly(cr, [(18.5, 6), (18.5, 18), (9, 12)], close=True)
    cr.fill()


def g_next(cr):
    cr.rectangle(16.3, 6, 2.2, 12)
    cr.fill()
    _poly(cr, [(5.5, 6), (5.5, 18), (15, 12)], close=True)
    cr.fill()


def _speaker(cr):
    _poly(cr, [(3.5, 9.5), (7, 9.5), (11.5, 5.5), (11.5, 18.5), (7, 14.5), (3.5, 14.5)], close=True)
    cr.fill()


def g_vol_down(cr):
    _speaker(cr)
    _lines(cr, [(14.5, 12), (20.5, 12)])


def g_vol_up(cr):
    _speaker(cr)
    _lines(cr, [(14.5, 12), (20.5, 12)], [(17.5, 9), (17.5, 15)])


def g_vol_mute(cr):
    _speaker(cr)
    _lines(cr, [(14.5, 9.5), (19.5, 14.5)], [(19.5, 9.5), (14.5, 14.5)])


def g_refresh(cr):
    # An open circle run clockwise from three o'clock round to one o'clock, ending in an arrow.
    r = 7.0
    start, end = math.radians(10), math.radians(300)
    cr.new_sub_path()
    cr.arc(12, 12, r, start, end)
    cr.stroke()
    px, py = 12 + r * math.cos(end), 12 + r * math.sin(end)
    tx, ty = -math.sin(end), math.cos(end)      # direction of travel
    nx, ny = math.cos(end), math.sin(end)       # outward
    tip = (px + tx * 1.0, py + ty * 1.0)
    _poly(cr, [(tip[0] - tx * 4.0 + nx * 3.2, tip[1] - ty * 4.0 + ny * 3.2), tip,
               (tip[0] - tx * 4.0 - nx * 3.2, tip[1] - ty * 4.0 - ny * 3.2)])
    cr.stroke()


def g_web_stop(cr):
    pts = []
    for i in range(8):
        a = math.pi / 8 + i * math.pi / 4
        pts.append((12 + 8.8 * math.cos(a), 12 + 8.8 * math.sin(a)))
    _poly(cr, pts, close=True)
    cr.stroke()
    _lines(cr, [(9, 9), (15, 15)], [(15, 9), (9, 15)])


def g_back(cr):
    _lines(cr, [(18.5, 12), (5.5, 12)], [(11, 6.5), (5.5, 12), (11, 17.5)])


def g_forward(cr):
    _lines(cr, [(5.5, 12), (18.5, 12)], [(13, 6.5), (18.5, 12), (13, 17.5)])


def g_star(cr):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 9.2 if i % 2 == 0 else 3.9
        pts.append((12 + r * math.cos(a), 12.6 + r * math.sin(a)))
    _poly(cr, pts, close=True)
    cr.stroke()


def g_search(cr):
    _circle(cr, 10, 10, 5.8)
    cr.stroke()
    _lines(cr, [(14.3, 14.3), (20, 20)])


def g_tri_up(cr):
    _poly(cr, [(5, 16), (12, 8), (19, 16)], close=True)
    cr.fill()


def g_tri_down(cr):
    _poly(cr, [(5, 8), (12, 16), (19, 8)], close=True)
    cr.fill()


GLYPHS = {
    "close": g_close, "minimise": g_minimise, "globe": g_globe, "home": g_home,
    "keycap": g_keycap, "macro": g_macro, "light": g_light, "gear": g_gear,
    "plus": g_plus, "trash": g_trash, "pencil": g_pencil, "import": g_import,
    "export": g_export, "clock": g_clock, "up": g_up, "down": g_down, "left": g_left,
    "right": g_right, "folder": g_folder, "pc": g_pc, "calculator": g_calculator,
    "email": g_email, "note": g_note, "playpause": g_playpause, "stop": g_stop,
    "previous": g_previous, "next": g_next, "vol_down": g_vol_down, "vol_up": g_vol_up,
    "vol_mute": g_vol_mute, "refresh": g_refresh, "web_stop": g_web_stop, "back": g_back,
    "forward": g_forward, "star": g_star, "search": g_search, "tri_up": g_tri_up,
    "tri_down": g_tri_down,
}


def draw_glyph(cr, name, x, y, size, colour, stroke_px=1.6, alpha=1.0):
    """Draws glyph `name` into the square (x, y, size, size) with strokes stroke_px wide."""
    cr.save()
    cr.translate(x, y)
    cr.scale(size / 24.0, size / 24.0)
    cr.set_line_width(stroke_px * 24.0 / size)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    set_rgb(cr, colour, alpha)
    GLYPHS[name](cr)
    cr.restore()
    cr.new_path()

"""Draws every fixed skin image: one function per file name, each returning a cairo surface."""

import math
import sys

import cairo

from glyphs import draw_glyph
from paint import (BG0, BG1, BG2, BG3, BORDER, BORDER_HI, DISABLED, DISABLED_BG, RED, RED_DARK,
                   RED_DEEP, TEXT, TEXT2, WHITE, context, draw_text, hsv_to_rgb,
                   paint_stack, paint_strip, plate, rgb, rounded_rect, set_rgb, surface,
                   vertical_gradient)


def frames(count, width, height, draw):
    """Draws `count` frames of width x height with draw(cr, w, h, state) and joins them."""
    out = []
    for state in range(count):
        surf = surface(width, height)
        cr = context(surf)
        draw(cr, width, height, state)
        surf.flush()
        out.append(surf)
    return paint_strip(out)


# ----------------------------------------------------------------------------------------------
# Button looks. State numbers follow the toolkit: 0 normal, 1 hover, 2 pressed, 3 disabled, and
# for check and radio buttons 4..7 the same four while checked.

# (fill top, fill bottom, border, glyph colour, glyph offset) per state of a plated button.
PLATE_STATES = [
    (BG2, BG1, BORDER, TEXT2, 0),
    (BG3, BG2, RED, WHITE, 0),
    (RED_DARK, RED_DEEP, RED, WHITE, 1),
    (DISABLED_BG, DISABLED_BG, 0x1A2029, DISABLED, 0),
    (RED, 0xC40000, 0xFF6A6A, WHITE, 0),
    (0xFF4040, 0xD81414, 0xFFA0A0, WHITE, 0),
    (0xB00000, 0x800000, RED, WHITE, 1),
    (0x3A1616, 0x2A1010, 0x4A1C1C, 0x7A6A6A, 0),
]


def plated_button(glyph, glyph_size=20, stroke=1.8, radius=4.0):
    def draw(cr, w, h, state):
        top, bottom, border, colour, offset = PLATE_STATES[state]
        plate(cr, 0, 0, w, h, radius, top, bottom, border)
        if state in (0, 1, 4, 5):
            # A faint top highlight gives the plate some depth.
            set_rgb(cr, WHITE, 0.06)
            cr.rectangle(radius, 1, w - 2 * radius, 1)
            cr.fill()
        x = (w - glyph_size) / 2.0 + offset
        y = (h - glyph_size) / 2.0 + offset
        draw_glyph(cr, glyph, x, y, glyph_size, colour, stroke)
    return draw


def flat_button(glyph, glyph_size=20, stroke=1.8, danger=False, radius=4.0):
    """Caption-style button: no plate until hovered; `danger` gives the close button a red plate."""
    def draw(cr, w, h, state):
        colour = [TEXT2, WHITE, WHITE, DISABLED][state]
        offset = 1 if state == 2 else 0
        if state == 1:
            rounded_rect(cr, 0, 0, w, h, radius)
            set_rgb(cr, RED if danger else BG3)
            cr.fill()
        elif state == 2:
            rounded_rect(cr, 0, 0, w, h, radius)
            set_rgb(cr, RED_DARK if danger else 0x2A3441)
            cr.fill()
        x = (w - glyph_size) / 2.0 + offset
        y = (h - glyph_size) / 2.0 + offset
        draw_glyph(cr, glyph, x, y, glyph_size, colour, stroke)
    return draw


def edit_frame(cr, w, h, state, radius=3.0):
    fill = [BG1, BG1, 0x111821, 0x0A0D11][state]
    border = [0x333E4C, 0x6A7684, RED, 0x161B22][state]
    plate(cr, 0, 0, w, h, radius, fill, fill, border)


# ----------------------------------------------------------------------------------------------
# Window pictures

def main_bkg():
    w, h = 1280, 720
    surf = surface(w, h)
    cr = context(surf)
    cr.rectangle(0, 0, w, h)
    cr.set_source(vertical_gradient(0, h, 0x0B1018, 0x07090E))
    cr.fill()
    # A faint red glow in the upper right and a dark sweep in the lower left.
    glow = cairo.RadialGradient(1120, 60, 0, 1120, 60, 640)
    glow.add_color_stop_rgba(0, *rgb(RED, 0.08))
    glow.add_color_stop_rgba(1, *rgb(RED, 0.0))
    cr.rectangle(0, 0, w, h)
    cr.set_source(glow)
    cr.fill()
    cr.move_to(0, h)
    cr.line_to(0, 470)
    cr.line_to(520, h)
    cr.close_path()
    set_rgb(cr, WHITE, 0.015)
    cr.fill()
    # Fine diagonal hatching near the caption, a quiet texture.
    cr.save()
    cr.rectangle(0, 0, w, 200)
    cr.clip()
    cr.set_line_width(1)
    for x in range(-200, w + 200, 14):
        cr.move_to(x + 0.5, 0)
        cr.line_to(x + 200.5, 200)
    set_rgb(cr, WHITE, 0.012)
    cr.stroke()
    cr.restore()
    return surf


def pic_caption():
    w, h = 1278, 49
    surf = surface(w, h)
    cr = context(surf)
    cr.rectangle(0, 0, w, h)
    cr.set_source(vertical_gradient(0, h, 0x141B25, 0x0C1118))
    cr.fill()
    cr.rectangle(0, h - 1, w, 1)
    set_rgb(cr, BORDER)
    cr.fill()
    # Red accent under the centred caption text, fading out to both sides.
    accent = cairo.LinearGradient(w / 2.0 - 110, 0, w / 2.0 + 110, 0)
    accent.add_color_stop_rgba(0, *rgb(RED, 0.0))
    accent.add_color_stop_rgba(0.5, *rgb(RED, 1.0))
    accent.add_color_stop_rgba(1, *rgb(RED, 0.0))
    cr.rectangle(w / 2.0 - 110, h - 3, 220, 2)
    cr.set_source(accent)
    cr.fill()
    # Angled stripes at the left end, the product's mark.
    for i in range(3):
        x = 18 + i * 9
        cr.move_to(x, 34)
        cr.line_to(x + 8, 16)
        cr.line_to(x + 12, 16)
        cr.line_to(x + 4, 34)
        cr.close_path()
        set_rgb(cr, RED, 1.0 - i * 0.3)
        cr.fill()
    return surf


def tab_icon(glyph):
    def draw(cr, w, h, state):
        size = 28
        x = (w - size) / 2.0
        y = (h - size) / 2.0
        if state == 2:
            # Selected: a soft red halo behind a red pictogram.
            draw_glyph(cr, glyph, x, y, size, RED, 5.0, alpha=0.18)
        colour = [TEXT2, WHITE, RED, DISABLED][state]
        draw_glyph(cr, glyph, x, y, size, colour, 2.0)
    return frames(4, 36, 36, draw)


def device_state():
    def draw(cr, w, h, state):
        online = state == 1
        plate(cr, 0, 0, w, h, 6, 0x1A2230 if online else BG1, 0x121821 if online else DISABLED_BG,
              RED if online else BORDER)
        rounded_rect(cr, 6, 9, 3, h - 18, 1.5)
        set_rgb(cr, RED if online else 0x3A4450)
        cr.fill()
        cx, cy = w - 20, h / 2.0
        if online:
            halo = cairo.RadialGradient(cx, cy, 0, cx, cy, 9)
            halo.add_color_stop_rgba(0, *rgb(RED, 0.55))
            halo.add_color_stop_rgba(1, *rgb(RED, 0.0))
            cr.arc(cx, cy, 9, 0, 2 * math.pi)
            cr.set_source(halo)
            cr.fill()
            cr.arc(cx, cy, 3.5, 0, 2 * math.pi)
            set_rgb(cr, 0xFF5050)
            cr.fill()
        else:
            cr.arc(cx, cy, 3.5, 0, 2 * math.pi)
            cr.set_line_width(1.2)
            set_rgb(cr, 0x5A6470)
            cr.stroke()
    return frames(2, 372, 38, draw)


def icon_circle():
    def draw(cr, w, h, state):
        cr.arc(8, 8, 5.25, 0, 2 * math.pi)
        cr.set_line_width(1.5)
        set_rgb(cr, WHITE if state else 0x6A7480)
        cr.stroke()
        if state:
            cr.arc(8, 8, 2.5, 0, 2 * math.pi)
            set_rgb(cr, WHITE)
            cr.fill()
    return frames(2, 16, 16, draw)


def customkey():
    looks = [(BG2, BG1, 0x283240), (BG3, BG2, 0x6A7480), (0x7A0000, 0x4A0000, RED),
             (DISABLED_BG, DISABLED_BG, 0x161B22)]

    def draw(cr, w, h, state):
        top, bottom, border = looks[state]
        plate(cr, 0, 0, w, h, 3, top, bottom, border)
    return frames(4, 36, 28, draw)


def combobox():
    def draw(cr, w, h, state):
        edit_frame(cr, w, h, state)
        cr.rectangle(w - 30, 8, 1, h - 16)
        set_rgb(cr, [BORDER, BORDER_HI, 0x5A1010, 0x161B22][state])
        cr.fill()
        colour = [TEXT2, WHITE, RED, DISABLED][state]
        cx, cy = w - 15, h / 2.0
        cr.set_line_width(1.7)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        if state == 2:
            cr.move_to(cx - 4, cy + 2)
            cr.line_to(cx, cy - 2)
            cr.line_to(cx + 4, cy + 2)
        else:
            cr.move_to(cx - 4, cy - 2)
            cr.line_to(cx, cy + 2)
            cr.line_to(cx + 4, cy - 2)
        set_rgb(cr, colour)
        cr.stroke()
    return frames(4, 80, 32, draw)


CHECK_LOOKS = [  # fill, border, mark
    (BG1, 0x5A6470, None), (BG2, TEXT2, None), (BG3, RED, None), (DISABLED_BG, 0x2A3038, None),
    (RED, RED, WHITE), (0xFF3A3A, 0xFF8080, WHITE), (0xB00000, RED, WHITE),
    (0x3A1414, 0x4A1A1A, 0x7A6A6A),
]


def checkbox():
    def draw(cr, w, h, state):
        fill, border, mark = CHECK_LOOKS[state]
        plate(cr, 2, 2, 16, 16, 3, fill, fill, border)
        if mark is not None:
            cr.set_line_width(2.0)
            cr.set_line_cap(cairo.LINE_CAP_ROUND)
            cr.set_line_join(cairo.LINE_JOIN_ROUND)
            cr.move_to(6, 10.2)
            cr.line_to(8.8, 13)
            cr.line_to(14.2, 7.2)
            set_rgb(cr, mark)
            cr.stroke()
    return frames(8, 20, 20, draw)


def radiobox():
    looks = [(BG1, 0x5A6470, None), (BG2, TEXT2, None), (BG3, RED, None),
             (DISABLED_BG, 0x2A3038, None), (BG1, RED, RED), (BG2, 0xFF6060, 0xFF4040),
             (BG3, 0xB00000, 0xB00000), (DISABLED_BG, 0x4A1A1A, 0x5A2020)]

    def draw(cr, w, h, state):
        fill, border, dot = looks[state]
        cr.arc(10, 10, 7.5, 0, 2 * math.pi)
        set_rgb(cr, fill)
        cr.fill_preserve()
        cr.set_line_width(1.5)
        set_rgb(cr, border)
        cr.stroke()
        if dot is not None:
            cr.arc(10, 10, 3.8, 0, 2 * math.pi)
            set_rgb(cr, dot)
            cr.fill()
    return frames(8, 20, 20, draw)


def apply_button():
    looks = [(0x222C3A, 0x18202B, 0x323E4C), (0x2A3646, 0x1E2733, RED),
             (RED_DARK, 0x5E0000, RED), (0x10151C, 0x0D1117, 0x1A2029)]

    def draw(cr, w, h, state):
        top, bottom, border = looks[state]
        plate(cr, 0, 0, w, h, 4, top, bottom, border)
        if state in (0, 1):
            set_rgb(cr, WHITE, 0.07)
            cr.rectangle(4, 1, w - 8, 1)
            cr.fill()
    return frames(4, 60, 32, draw)


def slider_back():
    w, h = 300, 12
    surf = surface(w, h)
    cr = context(surf)
    rounded_rect(cr, 0, 0, w, 6, 3)
    fill = cairo.LinearGradient(0, 0, w, 0)
    fill.add_color_stop_rgba(0, *rgb(0x8E0000))
    fill.add_color_stop_rgba(1, *rgb(RED))
    cr.set_source(fill)
    cr.fill()
    plate(cr, 0, 6, w, 6, 3, BG3, BG3, BORDER)
    return surf


def thumb():
    def draw(cr, w, h, state):
        cx, cy = w / 2.0, h / 2.0
        if state == 1:
            halo = cairo.RadialGradient(cx, cy, 6, cx, cy, 14)
            halo.add_color_stop_rgba(0, *rgb(RED, 0.35))
            halo.add_color_stop_rgba(1, *rgb(RED, 0.0))
            cr.arc(cx, cy, 14, 0, 2 * math.pi)
            cr.set_source(halo)
            cr.fill()
        fill, ring = [(TEXT, RED), (WHITE, RED), (RED, WHITE), (0x3A4450, 0x2A3441)][state]
        cr.arc(cx, cy, 7.5, 0, 2 * math.pi)
        set_rgb(cr, fill)
        cr.fill_preserve()
        cr.set_line_width(2.0)
        set_rgb(cr, ring)
        cr.stroke()
    return frames(4, 36, 36, draw)


def colorful():
    def draw(cr, w, h, state):
        grad = cairo.LinearGradient(2, 2, w - 2, h - 2)
        for i in range(7):
            r, g, b = hsv_to_rgb(i / 6.0, 1.0, 1.0)
            grad.add_color_stop_rgb(i / 6.0, r, g, b)
        cr.rectangle(2, 2, w - 4, h - 4)
        cr.set_source(grad)
        cr.fill()
        # White towards the bottom makes the swatch read as "all colours" rather than a stripe.
        cr.rectangle(2, 2, w - 4, h - 4)
        shade = cairo.LinearGradient(0, 2, 0, h - 2)
        shade.add_color_stop_rgba(0, 1, 1, 1, 0.0)
        shade.add_color_stop_rgba(1, 1, 1, 1, 0.35)
        cr.set_source(shade)
        cr.fill()
        if state == 1:
            cr.rectangle(2, 2, w - 4, h - 4)
            set_rgb(cr, WHITE, 0.15)
            cr.fill()
        elif state == 2:
            cr.rectangle(3, 3, w - 6, h - 6)
            cr.set_line_width(2)
            set_rgb(cr, BG0, 0.8)
            cr.stroke()
        elif state == 3:
            cr.rectangle(2, 2, w - 4, h - 4)
            set_rgb(cr, BG0, 0.65)
            cr.fill()
    return frames(4, 30, 30, draw)


def circle_palette():
    """Hue around the wheel, saturation growing from white at the centre to full at the rim."""
    size, radius = 150, 72.0
    centre = size / 2.0
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, size)
    data = bytearray(stride * size)
    for y in range(size):
        for x in range(size):
            dx = x + 0.5 - centre
            dy = y + 0.5 - centre
            dist = math.hypot(dx, dy)
            if dist > radius + 1.5:
                continue
            hue = (math.atan2(dy, dx) / (2 * math.pi)) % 1.0
            sat = min(1.0, dist / radius)
            r, g, b = hsv_to_rgb(hue, sat, 1.0)
            off = y * stride + x * 4
            px = (255 << 24) | (int(round(r * 255)) << 16) | (int(round(g * 255)) << 8) | int(round(b * 255))
            data[off:off + 4] = px.to_bytes(4, sys.byteorder)
    colours = cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, size, size, stride)
    surf = surface(size, size)
    cr = context(surf)
    cr.arc(centre, centre, radius, 0, 2 * math.pi)
    cr.set_source_surface(colours, 0, 0)
    cr.fill()
    cr.arc(centre, centre, radius + 0.5, 0, 2 * math.pi)
    cr.set_line_width(1.0)
    set_rgb(cr, BG0, 0.7)
    cr.stroke()
    surf.flush()
    return surf


def bk_prompt():
    w, h = 380, 200
    surf = surface(w, h)
    cr = context(surf)
    plate(cr, 0, 0, w, h, 10, 0x131A24, 0x0B1017, 0x2E3946)
    accent = cairo.LinearGradient(w / 2.0 - 70, 0, w / 2.0 + 70, 0)
    accent.add_color_stop_rgba(0, *rgb(RED, 0.0))
    accent.add_color_stop_rgba(0.5, *rgb(RED, 1.0))
    accent.add_color_stop_rgba(1, *rgb(RED, 0.0))
    cr.rectangle(w / 2.0 - 70, 46, 140, 2)
    cr.set_source(accent)
    cr.fill()
    cr.rectangle(20, 151, w - 40, 1)
    set_rgb(cr, BORDER, 0.6)
    cr.fill()
    return surf


def tip_bk():
    w, h = 190, 100
    surf = surface(w, h)
    cr = context(surf)
    body = 92
    r = 5
    # Body and the pointer towards the key below, as one outline.
    cr.move_to(r + 0.5, 0.5)
    cr.arc(w - r - 0.5, r + 0.5, r, -math.pi / 2, 0)
    cr.arc(w - r - 0.5, body - r - 0.5, r, 0, math.pi / 2)
    cr.line_to(w / 2.0 + 8, body - 0.5)
    cr.line_to(w / 2.0, h - 0.5)
    cr.line_to(w / 2.0 - 8, body - 0.5)
    cr.arc(r + 0.5, body - r - 0.5, r, math.pi / 2, math.pi)
    cr.arc(r + 0.5, r + 0.5, r, math.pi, 1.5 * math.pi)
    cr.close_path()
    cr.set_source(vertical_gradient(0, body, 0x18202B, 0x111821, 0.97))
    cr.fill_preserve()
    cr.set_line_width(1)
    set_rgb(cr, BORDER_HI)
    cr.stroke()
    cr.rectangle(6, 1, w - 12, 2)
    set_rgb(cr, RED)
    cr.fill()
    cr.rectangle(20, 31, w - 40, 1)
    set_rgb(cr, BORDER_HI, 0.5)
    cr.fill()
    return surf


def special_icon(glyph):
    surf = surface(20, 20)
    cr = context(surf)
    draw_glyph(cr, glyph, 0, 0, 20, TEXT, 1.5)
    return surf


def scroll_v():
    looks = [(1.5, 3, 0x1E2733, 0.9), (1, 5, RED, 1.0), (1, 5, 0x4A5564, 1.0), (1, 5, RED_DARK, 1.0)]

    def draw(cr, w, h, state):
        x, bw, colour, alpha = looks[state]
        x = (w - bw) / 2.0
        rounded_rect(cr, x, 0.5, bw, h - 1, bw / 2.0)
        set_rgb(cr, colour, alpha)
        cr.fill()
    return frames(4, 7, 239, draw)


def scroll_h():
    """The horizontal bar: the vertical bar's frames turned on their side, stacked top to bottom."""
    vertical = scroll_v()
    fw, fh = vertical.get_width() // 4, vertical.get_height()
    out = []
    for state in range(4):
        band = surface(fh, fw)
        cr = context(band)
        cr.translate(0, fw)
        cr.rotate(-math.pi / 2)
        cr.set_source_surface(vertical, -state * fw, 0)
        cr.rectangle(0, 0, fw, fh)
        cr.fill()
        band.flush()
        out.append(band)
    return paint_stack(out)


def tip_arrow(direction):
    w, h = (16, 8) if direction == "top" else (8, 16)
    surf = surface(w, h)
    cr = context(surf)
    if direction == "left":
        pts = [(8, 0), (0.5, 8), (8, 16)]
    elif direction == "right":
        pts = [(0, 0), (7.5, 8), (0, 16)]
    else:
        pts = [(0, 8), (8, 0.5), (16, 8)]
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.close_path()
    set_rgb(cr, 0xF2F2F2)
    cr.fill()
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.set_line_width(1)
    set_rgb(cr, 0xBFBFBF)
    cr.stroke()
    return surf


def palette_thumb():
    surf = surface(8, 12)
    cr = context(surf)
    cr.move_to(7.5, 0.5)
    cr.line_to(0.5, 6)
    cr.line_to(7.5, 11.5)
    cr.close_path()
    set_rgb(cr, TEXT)
    cr.fill_preserve()
    cr.set_line_width(1)
    set_rgb(cr, 0x5A6470)
    cr.stroke()
    return surf


def spin(glyph):
    def draw(cr, w, h, state):
        fill = [BG2, BG3, RED_DARK, DISABLED_BG][state]
        plate(cr, 0, 0, w, h, 2, fill, fill, [BORDER, BORDER_HI, RED, 0x1A2029][state])
        draw_glyph(cr, glyph, (w - 10) / 2.0, (h - 10) / 2.0, 10, [TEXT2, WHITE, WHITE, DISABLED][state])
    return frames(4, 14, 10, draw)


def logo_loading():
    w, h = 160, 40
    surf = surface(w, h)
    cr = context(surf)
    for i in range(3):
        x = 6 + i * 8
        cr.move_to(x, 29)
        cr.line_to(x + 7, 11)
        cr.line_to(x + 11, 11)
        cr.line_to(x + 4, 29)
        cr.close_path()
        set_rgb(cr, RED, 1.0 - i * 0.3)
        cr.fill()
    draw_text(cr, "KELTRANE", 40, 20, 18, TEXT, bold=True, align="left")
    return surf


def build_table():
    """Maps every manifest name to the function that draws it."""
    table = {
        "main_bkg.png": main_bkg,
        "pic_caption.png": pic_caption,
        "main_sysbtn_close.png": lambda: frames(4, 30, 30, flat_button("close", 18, 1.8, danger=True)),
        "main_sysbtn_min.png": lambda: frames(4, 30, 30, flat_button("minimise", 18, 1.8)),
        "main_sysbtn_website.png": lambda: frames(4, 30, 30, flat_button("globe", 18, 1.5)),
        "icon/tab_home.png": lambda: tab_icon("home"),
        "icon/tab_customkey.png": lambda: tab_icon("keycap"),
        "icon/tab_macro.png": lambda: tab_icon("macro"),
        "icon/tab_light.png": lambda: tab_icon("light"),
        "icon/tab_config.png": lambda: tab_icon("gear"),
        "img_device_state.png": device_state,
        "imgbtn_add.png": lambda: frames(4, 30, 30, plated_button("plus", 18)),
        "imgbtn_del.png": lambda: frames(4, 30, 30, plated_button("trash", 18)),
        "imgbtn_edit.png": lambda: frames(4, 30, 30, plated_button("pencil", 18)),
        "imgbtn_import.png": lambda: frames(4, 30, 30, plated_button("import", 18)),
        "imgbtn_export.png": lambda: frames(4, 30, 30, plated_button("export", 18)),
        "img_edit.png": lambda: frames(4, 24, 24, edit_frame),
        "icon/icon_circle.png": icon_circle,
        "img_customkey.png": customkey,
        "img_combobox.png": combobox,
        "btn_checkbox.png": checkbox,
        "btn_radiobox.png": radiobox,
        "btn_openfile.png": lambda: frames(4, 20, 20, flat_button("folder", 16, 1.4, radius=3)),
        "btn_apply.png": apply_button,
        "btn_record_time.png": lambda: frames(4, 30, 30, plated_button("clock", 18)),
        "btn_record_up.png": lambda: frames(4, 30, 30, plated_button("up", 18)),
        "btn_record_down.png": lambda: frames(4, 30, 30, plated_button("down", 18)),
        "btn_record_del.png": lambda: frames(4, 30, 30, plated_button("trash", 18)),
        "img_slider_back.png": slider_back,
        "img_thumb.png": thumb,
        "btn_direction_left.png": lambda: frames(8, 30, 30, plated_button("left", 20, 2.0)),
        "btn_direction_right.png": lambda: frames(8, 30, 30, plated_button("right", 20, 2.0)),
        "btn_direction_top.png": lambda: frames(8, 30, 30, plated_button("up", 20, 2.0)),
        "btn_direction_bottom.png": lambda: frames(8, 30, 30, plated_button("down", 20, 2.0)),
        "btn_colorful.png": colorful,
        "img_circlepalette.png": circle_palette,
        "bk_prompt.png": bk_prompt,
        "img_tip_bk.png": tip_bk,
        "img_scroll_v.png": scroll_v,
        "img_scroll_h.png": scroll_h,
        "img_tip_arrow_left.png": lambda: tip_arrow("left"),
        "img_tip_arrow_right.png": lambda: tip_arrow("right"),
        "img_tip_arrow_top.png": lambda: tip_arrow("top"),
        "img_palette_thumb.png": palette_thumb,
        "img_spin_up.png": lambda: spin("tri_up"),
        "img_spin_down.png": lambda: spin("tri_down"),
        "img_sys_close.png": lambda: frames(4, 20, 20, flat_button("close", 14, 1.6, danger=True, radius=3)),
        "logo/logo_loading.png": logo_loading,
    }
    specials = {
        "pc": "pc", "cal": "calculator", "email": "email", "multimedia": "note",
        "playpause": "playpause", "stop": "stop", "pre": "previous", "next": "next",
        "vol_down": "vol_down", "vol_up": "vol_up", "vol_mute": "vol_mute", "home": "home",
        "web_refresh": "refresh", "web_stop": "web_stop", "web_backward": "back",
        "web_foreward": "forward", "favorites": "star", "web_search": "search",
    }
    for name, glyph in specials.items():
        table[f"icon/icon_{name}.png"] = (lambda g: lambda: special_icon(g))(glyph)
    return table

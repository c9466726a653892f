"""Lays every skin image out on one review sheet, with its name, size and frame boundaries."""

import math

import cairo

from paint import BG0, BORDER, TEXT, TEXT2, TEXT3, context, draw_text, set_rgb, surface, text_extents

SHEET_WIDTH = 1600
MARGIN = 16
LABEL_H = 34


class Entry:
    """One picture on the sheet: its label, surface, frame count and stacking, frame names."""

    def __init__(self, label, surf, frames, vertical=False, states=None, note=""):
        self.label = label
        self.surf = surf
        self.frames = frames
        self.vertical = vertical
        self.states = states or []
        self.note = note


def _checker(cr, x, y, w, h):
    """A two-tone background so transparent parts show as such."""
    set_rgb(cr, 0x1A1F26)
    cr.rectangle(x, y, w, h)
    cr.fill()
    set_rgb(cr, 0x232931)
    step = 8
    for j in range(int(math.ceil(h / step))):
        for i in range(int(math.ceil(w / step))):
            if (i + j) % 2:
                cr.rectangle(x + i * step, y + j * step, min(step, w - i * step), min(step, h - j * step))
    cr.fill()


def _scale_for(entry):
    w, h = entry.surf.get_width(), entry.surf.get_height()
    limit = SHEET_WIDTH - 2 * MARGIN
    div = 1 if w <= limit else int(math.ceil(w / float(limit)))
    # Whole-window pictures would fill the sheet; half size is enough to judge them. Previews
    # stay at full size: they are there to judge the images at 1:1.
    if w * h > 400000 and not entry.label.startswith("preview"):
        return max(div, 2)
    return div


def _texts(entry, div):
    name = entry.label + (f"   (shown at 1/{div})" if div > 1 else "")
    full_w, full_h = entry.surf.get_width(), entry.surf.get_height()
    info = f"{full_w} x {full_h}, {entry.frames} frame{'s' if entry.frames != 1 else ''}"
    if entry.states and entry.frames > 1:
        info += ": " + " / ".join(entry.states)
    if entry.note:
        info += "  " + entry.note
    return name, info


def render(title, entries):
    """Returns the sheet surface. Images wider than the sheet are shown at 1/n, said in the label."""
    # First pass: shelf layout.
    placed = []
    x, y, shelf_h = MARGIN, 60, 0
    scratch = context(surface(1, 1))
    for entry in entries:
        div = _scale_for(entry)
        w = entry.surf.get_width() // div
        h = entry.surf.get_height() // div
        name, info = _texts(entry, div)
        label_w = max(text_extents(scratch, name, 11, bold=True).x_advance,
                      text_extents(scratch, info, 9.5).x_advance)
        cell_w = int(math.ceil(max(w, label_w, 120)))
        cell_h = h + LABEL_H + 14
        if x + cell_w > SHEET_WIDTH - MARGIN and x > MARGIN:
            x = MARGIN
            y += shelf_h + 12
            shelf_h = 0
        placed.append((entry, x, y, w, h, div))
        x += cell_w + 20
        shelf_h = max(shelf_h, cell_h)
    height = y + shelf_h + MARGIN
    sheet = surface(SHEET_WIDTH, height)
    cr = context(sheet)
    set_rgb(cr, BG0)
    cr.paint()
    draw_text(cr, title, MARGIN, 26, 18, TEXT, bold=True, align="left")
    draw_text(cr, "cyan lines: frame boundaries; numbers: frame index; checkerboard: transparency",
              MARGIN, 46, 11, TEXT3, align="left")
    for entry, ex, ey, w, h, div in placed:
        name, info = _texts(entry, div)
        draw_text(cr, name, ex, ey + 9, 11, TEXT, bold=True, align="left")
        draw_text(cr, info, ex, ey + 23, 9.5, TEXT2, align="left")
        iy = ey + LABEL_H
        _checker(cr, ex, iy, w, h)
        cr.save()
        cr.translate(ex, iy)
        cr.scale(1.0 / div, 1.0 / div)
        cr.set_source_surface(entry.surf, 0, 0)
        if div > 1:
            cr.get_source().set_filter(cairo.FILTER_GOOD)
        cr.paint()
        cr.restore()
        # Frame boundaries and indices.
        cr.set_line_width(1)
        if entry.frames > 1:
            for i in range(entry.frames):
                if entry.vertical:
                    fh = h / float(entry.frames)
                    fx, fy, fw, fhh = ex, iy + i * fh, w, fh
                else:
                    fw = w / float(entry.frames)
                    fx, fy, fw, fhh = ex + i * fw, iy, fw, h
                cr.rectangle(math.floor(fx) + 0.5, math.floor(fy) + 0.5, max(1, round(fw) - 1), max(1, round(fhh) - 1))
                cr.set_source_rgba(0, 0.9, 0.9, 0.8)
                cr.set_dash([2, 2])
                cr.stroke()
                cr.set_dash([])
                if not entry.vertical:
                    draw_text(cr, str(i), fx + fw / 2.0, iy + h + 8, 9, 0x00E0E0)
        else:
            cr.rectangle(ex - 0.5, iy - 0.5, w + 1, h + 1)
            set_rgb(cr, BORDER)
            cr.stroke()
    sheet.flush()
    return sheet

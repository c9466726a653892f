"""The program icon (a red K on a dark keycap) and the frames of the busy animation."""

import math

import cairo

from paint import RED, context, mix, rgb, rounded_rect, set_rgb, surface, vertical_gradient

LOADING_BACKGROUND = 0x333333   # the wait dialog's fill colour
LOADING_FRAMES = 12
LOADING_SIZE = 100


def program_icon(size):
    """The icon at one size; small sizes drop the keycap's inner face so the K stays bold."""
    surf = surface(size, size)
    cr = context(surf)
    s = float(size)
    radius = s * 0.2
    rounded_rect(cr, 0, 0, s, s, radius)
    cr.set_source(vertical_gradient(0, s, 0x222B38, 0x0A0E14))
    cr.fill()
    if size >= 32:
        inset = s * 0.09
        rounded_rect(cr, inset, inset * 0.8, s - 2 * inset, s - 2.6 * inset, radius * 0.7)
        cr.set_source(vertical_gradient(0, s, 0x2C3646, 0x161D27))
        cr.fill()
        rounded_rect(cr, 0.5, 0.5, s - 1, s - 1, radius)
        cr.set_line_width(1.0)
        set_rgb(cr, 0x39424F)
        cr.stroke()
    # The K: a stem and two arms, clipped to the letter's height.
    top, bottom = s * 0.22, s * 0.78
    stroke = s * (0.15 if size < 32 else 0.12)
    left = s * 0.28
    cr.save()
    cr.rectangle(0, top, s, bottom - top)
    cr.clip()
    red = cairo.LinearGradient(0, top, 0, bottom)
    red.add_color_stop_rgba(0, *rgb(0xFF3B3B))
    red.add_color_stop_rgba(1, *rgb(0xC80000))
    cr.set_source(red)
    cr.rectangle(left, top, stroke, bottom - top)
    cr.fill()
    cr.set_line_width(stroke)
    cr.set_line_cap(cairo.LINE_CAP_BUTT)
    cr.move_to(left + stroke * 0.6, s * 0.56)
    cr.line_to(s * 0.74, top - stroke)
    cr.stroke()
    cr.move_to(left + stroke + s * 0.05, s * 0.45)
    cr.line_to(s * 0.76, bottom + stroke)
    cr.stroke()
    cr.restore()
    surf.flush()
    return surf


def loading_palette():
    """256 colours from the dialog's grey to full red; index = strength of the red."""
    return [tuple(((mix(LOADING_BACKGROUND, RED, i / 255.0) >> shift) & 0xFF) for shift in (16, 8, 0))
            for i in range(256)]


def loading_masks():
    """One A8 surface per frame: twelve spokes whose strength trails the leading one."""
    masks = []
    centre = LOADING_SIZE / 2.0
    for frame in range(LOADING_FRAMES):
        mask = cairo.ImageSurface(cairo.FORMAT_A8, LOADING_SIZE, LOADING_SIZE)
        cr = cairo.Context(mask)
        cr.set_antialias(cairo.ANTIALIAS_GRAY)
        cr.set_line_width(7)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        for spoke in range(LOADING_FRAMES):
            age = (frame - spoke) % LOADING_FRAMES
            strength = max(0.14, 1.0 - age / float(LOADING_FRAMES - 2))
            angle = spoke * 2 * math.pi / LOADING_FRAMES - math.pi / 2
            c, s = math.cos(angle), math.sin(angle)
            cr.move_to(centre + 19 * c, centre + 19 * s)
            cr.line_to(centre + 34 * c, centre + 34 * s)
            cr.set_source_rgba(0, 0, 0, strength)
            cr.stroke()
        mask.flush()
        masks.append(mask)
    return masks


def mask_indices(mask):
    """Palette indices of one frame: the mask's alpha byte per pixel, row by row."""
    w, h, stride = mask.get_width(), mask.get_height(), mask.get_stride()
    data = bytes(mask.get_data())
    return b"".join(data[y * stride:y * stride + w] for y in range(h))


def mask_to_rgb(mask, palette):
    """An opaque ARGB surface showing one frame as the GIF will, for the contact sheet."""
    w, h = mask.get_width(), mask.get_height()
    out = surface(w, h)
    cr = context(out)
    indices = mask_indices(mask)
    # Draw row runs of equal colour; cheap enough for a 100 x 100 frame.
    for y in range(h):
        x = 0
        while x < w:
            value = indices[y * w + x]
            end = x + 1
            while end < w and indices[y * w + end] == value:
                end += 1
            r, g, b = palette[value]
            cr.set_source_rgb(r / 255.0, g / 255.0, b / 255.0)
            cr.rectangle(x, y, end - x, 1)
            cr.fill()
            x = end
    out.flush()
    return out

"""Reads a keyboard layout file and draws its keyboard picture from the keys' own rectangles."""

import xml.etree.ElementTree as ET

import cairo

from paint import BORDER, RED, TEXT, context, draw_text, rgb, rounded_rect, set_rgb, surface, \
    text_extents, vertical_gradient


class LayoutError(Exception):
    """A layout file that cannot give a picture (unreadable, no Keyboard element, no size)."""


def atoi(text):
    """Leading decimal number of text, 0 when there is none (how the program reads numbers)."""
    text = (text or "").strip()
    sign = 1
    if text[:1] in ("-", "+"):
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    digits = ""
    for ch in text:
        if not ch.isdigit() or not ch.isascii():
            break
        digits += ch
    return sign * int(digits) if digits else 0


def parse_rect(text):
    """"x#y#w#h" as (x, y, w, h); missing parts read as 0."""
    parts = (text or "").split("#")
    values = [atoi(parts[i]) if i < len(parts) else 0 for i in range(4)]
    return tuple(values)


def normalise_name(name):
    """Skin names as the program writes them ("a\\b", "a//b") become "a/b"."""
    name = name.replace("\\", "/")
    while "//" in name:
        name = name.replace("//", "/")
    return name.lstrip("/")


def read_layout(path):
    """Returns the picture description of a layout file; raises LayoutError with the reason."""
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as err:
        raise LayoutError(f"{path}: cannot read the layout: {err}") from None
    if root.tag != "device.info":
        raise LayoutError(f"{path}: the root element is <{root.tag}>, not <device.info>")
    board = root.find("Keyboard")
    if board is None:
        raise LayoutError(f"{path}: no <Keyboard> element")
    image = normalise_name(board.get("image", ""))
    width = atoi(board.get("width"))
    height = atoi(board.get("height"))
    if not image:
        raise LayoutError(f"{path}: <Keyboard> names no image")
    if ".." in image.split("/") or ":" in image:
        raise LayoutError(f"{path}: <Keyboard> image {image!r} points outside the keyboard folder")
    if width <= 0 or height <= 0 or width > 4096 or height > 4096:
        raise LayoutError(f"{path}: <Keyboard> size {width} x {height} is not a picture size")
    keys = []
    items = board.find("KeyItems")
    for key in (items.findall("key") if items is not None else []):
        keys.append({
            "name": key.get("name", ""),
            "desc": key.get("desc", ""),
            "code": key.get("code", ""),
            "rect": parse_rect(key.get("rect")),
            "icon": normalise_name(key.get("icon", "")),
        })
    return {"path": str(path), "image": "keyboard/" + image, "width": width, "height": height,
            "xpos": atoi(board.get("xpos")), "ypos": atoi(board.get("ypos")), "keys": keys}


def outside_keys(layout):
    """Keys whose rectangle is empty or leaves the picture: a fault of the layout file."""
    bad = []
    for key in layout["keys"]:
        x, y, w, h = key["rect"]
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > layout["width"] or y + h > layout["height"]:
            bad.append(key)
    return bad


def _fit_legend(cr, name, avail_w, avail_h):
    """Font size and lines that fit the legend into the key's top face."""
    size = max(6.0, min(11.0, avail_h * 0.42))
    lines = [name]
    while True:
        widest = max(text_extents(cr, line, size).x_advance for line in lines)
        if widest <= avail_w:
            return size, lines
        if len(lines) == 1 and " " in name.strip():
            words = name.split()
            half = (len(words) + 1) // 2
            lines = [" ".join(words[:half]), " ".join(words[half:])]
            size = max(6.0, min(size, avail_h * 0.36))
            continue
        if size <= 6.0:
            return size, lines
        size -= 0.5


def draw_picture(layout, icons):
    """Draws the keyboard picture; `icons` maps skin names to surfaces for keys with icons."""
    w, h = layout["width"], layout["height"]
    surf = surface(w, h)
    cr = context(surf)
    rounded_rect(cr, 0.5, 0.5, w - 1, h - 1, min(12, w / 8.0, h / 8.0))
    cr.set_source(vertical_gradient(0, h, 0x161E28, 0x0B1016))
    cr.fill_preserve()
    cr.set_line_width(1)
    set_rgb(cr, BORDER)
    cr.stroke()

    keys = [k for k in layout["keys"] if k["rect"][2] > 0 and k["rect"][3] > 0]
    if keys:
        # The well the keys sit in.
        left = max(0, min(k["rect"][0] for k in keys) - 5)
        top = max(0, min(k["rect"][1] for k in keys) - 5)
        right = min(w, max(k["rect"][0] + k["rect"][2] for k in keys) + 5)
        bottom = min(h, max(k["rect"][1] + k["rect"][3] for k in keys) + 5)
        rounded_rect(cr, left, top, right - left, bottom - top, 6)
        set_rgb(cr, 0x06080C)
        cr.fill()
        accent = cairo.LinearGradient(w / 2.0 - 90, 0, w / 2.0 + 90, 0)
        accent.add_color_stop_rgba(0, *rgb(RED, 0.0))
        accent.add_color_stop_rgba(0.5, *rgb(RED, 0.9))
        accent.add_color_stop_rgba(1, *rgb(RED, 0.0))
        if h - bottom >= 4:
            cr.rectangle(w / 2.0 - 90, h - 3, 180, 1.5)
            cr.set_source(accent)
            cr.fill()

    for key in keys:
        x, y, kw, kh = key["rect"]
        rounded_rect(cr, x + 1.5, y + 1.5, kw - 3, kh - 3, 3)
        cr.set_source(vertical_gradient(y, y + kh, 0x26303D, 0x161C25))
        cr.fill_preserve()
        cr.set_line_width(1)
        set_rgb(cr, 0x0A0D12)
        cr.stroke()
        fx, fy, fw, fh = x + 3.5, y + 3, kw - 7, kh - 7.5
        if fw > 4 and fh > 4:
            rounded_rect(cr, fx, fy, fw, fh, 2.5)
            cr.set_source(vertical_gradient(fy, fy + fh, 0x2E3847, 0x232B37))
            cr.fill()
        icon = icons.get(key["icon"]) if key["icon"] else None
        name = key["name"].strip()
        if icon is not None:
            iw, ih = icon.get_width(), icon.get_height()
            scale = min(1.0, (fw - 2) / iw, (fh - 2) / ih)
            cr.save()
            cr.translate(fx + (fw - iw * scale) / 2.0, fy + (fh - ih * scale) / 2.0)
            cr.scale(scale, scale)
            cr.set_source_surface(icon, 0, 0)
            cr.paint()
            cr.restore()
        elif name and fw > 4 and fh > 4:
            size, lines = _fit_legend(cr, name, fw - 2, fh)
            line_h = size * 1.15
            first = fy + fh / 2.0 - line_h * (len(lines) - 1) / 2.0
            for i, line in enumerate(lines):
                draw_text(cr, line, fx + fw / 2.0, first + i * line_h, size, TEXT)
    surf.flush()
    return surf

"""A mock-up of the main window's custom-key page built only from skin images, for review.

It places the images where the program puts them (caption, buttons, tab strip, profile list,
keyboard picture, key-function list, key tip, message box), so the contact sheet shows whether
the set works together. Texts are sample texts; the real ones come from the language files.
"""

import cairo

from paint import BG0, BG1, RED, TEXT, TEXT3, WHITE, context, draw_text, rounded_rect, set_rgb, surface

WIDTH, HEIGHT = 1280, 720

# The key-function list's keyboard items as the toolkit lays them out: label, left, right, top, bottom.
KEY_FUNCTION_ITEMS = [
    ('Esc', 0, 36, 38, 66), ('F1', 78, 114, 38, 66), ('F2', 117, 153, 38, 66), ('F3', 156, 192, 38, 66), ('F4', 195, 231, 38, 66),
    ('F5', 260, 296, 38, 66), ('F6', 299, 335, 38, 66), ('F7', 338, 374, 38, 66), ('F8', 377, 413, 38, 66), ('F9', 442, 478, 38, 66),
    ('F10', 481, 517, 38, 66), ('F11', 520, 556, 38, 66), ('F12', 559, 595, 38, 66), ('Print', 616, 652, 38, 66), ('Scroll Lock', 655, 691, 38, 66),
    ('Pause', 694, 730, 38, 66), ('~', 0, 36, 76, 104), ('1', 39, 75, 76, 104), ('2', 78, 114, 76, 104), ('3', 117, 153, 76, 104),
    ('4', 156, 192, 76, 104), ('5', 195, 231, 76, 104), ('6', 234, 270, 76, 104), ('7', 273, 309, 76, 104), ('8', 312, 348, 76, 104),
    ('9', 351, 387, 76, 104), ('0', 390, 426, 76, 104), ('-', 429, 465, 76, 104), ('=', 468, 504, 76, 104), ('Back', 507, 595, 76, 104),
    ('Ins', 616, 652, 76, 104), ('Home', 655, 691, 76, 104), ('PgUp', 694, 730, 76, 104), ('NumLock', 750, 786, 76, 104), ('/', 789, 825, 76, 104),
    ('*', 828, 864, 76, 104), ('-', 867, 903, 76, 104), ('Tab', 0, 75, 109, 137), ('Q', 78, 114, 109, 137), ('W', 117, 153, 109, 137),
    ('E', 156, 192, 109, 137), ('R', 195, 231, 109, 137), ('T', 234, 270, 109, 137), ('Y', 273, 309, 109, 137), ('U', 312, 348, 109, 137),
    ('I', 351, 387, 109, 137), ('O', 390, 426, 109, 137), ('P', 429, 465, 109, 137), ('[', 468, 503, 109, 137), (']', 507, 542, 109, 137),
    ('\\', 546, 595, 109, 137), ('Del', 616, 652, 109, 137), ('End', 655, 691, 109, 137), ('PgDn', 694, 730, 109, 137), ('7', 750, 786, 109, 137),
    ('8', 789, 825, 109, 137), ('9', 828, 864, 109, 137), ('+', 867, 903, 109, 170), ('Caps', 0, 85, 142, 170), ('A', 88, 124, 142, 170),
    ('S', 127, 163, 142, 170), ('D', 166, 202, 142, 170), ('F', 205, 241, 142, 170), ('G', 244, 280, 142, 170), ('H', 283, 319, 142, 170),
    ('J', 322, 358, 142, 170), ('K', 361, 397, 142, 170), ('L', 400, 436, 142, 170), (';', 439, 475, 142, 170), ("'", 478, 514, 142, 170),
    ('Enter', 517, 595, 142, 170), ('4', 750, 786, 142, 170), ('5', 789, 825, 142, 170), ('6', 828, 864, 142, 170), ('Shift', 0, 101, 175, 203),
    ('Z', 104, 140, 175, 203), ('X', 143, 179, 175, 203), ('C', 182, 218, 175, 203), ('V', 221, 257, 175, 203), ('B', 260, 296, 175, 203),
    ('N', 299, 335, 175, 203), ('M', 338, 374, 175, 203), (',<', 377, 413, 175, 203), ('.>', 416, 452, 175, 203), ('/?', 455, 491, 175, 203),
    ('Shift', 494, 595, 175, 203), ('Up', 655, 691, 175, 203), ('1', 750, 786, 175, 203), ('2', 789, 825, 175, 203), ('3', 828, 864, 175, 203),
    ('Enter', 867, 903, 175, 236), ('Ctrl', 0, 50, 208, 236), ('Win', 53, 103, 208, 236), ('Alt', 106, 156, 208, 236), ('Space', 159, 383, 208, 236),
    ('Alt', 386, 436, 208, 236), ('Win', 439, 489, 208, 236), ('App', 492, 542, 208, 236), ('Ctrl', 545, 595, 208, 236), ('Left', 616, 652, 208, 236),
    ('Down', 655, 691, 208, 236), ('Right', 694, 730, 208, 236), ('0', 750, 786, 208, 236), ('.', 789, 864, 208, 236),
]
SPECIAL_ICONS = ["pc", "cal", "email", "multimedia", "playpause", "stop", "pre", "next", "vol_down",
                 "vol_up", "vol_mute", "home", "web_refresh", "web_stop", "web_backward",
                 "web_foreward", "favorites", "web_search"]


def frame_of(surf, frames, index):
    """(x, width, height) of one frame of a state strip."""
    fw = surf.get_width() // frames
    return index * fw, fw, surf.get_height()


def blit(cr, surf, x, y, frames=1, index=0):
    sx, fw, fh = frame_of(surf, frames, index)
    cr.save()
    cr.rectangle(x, y, fw, fh)
    cr.clip()
    cr.set_source_surface(surf, x - sx, y)
    cr.paint()
    cr.restore()


def stretch(cr, surf, frames, index, x, y, w, h):
    sx, fw, fh = frame_of(surf, frames, index)
    cr.save()
    cr.rectangle(x, y, w, h)
    cr.clip()
    cr.translate(x, y)
    cr.scale(w / float(fw), h / float(fh))
    cr.set_source_surface(surf, -sx, 0)
    cr.get_source().set_filter(cairo.FILTER_GOOD)
    cr.paint()
    cr.restore()


def nine_grid(cr, surf, frames, index, x, y, w, h, left, top, right, bottom):
    """Corners unscaled, edges stretched along one axis, centre stretched both ways."""
    sx, fw, fh = frame_of(surf, frames, index)
    xs = [(0, left, 0, left), (left, fw - right, left, w - right), (fw - right, fw, w - right, w)]
    ys = [(0, top, 0, top), (top, fh - bottom, top, h - bottom), (fh - bottom, fh, h - bottom, h)]
    for s0, s1, d0, d1 in xs:
        for t0, t1, e0, e1 in ys:
            if s1 <= s0 or t1 <= t0 or d1 <= d0 or e1 <= e0:
                continue
            cr.save()
            cr.rectangle(x + d0, y + e0, d1 - d0, e1 - e0)
            cr.clip()
            cr.translate(x + d0, y + e0)
            cr.scale((d1 - d0) / float(s1 - s0), (e1 - e0) / float(t1 - t0))
            cr.set_source_surface(surf, -(sx + s0), -t0)
            cr.get_source().set_filter(cairo.FILTER_GOOD)
            cr.paint()
            cr.restore()


def area(cr, x0, y0, x1, y1, colour, alpha):
    cr.rectangle(x0, y0, x1 - x0, y1 - y0)
    set_rgb(cr, colour, alpha)
    cr.fill()


def custom_key_page(skin, layout):
    """The custom-key page with the first keyboard layout's picture; `skin` maps names to surfaces."""
    surf = surface(WIDTH, HEIGHT)
    cr = context(surf)
    w, h = WIDTH, HEIGHT
    blit(cr, skin["main_bkg.png"], 0, 0)
    blit(cr, skin["pic_caption.png"], 1, 1)
    draw_text(cr, "KELTRANE", w / 2.0, 25, 20, 0xC8C8C8, bold=True)
    for i, (name, state) in enumerate([("main_sysbtn_close.png", 0), ("main_sysbtn_min.png", 1),
                                       ("main_sysbtn_website.png", 0)]):
        blit(cr, skin[name], w - 20 - 30 - 50 * i, 20, 4, state)
    # Tab strip: background, five tabs 80 high, 81 apart; tab 1 selected, tab 3 hovered.
    area(cr, 1, 50, 76, h - 1, BG1, 0.6)
    tabs = [("tab_home", "Home"), ("tab_customkey", "Keys"), ("tab_macro", "Macro"),
            ("tab_light", "Lighting"), ("tab_config", "Settings")]
    for i, (icon, label) in enumerate(tabs):
        top = 60 + i * 81
        state = 2 if i == 1 else (1 if i == 3 else 0)
        img = skin[f"icon/{icon}.png"]
        fw = img.get_width() // 4
        ih = img.get_height()
        blit(cr, img, 1 + (80 - fw) // 2, top + (80 - ih - 25) // 2, 4, state)
        draw_text(cr, label, 41, top + ih + (80 - ih - 20) // 2 + 3 + 10, 13, WHITE if state == 0 else RED)
    # Profile bar and list.
    area(cr, 80, 50, 320, 100, BG1, 0.5)
    for i, name in enumerate(["add", "del", "edit", "import", "export"]):
        blit(cr, skin[f"imgbtn_{name}.png"], 110 + 35 * i, 60, 4, 1 if i == 0 else 0)
    area(cr, 80, 100, 320, h - 1, BG1, 0.35)
    circle = skin["icon/icon_circle.png"]
    for i, (name, selected) in enumerate([("Profile 1", True), ("Profile 2", False), ("FPS", False)]):
        top = 100 + i * 32
        if selected:
            area(cr, 81, top, 320, top + 32, RED, 1.0)
        blit(cr, circle, 80 + (50 - 16) // 2, top + 8, 2, 1 if selected else 0)
        draw_text(cr, name, 130, top + 16, 14, WHITE, align="left")
    # The row being renamed shows the edit frame (frame 1, corner 6).
    top = 100 + 2 * 32
    nine_grid(cr, skin["img_edit.png"], 4, 1, 80 + 47, top, 320 - 80 - 6 - 47, 32, 6, 6, 6, 6)
    draw_text(cr, "FPS|", 136, top + 16, 14, WHITE, align="left")
    # Keyboard picture with a selected key (red outline, pen 2) and a checked one.
    if layout is not None:
        kx, ky = layout["xpos"], layout["ypos"]
        blit(cr, skin[layout["image"]], kx, ky)
        keys = [k for k in layout["keys"] if k["rect"][2] > 0 and k["rect"][3] > 0]
        marked = keys[:1] + keys[min(20, len(keys) - 1):][:1] if keys else []
        for key in marked:
            x, y, kw, kh = key["rect"]
            rounded_rect(cr, kx + x + 1, ky + y + 1, kw - 2, kh - 2, min(kw, kh) / 24.0)
            cr.set_line_width(2)
            set_rgb(cr, RED)
            cr.stroke()
        if marked:
            key = marked[-1]
            x, y, kw, kh = key["rect"]
            ax, ay = kx + x + kw // 2, ky + y
            blit(cr, skin["img_tip_bk.png"], ax - 95, ay - 100)
            draw_text(cr, key["desc"] or key["name"], ax, ay - 100 + 8 + 7, 14, 0xC8C8C8)
            draw_text(cr, "Macro", ax, ay - 100 + 35 + 7, 14, WHITE)
            draw_text(cr, "Burst fire", ax, ay - 100 + 63 + 9, 18, WHITE)
    # Key-function list: special icons and the keyboard items.
    cust = skin["img_customkey.png"]
    ox, oy = 340, h - 270
    for i, name in enumerate(SPECIAL_ICONS):
        state = 1 if i == 3 else 0
        stretch(cr, cust, 4, state, ox + i * 50, oy, 43, 28)
        blit(cr, skin[f"icon/icon_{name}.png"], ox + i * 50 + (43 - 20) // 2, oy + 4)
    for label, left, right, top, bottom in KEY_FUNCTION_ITEMS:
        iw, ih = right - left, bottom - top
        state = 2 if label == "Q" else 0
        if iw <= 60:
            stretch(cr, cust, 4, state, ox + left, oy + top, iw, ih)
        else:
            nine_grid(cr, cust, 4, state, ox + left, oy + top, iw, ih, 8, 8, 8, 8)
        draw_text(cr, label, ox + left + iw / 2.0, oy + top + ih / 2.0, 10, WHITE)
    draw_text(cr, "Mock-up composed from the skin images; sample texts.", 10, h - 12, 11, TEXT3, align="left")
    surf.flush()
    return surf


def dialogs(skin):
    """A question box and the close-behaviour choice, side by side."""
    surf = surface(380 + 20 + 360, 200)
    cr = context(surf)
    blit(cr, skin["bk_prompt.png"], 0, 0)
    draw_text(cr, "Reset", 190, 27, 16, WHITE)
    draw_text(cr, "Restore every setting to factory state?", 190, 100, 16, WHITE)
    apply_img = skin["btn_apply.png"]
    for i, (text, state) in enumerate([("OK", 1), ("Cancel", 0)]):
        x = 190 - 120 + i * 140
        nine_grid(cr, apply_img, 4, state, x, 160, 100, 30, 8, 8, 8, 8)
        draw_text(cr, text, x + 50, 175, 14, WHITE)
    ox = 400
    cr.rectangle(ox, 0, 360, 200)
    set_rgb(cr, BG0)
    cr.fill()
    cr.rectangle(ox + 0.5, 0.5, 359, 199)
    set_rgb(cr, RED)
    cr.set_line_width(1)
    cr.stroke()
    draw_text(cr, "When closing", ox + 180, 20, 14, TEXT)
    radio = skin["btn_radiobox.png"]
    for i, (text, state) in enumerate([("Minimise to the tray", 4), ("Exit the program", 1)]):
        y = 60 + i * 35
        blit(cr, radio, ox + 30, y + 5, 8, state)
        draw_text(cr, text, ox + 30 + 20 + 8, y + 16, 14, WHITE, align="left")
    nine_grid(cr, apply_img, 4, 0, ox + 360 - 120, 150, 100, 30, 8, 8, 8, 8)
    draw_text(cr, "Confirm", ox + 360 - 70, 165, 14, WHITE)
    surf.flush()
    return surf


def _slider(cr, skin, x, y, width, value, maximum, state):
    """An MSlider as the toolkit draws it: empty track, filled track up to the thumb, thumb."""
    track = skin["img_slider_back.png"]
    thumb = skin["img_thumb.png"]
    tw, th = thumb.get_width() // 4, thumb.get_height()
    half = track.get_height() // 2
    offset = (width - tw) * value // maximum
    cr.save()
    cr.rectangle(x + 12, y + 15, width - 20, half)
    cr.clip()
    cr.translate(x + 12, y + 15)
    cr.scale((width - 20) / float(track.get_width()), 1)
    cr.set_source_surface(track, 0, -half)
    cr.paint()
    cr.restore()
    src_w = min(track.get_width(), offset + 10)
    cr.save()
    cr.rectangle(x + 10, y + 15, offset + 10, half)
    cr.clip()
    cr.translate(x + 10, y + 15)
    cr.scale((offset + 10) / float(src_w), 1)
    cr.set_source_surface(track, 0, 0)
    cr.paint()
    cr.restore()
    blit(cr, thumb, x + offset, y, 4, state)
    del th


def _colour_button(cr, x, y, rgb_value, state, image=None):
    if image is not None:
        stretch(cr, image, 4, state, x, y, 30, 30)
    else:
        cr.rectangle(x + 2, y + 2, 26, 26)
        set_rgb(cr, rgb_value)
        cr.fill()
    if state in (1, 2):
        cr.rectangle(x + 1 + 1, y + 1 + 1, 30 - 2 - 2, 30 - 2 - 2)
        set_rgb(cr, 0xF5F5F5)
        cr.set_line_width(2)
        cr.stroke()


def light_panel(skin):
    """The light page's settings panel with sliders, radios, presets, wheel, combo and check box."""
    w, h = 940, 280
    surf = surface(w, h)
    cr = context(surf)
    blit(cr, skin["main_bkg.png"], -330, -440)
    area(cr, 0, 0, w, h, BG1, 0.5)
    draw_text(cr, "Brightness", 20, 30, 14, WHITE, align="left")
    _slider(cr, skin, 120, 12, 243, 4, 4, 0)
    draw_text(cr, "Speed", 20, 85, 14, WHITE, align="left")
    _slider(cr, skin, 120, 67, 243, 2, 4, 1)
    draw_text(cr, "Direction", 20, 140, 14, WHITE, align="left")
    blit(cr, skin["btn_direction_left.png"], 140, 125, 8, 4)
    blit(cr, skin["btn_direction_right.png"], 220, 125, 8, 1)
    draw_text(cr, "Colour", 20, 195, 14, WHITE, align="left")
    presets = [0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
    _colour_button(cr, 120, 180, 0, 2, skin["btn_colorful.png"])
    for i, colour in enumerate(presets):
        _colour_button(cr, 155 + 35 * i, 180, colour, 1 if i == 2 else 0)
    combo = skin["img_combobox.png"]
    nine_grid(cr, combo, 4, 1, 20, 230, 160, 32, 10, 10, 36, 10)
    draw_text(cr, "Custom 1", 26, 246, 14, WHITE, align="left")
    blit(cr, skin["btn_checkbox.png"], 200, 236, 8, 4)
    draw_text(cr, "Colourful", 228, 246, 14, WHITE, align="left")
    wheel = skin["img_circlepalette.png"]
    blit(cr, wheel, 420, 20)
    for colour, dx in ((0xFFFFFF, 0), (0x808080, 1)):
        cr.arc(420 + 100 + 4 + dx, 20 + 30 + 4 + dx, 4, 0, 6.2832)
        set_rgb(cr, colour)
        cr.set_line_width(1)
        cr.stroke()
    edit = skin["img_edit.png"]
    for i, (label, value) in enumerate([("R", 255), ("G", 225), ("B", 0)]):
        y = 30 + i * 45
        draw_text(cr, label, 600, y + 18, 14, WHITE)
        _slider(cr, skin, 615, y, 220, value, 255, 0)
        nine_grid(cr, edit, 4, 2 if i == 0 else 0, 845, y + 4, 70, 28, 4, 4, 4, 4)
        draw_text(cr, str(value), 880, y + 18, 16, WHITE)
    surf.flush()
    return surf

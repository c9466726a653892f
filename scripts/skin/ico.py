"""Writes Windows icon files from cairo surfaces: 32-bit images, the 256-pixel one as PNG."""

import io
import struct
import sys


def _unpremultiplied_bgra_rows(surf):
    """Yields rows bottom-up as BGRA bytes with straight (not premultiplied) alpha."""
    w, h = surf.get_width(), surf.get_height()
    stride = surf.get_stride()
    data = bytes(surf.get_data())
    rows = []
    for y in range(h):
        row = bytearray()
        alphas = []
        for x in range(w):
            px = int.from_bytes(data[y * stride + x * 4:y * stride + x * 4 + 4], sys.byteorder)
            a = px >> 24
            r, g, b = (px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF
            if a not in (0, 255):
                r = min(255, (r * 255 + a // 2) // a)
                g = min(255, (g * 255 + a // 2) // a)
                b = min(255, (b * 255 + a // 2) // a)
            row += bytes((b, g, r, a))
            alphas.append(a)
        rows.append((bytes(row), alphas))
    return list(reversed(rows))


def _dib(surf):
    w, h = surf.get_width(), surf.get_height()
    rows = _unpremultiplied_bgra_rows(surf)
    pixels = b"".join(r[0] for r in rows)
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for _, alphas in rows:
        line = bytearray(mask_stride)
        for x, a in enumerate(alphas):
            if a == 0:  # transparent pixels are also marked in the AND mask for old readers
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + bytes(mask)


def encode(surfaces):
    """Returns the bytes of an .ico holding the given square surfaces (sizes 1..256)."""
    payloads = []
    for surf in surfaces:
        size = surf.get_width()
        if size >= 256:
            buf = io.BytesIO()
            surf.write_to_png(buf)
            payloads.append((size, buf.getvalue()))
        else:
            payloads.append((size, _dib(surf)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(payloads)))
    offset = 6 + 16 * len(payloads)
    for size, data in payloads:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in payloads:
        out += data
    return bytes(out)

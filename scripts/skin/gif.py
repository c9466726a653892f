"""A small GIF89a writer: indexed frames, one global colour table, LZW compression, endless loop."""

import struct


def _lzw(indices, min_code_size):
    """Compresses a sequence of colour indices into GIF LZW data (before sub-blocking)."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, size):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    code_size = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, code_size)
    prefix = indices[0]
    for value in indices[1:]:
        key = (prefix << 8) | value
        found = table.get(key)
        if found is not None:
            prefix = found
            continue
        emit(prefix, code_size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            # The decoder adds its entry one code later, so it widens its codes once it has
            # assigned code 1 << code_size; that is when our next code passes that value.
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear, code_size)
            table = {}
            next_code = end + 1
            code_size = min_code_size + 1
        prefix = value
    emit(prefix, code_size)
    emit(end, code_size)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def _sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def encode(width, height, palette, frames, delay_cs):
    """Returns the bytes of an endlessly looping animated GIF.

    palette: up to 256 (r, g, b) tuples; frames: sequences of width * height palette indices;
    delay_cs: delay of every frame in hundredths of a second. Raises ValueError on bad input.
    """
    if not frames or len(palette) == 0 or len(palette) > 256:
        raise ValueError("a GIF needs at least one frame and 1 to 256 colours")
    bits = max(1, (len(palette) - 1).bit_length())
    table_size = 1 << bits
    colours = list(palette) + [(0, 0, 0)] * (table_size - len(palette))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0)
    for r, g, b in colours:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_code_size = max(2, bits)
    for frame in frames:
        if len(frame) != width * height:
            raise ValueError("frame size does not match the picture size")
        if max(frame) >= len(palette):
            raise ValueError("frame uses a colour index outside the palette")
        # Graphic control: dispose to background is not needed, each frame covers everything.
        out += b"\x21\xF9\x04" + struct.pack("<BHB", 0x04, delay_cs, 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        out.append(min_code_size)
        out += _sub_blocks(_lzw(bytes(frame), min_code_size))
    out.append(0x3B)
    return bytes(out)

#!/usr/bin/env python3
"""Makes the pictures of the pictures gallery (run it in this folder; the files are kept).

Written with zlib alone, every pixel either opaque or transparent:
  pictures-arrow.png   12 x 8, an arrow pointing right (red) with a blue tail, on transparency:
                       flips and placements show at a glance
  pictures-tile.png    16 x 16, a checker of 4-pixel squares
  pictures-frame.png   9 x 9, a nine-grid whose nine slices each have a colour of their own
  pictures-grey.png    16 x 8, a grey ramp with transparent corners, for tints
  pictures-frames.png  48 x 16, three frames (red, green, blue, each with a mark of its own) and a
                       "pAni" chunk declaring 3 frames of 100 ms
  richtext-icon.png    64 x 16, a hyperlink icon strip of four states (blue, light blue, dark
                       blue, grey), each a square with a white dot in its middle
"""
import struct
import zlib

CLEAR = (0, 0, 0, 0)


def opaque(rgb):
    return (rgb[0], rgb[1], rgb[2], 255)


def save(name, width, height, pixel, frames=None):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    extra = chunk(b"pAni", struct.pack("<ii", frames[0], frames[1])) if frames else b""
    with open(name, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(rows)) +
                  chunk(b"IEND", b""))


def arrow(x, y):
    if x < 2 and 2 <= y <= 5:
        return opaque((32, 48, 160))  # the tail
    if 2 <= x < 7 and 3 <= y <= 4:
        return opaque((208, 64, 32))  # the shaft
    reach = x - 7  # the head narrows to the right
    if 0 <= reach <= 4 and reach <= y <= 7 - reach:
        return opaque((208, 64, 32))
    return CLEAR


def tile(x, y):
    return opaque((32, 128, 192)) if (x // 4 + y // 4) % 2 == 0 else opaque((240, 192, 64))


SLICES = [[(200, 40, 40), (40, 160, 40), (40, 40, 200)],
          [(220, 200, 40), (200, 40, 200), (40, 200, 200)],
          [(250, 250, 250), (128, 128, 128), (20, 20, 20)]]


def frame(x, y):
    column = 0 if x < 4 else 1 if x == 4 else 2
    row = 0 if y < 4 else 1 if y == 4 else 2
    return opaque(SLICES[row][column])


def grey(x, y):
    if (x in (0, 15)) and (y in (0, 7)):
        return CLEAR
    value = 30 + 13 * x + 2 * y
    return opaque((value, value, value))


FRAME_COLOURS = [(224, 48, 48), (48, 160, 64), (48, 80, 224)]


def frames(x, y):
    index, inner = divmod(x, 16)
    # Each frame carries a white mark at its own height, so frames differ in shape as well.
    if 2 <= inner < 14 and index * 4 + 2 <= y < index * 4 + 4:
        return opaque((255, 255, 255))
    return opaque(FRAME_COLOURS[index])


save("pictures-arrow.png", 12, 8, arrow)
save("pictures-tile.png", 16, 16, tile)
save("pictures-frame.png", 9, 9, frame)
save("pictures-grey.png", 16, 8, grey)
save("pictures-frames.png", 48, 16, frames, frames=(3, 10))


ICON_COLOURS = [(0, 0, 255), (0, 136, 255), (0, 0, 128), (128, 128, 128)]


def icon(x, y):
    index, inner = divmod(x, 16)
    if 6 <= inner < 10 and 6 <= y < 10:
        return opaque((255, 255, 255))
    return opaque(ICON_COLOURS[index])


save("richtext-icon.png", 64, 16, icon)


#!/usr/bin/env python3
"""Makes the skins of the controls gallery (run it in this folder; the files are kept).

Written with zlib alone:
  button.png       400 x 30, five 80-pixel slices: normal (light grey), hover (light blue),
                   pushed (dark blue), disabled (pale grey), default (blue-edged), each with a
                   one-pixel darker frame so the nine-grid shows its edges
  checkbox.png     128 x 16, eight 16 x 16 frames: 0 empty box, 1 ticked box, 2-5 unused (grey),
                   6 empty disabled box, 7 ticked disabled box
  radiobutton.png  128 x 16, the same frames with round marks
  progress.png     300 x 20, the left half the track (grey), the right half the fill (green)
"""
import struct
import zlib

CLEAR = (0, 0, 0, 0)


def save(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(name, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def button(x, y):
    fills = [(224, 224, 224), (200, 220, 255), (90, 120, 200), (240, 240, 240), (210, 225, 255)]
    edges = [(120, 120, 120), (80, 120, 200), (40, 60, 120), (190, 190, 190), (30, 80, 200)]
    slice_, sx = divmod(x, 80)
    edge = sx == 0 or sx == 79 or y == 0 or y == 29
    if slice_ == 4 and (sx in (1, 78) or y in (1, 28)):
        edge = True
    return (*(edges[slice_] if edge else fills[slice_]), 255)


def mark(round_):
    def pixel(x, y):
        frame, fx = divmod(x, 16)
        if frame in (2, 3, 4, 5):
            return (160, 160, 160, 255)
        disabled = frame in (6, 7)
        ticked = frame in (1, 7)
        ink = (170, 170, 170, 255) if disabled else (40, 40, 40, 255)
        if round_:
            d = (fx - 7.5) ** 2 + (y - 7.5) ** 2
            if d > 7.5 ** 2:
                return CLEAR
            if d > 6 ** 2:
                return ink
            if ticked and d < 3 ** 2:
                return ink
            return (255, 255, 255, 255)
        if fx in (0, 15) or y in (0, 15):
            return ink
        if ticked and 4 <= fx <= 11 and 4 <= y <= 11:
            return ink
        return (255, 255, 255, 255)
    return pixel


def progress(x, y):
    if x < 150:
        return (120, 120, 120, 255) if y in (0, 19) or x in (0, 149) else (200, 200, 200, 255)
    return (20, 120, 40, 255) if y in (0, 19) else (60, 180, 80, 255)


save("button.png", 400, 30, button)
save("checkbox.png", 128, 16, mark(False))
save("radiobutton.png", 128, 16, mark(True))
save("progress.png", 300, 20, progress)

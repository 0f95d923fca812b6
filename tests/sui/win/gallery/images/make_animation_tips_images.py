#!/usr/bin/env python3
"""Makes the pictures of the animation-and-tips gallery (run it in this folder; the files are kept).

Written with zlib alone: a speech bubble (a nine-grid of 24 x 24: a white body, a blue border and
transparent corners), its arrows pointing left, right, up and down, and a progress-bar skin (an
empty track and a green filling side by side).
"""
import struct
import zlib

BLUE = (40, 80, 160, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def save(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(name, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bubble(x, y):
    # Corners cut by a radius of 5 around (5, 5) and its mirrors; a 2-pixel border inside.
    cx = min(x, 23 - x)
    cy = min(y, 23 - y)
    if cx < 5 and cy < 5:
        d = (5 - cx - 0.5) ** 2 + (5 - cy - 0.5) ** 2
        if d > 25:
            return CLEAR
        if d > 9:
            return BLUE
        return WHITE
    return BLUE if cx < 2 or cy < 2 else WHITE


save("tips-bubble.png", 24, 24, bubble)


def arrow(length, breadth, tip_at):
    # A triangle with its point on one side: `tip_at(x, y)` gives (distance from the point,
    # distance from the middle line) for a pixel.
    def pixel(x, y):
        along, across = tip_at(x, y)
        half = along * (breadth / 2) / length
        if across > half + 0.5:
            return CLEAR
        return BLUE if across > half - 1.5 or along < 1.5 else WHITE

    return pixel


mid = 12 / 2 - 0.5
save("tips-arrow-left.png", 16, 12, arrow(16, 12, lambda x, y: (x + 0.5, abs(y - mid))))
save("tips-arrow-right.png", 16, 12, arrow(16, 12, lambda x, y: (15.5 - x, abs(y - mid))))
save("tips-arrow-up.png", 12, 16, arrow(16, 12, lambda x, y: (y + 0.5, abs(x - mid))))
save("tips-arrow-down.png", 12, 16, arrow(16, 12, lambda x, y: (15.5 - y, abs(x - mid))))


def skin(x, y):
    # Two halves of 20 x 14: a grey track and a green filling, each with a dark one-pixel border.
    local = x % 20
    edge = local == 0 or local == 19 or y == 0 or y == 13
    if x < 20:
        return (90, 90, 90, 255) if edge else (230, 230, 230, 255)
    return (20, 100, 30, 255) if edge else (60, 190, 80, 255)


save("tips-progress.png", 40, 14, skin)

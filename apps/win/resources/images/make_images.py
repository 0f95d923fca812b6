#!/usr/bin/python3
"""Draws the wizard's pictures (flat pictograms) and writes them as RGBA PNG files.

Standard library only: a small canvas of filled shapes, written with zlib. Run by hand after a
change (make_images.py apps/win/resources/images): the pictures are committed beside it, so that
this folder is itself a resources folder.
"""
import struct
import sys
import zlib

BLUE = (32, 58, 128, 255)
LIGHT = (208, 220, 244, 255)
GREY = (96, 96, 96, 255)
DARK = (40, 40, 40, 255)
WHITE = (255, 255, 255, 255)
GREEN = (32, 160, 64, 255)
YELLOW = (236, 192, 32, 255)
ORANGE = (232, 128, 32, 255)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def plot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.plot(x, y, colour)

    def circle(self, cx, cy, r, colour):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.plot(x, y, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour)

    def triangle(self, points, colour):
        (ax, ay), (bx, by), (cx, cy) = points

        def side(px, py, qx, qy, x, y):
            return (qx - px) * (y - py) - (qy - py) * (x - px)

        for y in range(self.height):
            for x in range(self.width):
                d1, d2, d3 = side(ax, ay, bx, by, x, y), side(bx, by, cx, cy, x, y), side(cx, cy, ax, ay, x, y)
                if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
                    self.plot(x, y, colour)

    def png(self):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def logo():
    c = Canvas(32, 32)
    c.circle(15.5, 15.5, 15, WHITE)
    c.circle(15.5, 15.5, 12, BLUE)
    for r in (9, 6):
        c.circle(15.5, 19, r, WHITE)
        c.circle(15.5, 19, r - 1.5, BLUE)
    c.rect(4, 20, 28, 30, BLUE)
    c.circle(15.5, 19, 2, WHITE)
    return c


def router():
    c = Canvas(96, 96)
    c.line(26, 50, 18, 14, 4, GREY)
    c.line(70, 50, 78, 14, 4, GREY)
    c.rect(8, 50, 88, 76, BLUE)
    c.rect(8, 74, 88, 78, DARK)
    for i, colour in enumerate((GREEN, GREEN, YELLOW)):
        c.circle(22 + i * 10, 63, 3, colour)
    c.rect(62, 58, 80, 68, LIGHT)
    return c


def modem():
    c = Canvas(96, 96)
    c.rect(14, 30, 82, 78, GREY)
    c.rect(18, 34, 78, 74, LIGHT)
    for i in range(4):
        c.circle(30 + i * 12, 50, 3, GREEN if i < 3 else ORANGE)
    c.rect(26, 62, 70, 66, DARK)
    return c


def computer():
    c = Canvas(96, 96)
    c.rect(12, 14, 84, 62, DARK)
    c.rect(16, 18, 80, 58, LIGHT)
    c.rect(42, 62, 54, 72, GREY)
    c.rect(26, 72, 70, 78, GREY)
    return c


def cable():
    c = Canvas(96, 96)
    c.line(14, 70, 40, 40, 6, YELLOW)
    c.line(40, 40, 58, 56, 6, YELLOW)
    c.line(58, 56, 80, 26, 6, YELLOW)
    c.rect(6, 66, 22, 84, GREY)
    c.rect(72, 12, 88, 30, GREY)
    return c


def warning():
    c = Canvas(48, 48)
    c.triangle([(24, 3), (45, 43), (3, 43)], ORANGE)
    c.rect(22, 15, 27, 32, WHITE)
    c.rect(22, 35, 27, 40, WHITE)
    return c


def hint_met():
    c = Canvas(12, 12)
    c.line(2, 6, 5, 9, 2, GREEN)
    c.line(5, 9, 10, 2, 2, GREEN)
    return c


def progress_bar():
    # The progress bar's skin: the empty track on the left half, the fill on the right, each drawn
    # as a nine-grid (odd sizes, so that one middle column and row stretch and the edges stay sharp).
    c = Canvas(14, 7)
    for left, edge, inside in ((0, (150, 160, 180, 255), (232, 236, 244, 255)), (7, (24, 44, 100, 255), BLUE)):
        c.rect(left, 0, left + 7, 7, edge)
        c.rect(left + 1, 1, left + 6, 6, inside)
        for x, y in ((left, 0), (left + 6, 0), (left, 6), (left + 6, 6)):
            c.plot(x, y, (0, 0, 0, 0))
    return c


PICTURES = {"Logo.png": logo, "Router.png": router, "Modem.png": modem, "Computer.png": computer,
            "Cable.png": cable, "Warning.png": warning, "HintMet.png": hint_met, "ProgressBar.png": progress_bar}


def main(folder):
    for name, draw in PICTURES.items():
        with open(f"{folder}/{name}", "wb") as out:
            out.write(draw().png())


if __name__ == "__main__":
    main(sys.argv[1])

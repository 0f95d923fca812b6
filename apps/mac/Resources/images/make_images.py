#!/usr/bin/python3
"""Draws the Mac program's skins and writes them as RGBA PNG files.

Standard library only: shapes are sampled 4 x 4 times a pixel (smooth edges) and written with
zlib. Run by hand after a change (make_images.py apps/mac/Resources/images): the pictures are
committed beside it, so that the bundle build only copies them.

  button.png             the push button, five 21 x 24 slices side by side: normal, hover,
                         pushed, disabled, default. Each slice is drawn as a nine-grid (the middle
                         column and row stretch, the corners keep their size): the rounded bezel
                         fills rows 0-22, a soft shadow row 23.
  popup.background.png   a sheet: light grey with a darker edge and the shadow of the window's
                         title bar along its top, opaque to its corners; 41 x 41, a nine-grid too.
  popup_mac.png          the same picture under the name the screen gallery asks for.
  checkbox.png           the check box's mark, eight 18 x 16 frames side by side: unchecked,
                         checked, then unchecked and checked again (hover), unchecked and checked
                         pushed, unchecked and checked disabled. The box is 14 x 14 at the frame's
                         left; the four columns beside it are the gap to the box's text.
  radiobutton.png        the radio button's mark, the same eight frames with a round box and a dot.
"""
import os
import struct
import sys
import zlib

SAMPLES = 4


def save(path, width, height, pixels):
    rows = b"".join(b"\0" + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def inside_rounded(x, y, left, top, right, bottom, radius):
    """Whether the point lies in the rectangle [left, right) x [top, bottom) with rounded corners."""
    if x < left or x >= right or y < top or y >= bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def coverage(x, y, shape):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def over(top, alpha, below):
    """`top` (opaque colour) with `alpha` over the premultiplied-free RGBA `below`."""
    below_alpha = below[3] / 255
    out_alpha = alpha + below_alpha * (1 - alpha)
    if out_alpha <= 0:
        return (0, 0, 0, 0)
    rgb = tuple(round((top[i] * alpha + below[i] * below_alpha * (1 - alpha)) / out_alpha) for i in range(3))
    return (*rgb, round(out_alpha * 255))


# (top fill, bottom fill, edge) of each slice: normal, hover, pushed, disabled, default.
BUTTON_LOOKS = [
    ((255, 255, 255), (232, 232, 232), (150, 150, 150)),
    ((255, 255, 255), (236, 240, 246), (138, 146, 160)),
    ((150, 186, 236), (92, 140, 216), (58, 92, 160)),
    ((250, 250, 250), (242, 242, 242), (200, 200, 200)),
    ((214, 232, 252), (140, 188, 244), (74, 120, 196)),
]
SLICE_W, SLICE_H, RADIUS = 21, 24, 5


def button_slice(look):
    top, bottom, edge = look
    body = (0.5, 0.5, SLICE_W - 0.5, SLICE_H - 1.5)
    pixels = []
    for y in range(SLICE_H):
        for x in range(SLICE_W):
            pixel = (0, 0, 0, 0)
            # The shadow: the bezel's outline one row lower, faint.
            shadow = coverage(x, y, lambda px, py: inside_rounded(px, py - 1, *body, RADIUS))
            pixel = over((0, 0, 0), shadow * 0.12, pixel)
            outer = coverage(x, y, lambda px, py: inside_rounded(px, py, *body, RADIUS))
            pixel = over(edge, outer, pixel)
            inner = coverage(x, y, lambda px, py: inside_rounded(px, py, body[0] + 1, body[1] + 1, body[2] - 1,
                                                                 body[3] - 1, RADIUS - 1))
            t = min(max((y - 1) / (SLICE_H - 4), 0), 1)
            fill = mix(top, bottom, t)
            # A brighter upper half, as a glossy bezel has.
            if y < SLICE_H // 2:
                fill = mix(fill, (255, 255, 255), 0.25)
            pixel = over(fill, inner, pixel)
            pixels.append(pixel)
    return pixels


def button_strip():
    slices = [button_slice(look) for look in BUTTON_LOOKS]
    width = SLICE_W * len(slices)
    pixels = []
    for y in range(SLICE_H):
        for s in slices:
            pixels.extend(s[y * SLICE_W:(y + 1) * SLICE_W])
    return width, SLICE_H, pixels


SHEET = 41


def sheet_background():
    face = (236, 236, 236)
    edge = (160, 160, 160)
    pixels = []
    # Opaque to the corners: the panel that shows it has no background of its own, and the window
    # under a sheet shows through nothing.
    for y in range(SHEET):
        for x in range(SHEET):
            inner = coverage(x, y, lambda px, py: inside_rounded(px, py, 1, -8, SHEET - 1, SHEET - 1, 2))
            pixel = over(edge, 1.0, (0, 0, 0, 0))
            # The title bar's shadow falls on the sheet's top rows.
            shade = max(0.0, 1 - y / 6) * 0.22
            pixel = over(mix(face, (0, 0, 0), shade), inner, pixel)
            pixels.append(pixel)
    return SHEET, SHEET, pixels


# (top fill, bottom fill, edge, mark) of a mark's frames: off, on, off pushed, on pushed, off
# disabled, on disabled. An "on" box is the selected blue, as the default button.
MARK_LOOKS = {
    "off": ((255, 255, 255), (226, 226, 226), (128, 128, 128), None),
    "on": ((176, 208, 246), (84, 140, 222), (56, 92, 164), (20, 28, 44)),
    "off pushed": ((210, 210, 210), (186, 186, 186), (110, 110, 110), None),
    "on pushed": ((120, 166, 232), (58, 108, 196), (40, 70, 140), (12, 18, 30)),
    "off disabled": ((250, 250, 250), (240, 240, 240), (196, 196, 196), None),
    "on disabled": ((228, 236, 246), (206, 220, 240), (180, 192, 212), (150, 156, 168)),
}
MARK_FRAMES = ["off", "on", "off", "on", "off pushed", "on pushed", "off disabled", "on disabled"]
MARK_W, MARK_H, BOX = 18, 16, 14


def near_segment(px, py, a, b, width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2 <= width * width


def mark_frame(look, round_box):
    top, bottom, edge, mark = MARK_LOOKS[look]
    left, upper = 0.5, (MARK_H - BOX) / 2
    right, lower = left + BOX - 1, upper + BOX - 1
    radius = (BOX - 1) / 2 if round_box else 3

    def box(px, py, inset=0.0):
        return inside_rounded(px, py, left + inset, upper + inset, right - inset, lower - inset, max(radius - inset, 0.5))

    def tick(px, py):
        # A check mark: a short stroke down to the right, then a long one up.
        return near_segment(px, py, (left + 3.2, upper + 6.8), (left + 5.6, upper + 9.6), 1.1) or \
            near_segment(px, py, (left + 5.6, upper + 9.6), (left + 10.4, upper + 2.6), 1.1)

    def dot(px, py):
        cx, cy = (left + right) / 2, (upper + lower) / 2
        return (px - cx) ** 2 + (py - cy) ** 2 <= 2.6 ** 2

    pixels = []
    for y in range(MARK_H):
        for x in range(MARK_W):
            pixel = (0, 0, 0, 0)
            pixel = over(edge, coverage(x, y, box), pixel)
            t = min(max((y - upper) / BOX, 0), 1)
            fill = mix(top, bottom, t)
            if y < MARK_H // 2:
                fill = mix(fill, (255, 255, 255), 0.2)
            pixel = over(fill, coverage(x, y, lambda px, py: box(px, py, 1.0)), pixel)
            if mark:
                pixel = over(mark, coverage(x, y, dot if round_box else tick), pixel)
            pixels.append(pixel)
    return pixels


def mark_strip(round_box):
    frames = [mark_frame(look, round_box) for look in MARK_FRAMES]
    pixels = []
    for y in range(MARK_H):
        for frame in frames:
            pixels.extend(frame[y * MARK_W:(y + 1) * MARK_W])
    return MARK_W * len(frames), MARK_H, pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    save(os.path.join(folder, "button.png"), *button_strip())
    sheet = sheet_background()
    save(os.path.join(folder, "popup.background.png"), *sheet)
    save(os.path.join(folder, "popup_mac.png"), *sheet)
    save(os.path.join(folder, "checkbox.png"), *mark_strip(False))
    save(os.path.join(folder, "radiobutton.png"), *mark_strip(True))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws tools/gdi-demo's scene with PIL, from the same numbers, as an independent reference.

Usage: reference.py SCENE OUT  (writes OUT/ref-window.png and OUT/ref-screen.png)

Every shape follows the platform's rules as the stand-in documents them: rectangles exclude their
right and bottom edges; gradients run from the first to the last column (or row) in 16-bit channels,
the quotient truncated; triangles take the pixels whose centres lie inside (top-left rule) with
their colours interpolated at the centres; the blend is premultiplied OVER with a constant alpha,
each product rounded to nearest; rounded frames take their 7 x 7 corners from the framework's two
grids; the fixed font's glyphs are blocks. The DejaVu text is drawn with PIL's own renderer and is
not expected to match pixel for pixel. Every list of shapes may be left out of a scene.
"""
import json
import sys

from PIL import Image, ImageDraw, ImageFont


def rgb(text):
    return (int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16))


def tdiv(a, b):
    """Integer division truncated toward zero, as C++ divides."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def fill(image, rect, colour):
    left, top, right, bottom = rect
    left, top = max(left, 0), max(top, 0)
    right, bottom = min(right, image.width), min(bottom, image.height)
    if right > left and bottom > top:
        ImageDraw.Draw(image).rectangle([left, top, right - 1, bottom - 1], fill=colour)


def gradient_rect(image, rect, first, last, horizontal):
    left, top, right, bottom = rect
    n = (right - left) if horizontal else (bottom - top)
    pixels = image.load()
    for i in range(n):
        colour = tuple(((f << 8) + (tdiv(((l - f) << 8) * i, n - 1) if n > 1 else 0)) >> 8 for f, l in zip(first, last))
        if horizontal:
            for y in range(top, bottom):
                pixels[left + i, y] = colour
        else:
            for x in range(left, right):
                pixels[x, top + i] = colour


def triangle(image, vertices):
    points = [(2 * x, 2 * y) for x, y, _ in vertices]
    colours = [[c << 8 for c in colour] for _, _, colour in vertices]

    def edge(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    area = edge(points[0], points[1], *points[2])
    if area == 0:
        return
    if area < 0:
        points[1], points[2] = points[2], points[1]
        colours[1], colours[2] = colours[2], colours[1]
        area = -area
    opposite = [(1, 2), (2, 0), (0, 1)]
    top_left = []
    for a, b in opposite:
        nx, ny = -(points[b][1] - points[a][1]), points[b][0] - points[a][0]
        top_left.append(nx > 0 or (nx == 0 and ny > 0))
    xs, ys = [p[0] // 2 for p in points], [p[1] // 2 for p in points]
    pixels = image.load()
    for y in range(max(min(ys), 0), min(max(ys), image.height)):
        for x in range(max(min(xs), 0), min(max(xs), image.width)):
            weights = []
            for i, (a, b) in enumerate(opposite):
                w = edge(points[a], points[b], 2 * x + 1, 2 * y + 1)
                if not (w > 0 or (w == 0 and top_left[i])):
                    break
                weights.append(w)
            else:
                pixels[x, y] = tuple((sum(w * c[k] for w, c in zip(weights, colours)) // area) >> 8 for k in range(3))


def mix(a, b, w):
    return tuple((w * x + (255 - w) * y) // 255 for x, y in zip(a, b))


# The rounded frame's corner, as the bottom-right one: whether each pixel lies inside the frame
# and how much of the frame colour it keeps out (0 all frame, 255 none).
CORNER_INSIDE = {
    False: ["1111111", "1111111", "1111110", "1111110", "1111100", "1111000", "1100000"],
    True: ["1111111", "1111111", "1111111", "1111110", "1111110", "1111100", "1110000"],
}
CORNER_WEIGHT = {
    False: [[255, 255, 255, 255, 255, 255, 0], [255, 255, 255, 255, 255, 255, 0], [255, 255, 255, 255, 255, 0, 255],
            [255, 255, 255, 255, 255, 0, 255], [255, 255, 255, 255, 0, 255, 255], [255, 255, 0, 0, 255, 255, 255],
            [0, 0, 255, 255, 255, 255, 255]],
    True: [[255, 255, 255, 255, 255, 255, 0], [255, 255, 255, 255, 255, 255, 0], [255, 255, 255, 255, 255, 192, 63],
           [255, 255, 255, 255, 255, 111, 144], [255, 255, 255, 255, 132, 45, 249], [255, 255, 192, 111, 45, 228, 255],
           [0, 0, 63, 144, 249, 255, 255]],
}


def rounded_frame(image, spec):
    left, top, right, bottom = spec["rect"]
    frame = rgb(spec["frame"]) if spec["frame"] else None
    inside = rgb(spec["fill"]) if spec["fill"] else None
    if right - left < 14 or bottom - top < 14:
        if inside:
            fill(image, [left, top, right, bottom], inside)
        if frame:
            for edge in ([left, top, left + 1, bottom], [left, top, right, top + 1], [right - 1, top, right, bottom],
                         [left, bottom - 1, right, bottom]):
                fill(image, edge, frame)
        return
    if not frame and not inside:
        return
    frame = frame or inside
    if inside:
        fill(image, [left, top + 7, right, bottom - 7], inside)
        fill(image, [left + 7, top, right - 7, bottom], inside)
    for edge in ([left, top + 7, left + 1, bottom - 7], [left + 7, top, right - 7, top + 1],
                 [right - 1, top + 7, right, bottom - 7], [left + 7, bottom - 1, right - 7, bottom]):
        fill(image, edge, frame)
    smooth = spec["antialiased"]
    pixels = image.load()
    for cell_x, cell_y, mirror_x, mirror_y in ((left, top, True, True), (right - 7, top, False, True),
                                                (right - 7, bottom - 7, False, False), (left, bottom - 7, True, False)):
        for r in range(7):
            for c in range(7):
                weight = CORNER_WEIGHT[smooth][r][c]
                filled = CORNER_INSIDE[smooth][r][c] == "1" and inside is not None
                at = (cell_x + (6 - c if mirror_x else c), cell_y + (6 - r if mirror_y else r))
                if weight == 0:
                    pixels[at] = frame
                elif weight == 255:
                    if filled:
                        pixels[at] = inside
                else:
                    base = inside if filled else pixels[at]
                    pixels[at] = tuple((b * weight + f * (255 - weight)) // 255 for b, f in zip(base, frame))


def round255(value):
    return (value * 2 + 255) // 510


def draw_window(scene):
    window = scene["window"]
    image = Image.new("RGB", (window["width"], window["height"]), rgb(window["background"]))
    for r in scene.get("rectangles", []):
        fill(image, r["rect"], rgb(r["color"]))
    for f in scene.get("frames", []):
        left, top, right, bottom = f["rect"]
        colour = rgb(f["color"])
        for edge in ([left, top, right, top + 1], [left, bottom - 1, right, bottom], [left, top, left + 1, bottom],
                     [right - 1, top, right, bottom]):
            fill(image, edge, colour)
    for rounded in [scene["roundedRegion"]] if "roundedRegion" in scene else []:
        left, top, right, bottom = rounded["rect"]
        for dl, dt, dr, db in ((0, 5, 0, 5), (1, 3, 1, 3), (2, 2, 2, 2), (3, 1, 3, 1), (5, 0, 5, 0)):
            fill(image, [left + dl, top + dt, right - dr, bottom - db], rgb(rounded["color"]))
    for g in scene.get("gradients", []):
        rect, first, last = g["rect"], rgb(g["from"]), rgb(g["to"])
        if g["direction"] != "diagonal":
            gradient_rect(image, rect, first, last, g["direction"] == "horizontal")
            continue
        left, top, right, bottom = rect
        h, w = bottom - top, right - left
        weight = 255 * h * h // (h * h + w * w)
        corners = [(left, top, first), (right, top, mix(first, last, weight)), (right, bottom, last),
                   (left, bottom, mix(last, first, weight))]
        triangle(image, [corners[0], corners[1], corners[2]])
        triangle(image, [corners[0], corners[3], corners[2]])
    if "stretch" in scene:
        stretch = scene["stretch"]
        source = Image.new("RGB", (2, 2))
        for y in range(2):
            for x in range(2):
                source.putpixel((x, y), rgb(stretch["pixels"][y][x]))
        image.paste(source.resize((stretch["size"], stretch["size"]), Image.NEAREST), tuple(stretch["at"]))
    blend = scene.get("alphaBlend", {"at": [0, 0], "width": 0, "height": 0, "color": "#000000", "alpha": 0})
    colour, k = rgb(blend["color"]), blend["alpha"]
    pixels = image.load()
    for y in range(blend["height"]):
        for x in range(blend["width"]):
            alpha = x * 255 // (blend["width"] - 1)
            source = [round255(round255(c * alpha) * k) for c in colour]
            cover = round255(alpha * k)
            at = (blend["at"][0] + x, blend["at"][1] + y)
            under = pixels[at]
            pixels[at] = tuple(min(255, s + round255(d * (255 - cover))) for s, d in zip(source, under))
    for spec in scene.get("roundedFrames", []):
        rounded_frame(image, spec)
    for t in scene.get("dejavuText", []):
        bold = t["weight"] >= 600
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans%s.ttf" % ("-Bold" if bold else ""),
                                  abs(t["height"]))
        left, top, right, bottom = t["box"]
        ascent, descent = font.getmetrics()
        y = top + (bottom - top - ascent - descent) // 2
        ImageDraw.Draw(image).text((left, y), t["text"].replace("&", ""), fill=rgb(t["color"]), font=font)
    for t in scene.get("fixedText", []):
        em = abs(t["height"]) or 12
        advance, ascent = (em + 1) // 2, em - em // 5
        x, top = t["at"]
        for ch in t["text"]:
            if not ch.isspace():
                width = advance if t["weight"] >= 600 else advance - 1
                fill(image, [x, top + 1, x + width, top + ascent], rgb(t["color"]))
            x += advance
    return image


def draw_screen(scene, window_image):
    screen = scene["screen"]
    image = Image.new("RGB", (screen["width"], screen["height"]), rgb(screen["desktop"]))
    band_top = screen["height"] - screen["taskbarHeight"]
    fill(image, [0, band_top, screen["width"], screen["height"]], rgb(screen["taskbarFace"]))
    fill(image, [0, band_top, screen["width"], band_top + 1], rgb(screen["taskbarLine"]))
    image.paste(window_image, (scene["window"]["x"], scene["window"]["y"]))
    return image


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        scene = json.load(f)
    window = draw_window(scene)
    window.save(sys.argv[2] + "/ref-window.png")
    if "screen" in scene:
        draw_screen(scene, window).save(sys.argv[2] + "/ref-screen.png")


if __name__ == "__main__":
    main()

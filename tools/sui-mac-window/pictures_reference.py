"""The pictures of a screen as the Mac framework promises to draw them, for reference.py.

For every Image element with an Id whose layout line gives its view's pixels, the picture file
named by its ImageId (beside the screen) is read with PIL and drawn from the framework's rules,
written here independently:
- the image id's parameters ("name?Property=value,...") apply unless the element sets the
  property itself; TintColor is a colour (Lighten and Darken are not drawn here);
- mirrors, then the frame (the first one; animated pictures are left out: their frame depends on
  the clock), the tint: each opaque pixel takes the tint's hue and saturation and keeps its
  luminosity (the non-separable colour blend, computed in single precision as the blend is);
- placement: Center, Stretch, Tile and NineGrid on each axis, tiles from the view's bottom-left
  corner, each tile's edges rounded to whole pixels and each pixel taking the picture's pixel
  under its centre; a nine-grid cuts the whole picture into corners that keep their size and a
  middle column and row that stretch, when the view is at least the picture's size;
- opacity: Opacity, or DisabledOpacity (64) for a disabled element, laid over the element's
  background colour, or the nearest enclosing element's when it has none.
Opaque pixels are claimed; transparent ones show what lies under them.
"""
import math
import os
import re
import struct
import xml.etree.ElementTree as ElementTree

from PIL import Image

LINE = re.compile(r"^\s*Image#(\S+) .*window=(-?[\d.]+),(-?[\d.]+),(-?[\d.]+),(-?[\d.]+)")
MODES = {"Center": 0, "Stretch": 1, "Tile": 2, "NineGrid": 3}


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


ONE_255 = f32(1.0 / 255.0)
ONE_65535 = f32(1.0 / 65535.0)
K_RED, K_GREEN, K_BLUE = f32(0.3), f32(0.59), f32(0.11)
FLT_MIN = 1.17549435e-38


def luminosity(c):
    return f32(f32(f32(c[0] * K_RED) + f32(c[1] * K_GREEN)) + f32(c[2] * K_BLUE))


def clip_colour(c, a):
    lum, low, high = luminosity(c), min(c), max(c)
    if low < 0.0:
        t = f32(lum - low)
        if -FLT_MIN < t < FLT_MIN:
            c = [0.0, 0.0, 0.0]
        else:
            c = [f32(lum + f32(f32(f32(v - lum) * lum) / t)) for v in c]
    if high > a:
        t = f32(high - lum)
        if -FLT_MIN < t < FLT_MIN:
            c = [a, a, a]
        else:
            c = [f32(lum + f32(f32(f32(v - lum) * f32(a - lum)) / t)) for v in c]
    return c


def to_byte(value):
    value = min(max(value, 0.0), 1.0)
    u = int(f32(value * 256.0))
    return u - (u >> 8)


def tint_pixel(pixel, tint):
    """An opaque pixel under the colour blend of an opaque tint, as the 8-bit result."""
    sa = f32(f32(65535.0) * ONE_65535)
    sc = [f32(f32(v * 257.0) * ONE_65535) for v in tint]
    ma = f32(255.0 * ONE_255)  # the fill's coverage
    sa = f32(sa * ma)
    sc = [f32(sc[0] * ma), f32(f32(sc[1] * ma) * ma), sc[2]]  # as the blend applies coverage
    da = f32(pixel[3] * ONE_255)
    dc = [f32(v * ONE_255) for v in pixel[:3]]
    res = [f32(v * da) for v in sc]
    shift = f32(f32(luminosity(dc) * sa) - luminosity(res))
    res = clip_colour([f32(v + shift) for v in res], f32(sa * da))
    out = [f32(f32(f32(f32(1.0 - sa) * d) + f32(f32(1.0 - da) * s)) + r) for d, s, r in zip(dc, sc, res)]
    alpha = f32(f32(sa + da) - f32(sa * da))
    return tuple(to_byte(v) for v in out) + (to_byte(alpha),)


def parse_colour(text):
    found = re.fullmatch(r"#([0-9A-Fa-f]{6})", text or "")
    return tuple(int(found.group(1)[i:i + 2], 16) for i in (0, 2, 4)) if found else None


def declared_frames(path):
    with open(path, "rb") as f:
        data = f.read()
    count, at = 1, 8
    while at + 12 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        if kind == b"pAni" and length >= 8:
            count = max(struct.unpack("<i", data[at + 8:at + 12])[0], 1)
        if kind == b"IEND":
            break
        at += 12 + length
    return count


def properties_of(element):
    """The element's own properties, then the image id's parameters where it has none."""
    own = dict(element.attrib)
    text = own.get("ImageId", "")
    name, _, rest = text.partition("?")
    extra = {}
    for pair in rest.split(",") if rest else []:
        key, equals, value = pair.partition("=")
        if equals and key and value:
            extra[key] = value
    for key, value in extra.items():
        if key not in own and key not in ("Width", "Height", "VgaColor"):
            own[key] = value
    return name, own


def tiles(frame_w, frame_h, view_w, view_h, hmode, vmode):
    w = view_w if hmode in (1, 3) else frame_w
    h = view_h if vmode in (1, 3) else frame_h
    row = col = 0
    while True:
        x = col * w if hmode == 2 else max(0.0, view_w / 2 - w / 2) if hmode == 0 else 0.0
        y = row * h if vmode == 2 else 0.0
        if vmode == 0:
            y = view_h / 2 - h / 2
            if y < 0:
                y = view_h - h
        yield (x, y, w, h)
        if hmode == 2 and w > 0:
            col += 1
            if col * w < view_w:
                continue
            col = 0
        if vmode == 2 and h > 0:
            row += 1
            if row * h < view_h:
                continue
        return


def blit(out, picture, box, rect, view):
    """The picture's box (x, y, w, h from its top-left) scaled into a view rectangle (x, y, w, h,
    y up from the view's bottom), as device pixels: {(px, py): pixel}."""
    left_edge, bottom_edge = view[0], view[3]
    x, y, w, h = rect
    left = math.floor(left_edge + x + 0.5)
    right = math.floor(left_edge + x + w + 0.5)
    top = math.floor(bottom_edge - (y + h) + 0.5)
    bottom = math.floor(bottom_edge - y + 0.5)
    width, height = right - left, bottom - top
    if width <= 0 or height <= 0:
        return
    sx0, sy0, sw, sh = box
    for py in range(max(top, view[1]), min(bottom, view[3])):
        sy = sy0 + ((2 * (py - top) + 1) * sh) // (2 * height)
        for px in range(max(left, view[0]), min(right, view[2])):
            sx = sx0 + ((2 * (px - left) + 1) * sw) // (2 * width)
            out[(px, py)] = picture[sx, sy]


def draw_element(element, view, folder, background):
    name, props = properties_of(element)
    path = os.path.join(folder, name)
    if not name.endswith(".png") or not os.path.exists(path):
        return {}  # no picture: only the background shows
    picture = Image.open(path).convert("RGBA")
    if props.get("FlipHorizontal") == "true":
        picture = picture.transpose(Image.FLIP_LEFT_RIGHT)
    if props.get("FlipVertical") == "true":
        picture = picture.transpose(Image.FLIP_TOP_BOTTOM)
    frames = int(props["AnimationFrames"]) if int(props.get("AnimationFrames", "0") or 0) > 0 else declared_frames(path)
    frames = min(frames, picture.size[0])
    if frames > 1:
        return None  # the frame shown depends on the clock: nothing of the view is claimed
    whole = picture.load()
    w, h = picture.size
    frame = picture.copy()
    tint = parse_colour(props.get("TintColor"))
    if tint is not None:
        pixels = frame.load()
        for y in range(h):
            for x in range(w):
                if pixels[x, y][3] == 255:
                    pixels[x, y] = tint_pixel(pixels[x, y], tint)
    framed = frame.load()
    view_w, view_h = view[2] - view[0], view[3] - view[1]
    hmode = MODES.get(props.get("HorizontalStretchMode", "Center"), 0)
    vmode = MODES.get(props.get("VerticalStretchMode", "Center"), 0)
    drawn = {}
    for rect in tiles(w, h, view_w, view_h, hmode, vmode):
        big_w, big_h = int(rect[2]), int(rect[3])
        if (hmode == 3 or vmode == 3) and big_w >= w and big_h >= h:
            hw, hh, mw, mh = w // 2, h // 2, big_w - 2 * (w // 2), big_h - 2 * (h // 2)
            slices = [
                ((0, 0, hw, hh), (0, big_h - hh, hw, hh)), ((hw, 0, 1, hh), (hw, big_h - hh, mw, hh)),
                ((hw + 1, 0, w - hw - 1, hh), (big_w - hw, big_h - hh, hw, hh)),
                ((0, hh, hw, 1), (0, hh, hw, mh)), ((hw, hh, 1, 1), (hw, hh, mw, mh)),
                ((hw + 1, hh, w - hw - 1, 1), (big_w - hw, hh, hw, mh)),
                ((0, hh + 1, hw, h - hh - 1), (0, 0, hw, hh)), ((hw, hh + 1, 1, h - hh - 1), (hw, 0, mw, hh)),
                ((hw + 1, hh + 1, w - hw - 1, h - hh - 1), (big_w - hw, 0, hw, hh)),
            ]
            for box, cell in slices:
                if min(box[2], box[3], cell[2], cell[3]) > 0:
                    blit(drawn, whole, box, (rect[0] + cell[0], rect[1] + cell[1], cell[2], cell[3]), view)
        else:
            blit(drawn, framed, (0, 0, w, h), rect, view)
    disabled = props.get("Disabled") == "true"
    opacity = int(props.get("DisabledOpacity", "64")) if disabled else int(props.get("Opacity", "255"))
    result = {}
    for (px, py), pixel in drawn.items():
        if pixel[3] == 0:
            continue
        if opacity == 255:
            result[(px, py)] = pixel[:3]
        elif background is not None and view[0] + 2 <= px < view[2] - 2 and view[1] + 2 <= py < view[3] - 2:
            # Laid over the background: s * k / 255 + d * (255 - a') / 255, each rounded.
            def div255(v):
                return (v + 128 + ((v + 128) >> 8)) >> 8
            result[(px, py)] = tuple(div255(s * opacity) + div255(d * (255 - div255(255 * opacity)))
                                     for s, d in zip(pixel[:3], background))
    return result


def draw_pictures(screen, layout, reference, claimed):
    folder = os.path.dirname(os.path.abspath(screen))
    elements = {e.get("Id"): e for e in ElementTree.parse(screen).getroot().iter("Image") if e.get("Id")}
    paint, claim = reference.load(), claimed.load()
    backgrounds = []  # (indent, colour or None) of the lines enclosing the current one
    for text in layout.splitlines():
        indent = len(text) - len(text.lstrip(" "))
        while backgrounds and backgrounds[-1][0] >= indent:
            backgrounds.pop()
        bg = re.search(r"\bbg=#([0-9A-Fa-f]{6})", text)
        own = tuple(int(bg.group(1)[i:i + 2], 16) for i in (0, 2, 4)) if bg else None
        # What shows behind the picture: its own background, else the nearest enclosing one.
        behind = [colour for _, colour in backgrounds if colour is not None]
        background = own if own is not None else (behind[-1] if behind else None)
        backgrounds.append((indent, own))
        found = LINE.search(text)
        if not found or " hidden" in text or found.group(1) not in elements:
            continue
        view = tuple(int(round(float(v))) for v in found.groups()[1:])
        drawn = draw_element(elements[found.group(1)], view, folder, background)
        if drawn is None:
            for py in range(max(view[1], 0), min(view[3], reference.size[1])):
                for px in range(max(view[0], 0), min(view[2], reference.size[0])):
                    claim[px, py] = 0
            continue
        for (px, py), colour in drawn.items():
            if 0 <= px < reference.size[0] and 0 <= py < reference.size[1]:
                paint[px, py] = colour
                claim[px, py] = 255

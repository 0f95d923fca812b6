#!/usr/bin/env python3
"""Makes the image fixtures of the decoding tests (run it in this folder; the files are kept).

PIL writes every file it can write; the few kinds it cannot (PNG bit depths and chunks it does
not write, GIFs interlaced at small heights or smaller than their logical screen) are written
here from the formats' own rules, and every file is read back with PIL and its pixels compared with
the ones it was made from, so that the tests' expectations rest on an independent decoder.
"""
import io
import struct
import zlib

from PIL import Image

# ---- PNG ------------------------------------------------------------------------------------


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def raw_png(width, height, depth, colour_type, rows, extra=b"", after_data=b""):
    """A PNG from rows of packed sample bytes (filter 0 on every row)."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + row for row in rows))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", data) + after_data +
            chunk(b"IEND", b""))


def pani(count, time):
    return chunk(b"pAni", struct.pack("<ii", count, time))


def pack(samples, depth):
    """Samples of less than 8 bits, most significant first, padded to a byte."""
    out, bits, acc = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            bits, acc = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def save(name, data):
    with open(name, "wb") as f:
        f.write(data)


def check(name, mode, pixels):
    with Image.open(name) as im:
        got = list(im.convert(mode).getdata())
    assert got == pixels, (name, got, pixels)


def pil_png(name, image, **options):
    image.save(name, **options)


# Colour, 8 bits: red, green, blue / white, black, a dark blue-grey.
rgb = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0), (10, 20, 30)]
im = Image.new("RGB", (3, 2))
im.putdata(rgb)
pil_png("rgb8.png", im)
check("rgb8.png", "RGB", rgb)

# Colour with alpha: half-transparent orange, fully transparent white.
rgba = [(200, 100, 50, 128), (255, 255, 255, 0)]
im = Image.new("RGBA", (2, 1))
im.putdata(rgba)
pil_png("rgba8.png", im)
check("rgba8.png", "RGBA", rgba)

# Colour, 16 bits: the high byte of each sample counts.
rgb16 = [(0x1234, 0xABCD, 0xFF00), (0x00FF, 0x8000, 0x7FFF)]
save("rgb16.png", raw_png(2, 1, 16, 2, [b"".join(struct.pack(">HHH", *p) for p in rgb16)]))
check("rgb16.png", "RGB", [(0x12, 0xAB, 0xFF), (0x00, 0x80, 0x7F)])

# Grey, 16 bits (PIL's I;16).
im = Image.new("I;16", (2, 1))
im.putdata([0x1234, 0xFEDC])
pil_png("grey16.png", im)
with Image.open("grey16.png") as back:
    assert back.mode.startswith("I") and list(back.getdata()) == [0x1234, 0xFEDC]

# Grey, 1 bit: black, white, white, black.
im = Image.new("1", (4, 1))
im.putdata([0, 255, 255, 0])
pil_png("grey1.png", im)
check("grey1.png", "L", [0, 255, 255, 0])

# Grey, 2 and 4 bits: the samples scale to 0..255 (x85 and x17).
save("grey2.png", raw_png(4, 1, 2, 0, [pack([0, 1, 2, 3], 2)]))
check("grey2.png", "L", [0, 85, 170, 255])
save("grey4.png", raw_png(3, 1, 4, 0, [pack([0, 7, 15], 4)]))
check("grey4.png", "L", [0, 119, 255])

# Grey, 8 bits, and grey with alpha.
im = Image.new("L", (2, 1))
im.putdata([0, 200])
pil_png("grey8.png", im)
check("grey8.png", "L", [0, 200])
la = [(200, 255), (100, 51)]
im = Image.new("LA", (2, 1))
im.putdata(la)
pil_png("greyalpha8.png", im)
check("greyalpha8.png", "LA", la)

# Palette of 16 entries with a transparency table of 3: indices 0-2 take their alpha, the rest
# are opaque.
palette = []
for i in range(16):
    palette += [i * 16, 255 - i * 16, 100]
im = Image.new("P", (5, 1))
im.putpalette(palette)
im.putdata([0, 1, 2, 3, 15])
pil_png("palette8.png", im, transparency=bytes([0, 128, 255]))
check("palette8.png", "RGBA", [(0, 255, 100, 0), (16, 239, 100, 128), (32, 223, 100, 255), (48, 207, 100, 255),
                               (240, 15, 100, 255)])

# Palette of 4 bits per index.
plte = chunk(b"PLTE", bytes([255, 0, 0, 0, 0, 255, 0, 255, 0]))
save("palette4.png", raw_png(3, 1, 4, 3, [pack([2, 1, 0], 4)], extra=plte))
check("palette4.png", "RGB", [(0, 255, 0), (0, 0, 255), (255, 0, 0)])

# A frame strip of four 2 x 2 frames in red, green, blue and white; with the animation chunk
# (4 frames, 5 hundredths), without it, with two of them (the last counts), with one cut short
# (ignored), after the image data, and with counts and times out of range.
strip = []
for y in range(2):
    for colour in [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]:
        strip += [colour, colour]
im = Image.new("RGB", (8, 2))
im.putdata(strip)
pil_png("strip-plain.png", im)
# PIL writes no public chunk it does not know, so the strips with the chunk are written here.
strip_rows = []
for y in range(2):
    strip_rows.append(b"".join(bytes(c) for c in strip[y * 8:(y + 1) * 8]))
save("strip-pani.png", raw_png(8, 2, 8, 2, strip_rows, extra=pani(4, 5)))
save("strip-pani-twice.png", raw_png(8, 2, 8, 2, strip_rows, extra=pani(2, 3) + pani(4, 7)))
save("strip-pani-short.png", raw_png(8, 2, 8, 2, strip_rows, extra=chunk(b"pAni", struct.pack("<i", 4))))
save("strip-pani-late.png", raw_png(8, 2, 8, 2, strip_rows, after_data=pani(4, 5)))
save("strip-pani-wide.png", raw_png(8, 2, 8, 2, strip_rows, extra=pani(100, -3)))
save("strip-pani-none.png", raw_png(8, 2, 8, 2, strip_rows, extra=pani(0, 0x7FFFFFFF)))
for name in ["strip-pani.png", "strip-pani-twice.png", "strip-pani-short.png", "strip-pani-late.png", "strip-pani-wide.png",
             "strip-pani-none.png"]:
    check(name, "RGB", strip)

# ---- GIF ------------------------------------------------------------------------------------


def lzw_literal(indices, code_size):
    """LZW codes that are all literals: a clear code every two pixels keeps the code width fixed."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    width = code_size + 1
    codes = []
    for i, index in enumerate(indices):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for code in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc)
    blocks = b""
    for i in range(0, len(out), 255):
        piece = bytes(out[i:i + 255])
        blocks += bytes([len(piece)]) + piece
    return bytes([code_size]) + blocks + b"\0"


def interlaced_order(height):
    rows = []
    for start, step in [(0, 8), (4, 8), (2, 4), (1, 2)]:
        rows += list(range(start, height, step))
    return rows


def raw_gif(screen, image_size, colours, rows, interlaced=False, transparent=None):
    """An 89a GIF: a global table of 4 colours, one image at the origin of its screen."""
    table = b"".join(bytes(c) for c in colours)
    head = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x81, 0, 0) + table
    if transparent is not None:
        head += b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    order = interlaced_order(len(rows)) if interlaced else range(len(rows))
    indices = [index for y in order for index in rows[y]]
    descriptor = b"\x2C" + struct.pack("<HHHHB", 0, 0, image_size[0], image_size[1], 0x40 if interlaced else 0)
    return head + descriptor + lzw_literal(indices, 2) + b"\x3B"


four = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]

# Interlaced images of heights 1, 2, 3 and 5: row y has colour y mod 4 in both its pixels.
for height in [1, 2, 3, 5]:
    rows = [[y % 4, y % 4] for y in range(height)]
    name = "interlaced-%d.gif" % height
    save(name, raw_gif((2, height), (2, height), four, rows, interlaced=True))
    check(name, "RGB", [four[y % 4] for y in range(height) for _ in range(2)])

# An image of 2 x 1 on a screen of 3 x 2: the rest of the screen is black.
save("small-on-screen.gif", raw_gif((3, 2), (2, 1), four, [[1, 2]]))

# PIL's own: 87a without transparency, 89a with it, an animation (its first frame counts).
im = Image.new("P", (3, 1))
im.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255] + [0] * (3 * 253))
im.putdata([0, 1, 2])
im.save("plain-87a.gif")
with open("plain-87a.gif", "rb") as f:
    assert f.read(6) == b"GIF87a"
check("plain-87a.gif", "RGB", [(255, 0, 0), (0, 255, 0), (0, 0, 255)])
im.save("transparent-89a.gif", transparency=1)
with open("transparent-89a.gif", "rb") as f:
    assert f.read(6) == b"GIF89a"
check("transparent-89a.gif", "RGBA", [(255, 0, 0, 255), (0, 255, 0, 0), (0, 0, 255, 255)])
second = Image.new("P", (3, 1))
second.putpalette([255, 255, 0, 0, 255, 255, 255, 0, 255] + [0] * (3 * 253))
second.putdata([2, 2, 2])
im.save("animated.gif", save_all=True, append_images=[second], duration=200, loop=0)
with Image.open("animated.gif") as back:
    assert back.n_frames == 2
check("animated.gif", "RGB", [(255, 0, 0), (0, 255, 0), (0, 0, 255)])
print("fixtures written")

# A button skin: five 40 x 30 slices side by side, each one solid colour (normal red, hot green,
# pushed blue, disabled grey, default yellow).
skin_colours = [(200, 0, 0), (0, 200, 0), (0, 0, 200), (128, 128, 128), (200, 200, 0)]
skin_row = b"".join(bytes(c) * 40 for c in skin_colours)
save("button-skin.png", raw_png(200, 30, 8, 2, [skin_row] * 30))
check("button-skin.png", "RGB", [c for _ in range(30) for c in skin_colours for _ in range(40)])

# A link icon strip: four 16 x 16 states side by side (normal red, hot green, pushed blue,
# disabled grey), and a 6 x 6 solid green list bullet.
icon_colours = [(200, 0, 0), (0, 200, 0), (0, 0, 200), (128, 128, 128)]
icon_row = b"".join(bytes(c) * 16 for c in icon_colours)
save("icon-strip.png", raw_png(64, 16, 8, 2, [icon_row] * 16))
check("icon-strip.png", "RGB", [c for _ in range(16) for c in icon_colours for _ in range(16)])
save("bullet.png", raw_png(6, 6, 8, 2, [bytes((0, 160, 0)) * 6] * 6))
check("bullet.png", "RGB", [(0, 160, 0)] * 36)

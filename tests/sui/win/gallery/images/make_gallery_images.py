#!/usr/bin/env python3
"""Makes the pictures of the text-and-images gallery (run it in this folder; the files are kept).

PIL draws every picture; the spinner's animation chunk ("pAni": 4 frames of 15 hundredths), which
PIL does not write, is put in front of the image data here.
"""
import io
import struct
import zlib

from PIL import Image, ImageDraw

# A round badge with a soft edge (alpha) and a light centre: 32 x 32.
big = Image.new("RGBA", (128, 128), (0, 0, 0, 0))
draw = ImageDraw.Draw(big)
draw.ellipse((4, 4, 123, 123), fill=(230, 120, 30, 255))
draw.ellipse((44, 44, 83, 83), fill=(255, 240, 200, 255))
big.resize((32, 32), Image.LANCZOS).save("badge.png")

# A checker tile of two blues: 8 x 8.
tile = Image.new("RGB", (8, 8), (60, 110, 200))
draw = ImageDraw.Draw(tile)
draw.rectangle((0, 0, 3, 3), fill=(150, 190, 240))
draw.rectangle((4, 4, 7, 7), fill=(150, 190, 240))
tile.save("tile.png")

# A frame for nine-grids: transparent corners, a dark border, a light inside: 12 x 12.
frame = Image.new("RGBA", (12, 12), (0, 0, 0, 0))
draw = ImageDraw.Draw(frame)
draw.rounded_rectangle((0, 0, 11, 11), radius=4, fill=(225, 235, 250, 255), outline=(40, 70, 140, 255), width=2)
frame.save("frame.png")

# A spinner: four 16 x 16 frames side by side, a dot going round.
spinner = Image.new("RGBA", (64, 16), (0, 0, 0, 0))
draw = ImageDraw.Draw(spinner)
for i, (x, y) in enumerate([(8, 3), (13, 8), (8, 13), (3, 8)]):
    draw.ellipse((16 * i + 1, 1, 16 * i + 14, 14), outline=(170, 170, 170, 255), width=1)
    draw.ellipse((16 * i + x - 2, y - 2, 16 * i + x + 2, y + 2), fill=(30, 90, 200, 255))
out = io.BytesIO()
spinner.save(out, "PNG")
data = out.getvalue()
payload = struct.pack("<ii", 4, 15)
chunk = struct.pack(">I", len(payload)) + b"pAni" + payload + struct.pack(">I", zlib.crc32(b"pAni" + payload) & 0xFFFFFFFF)
at = data.index(b"IDAT") - 4
with open("spinner.png", "wb") as f:
    f.write(data[:at] + chunk + data[at:])
with Image.open("spinner.png") as back:
    assert back.size == (64, 16)

# A GIF with a transparent colour: a word-mark of three bars on a clear ground, 40 x 16.
logo = Image.new("P", (40, 16), 0)
logo.putpalette([255, 255, 255, 200, 40, 60, 40, 140, 60, 40, 80, 200] + [0] * (3 * 252))
draw = ImageDraw.Draw(logo)
for i in range(3):
    draw.rectangle((2 + 13 * i, 2 + 2 * i, 11 + 13 * i, 13), fill=1 + i)
logo.save("logo.gif", transparency=0)

# Check marks for the buttons gallery: eight 13 x 13 slices (normal, hot, pushed, disabled; each
# off, then on): a framed box, its fill by state, a green square when on. button-skin.png,
# icon-strip.png and bullet.png are copies of the element tests' fixtures.
fills = [(255, 255, 255), (230, 240, 255), (200, 215, 240), (225, 225, 225)]
marks = Image.new("RGB", (8 * 13, 13), (255, 255, 255))
draw = ImageDraw.Draw(marks)
for i in range(8):
    x = 13 * i
    draw.rectangle((x, 0, x + 12, 12), fill=fills[i // 2], outline=(60, 80, 120))
    if i % 2:
        draw.rectangle((x + 3, 3, x + 9, 9), fill=(128, 128, 128) if i // 2 == 3 else (30, 140, 60))
marks.save("check-marks.png")
print("gallery pictures written")

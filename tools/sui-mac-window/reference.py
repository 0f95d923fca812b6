#!/usr/bin/env python3
"""An independent picture of what sui-mac-window draws, from its --layout lines, with PIL.

usage: reference.py LAYOUT.txt WINDOW.png [REFERENCE.png] [--pictures SCREEN.sui]

For every shown element (not hidden) whose border view has a background or a border colour, the
reference paints, in document order, what the framework's view helper promises: the background
fills the outline inset by 1.5 pixels, so the pixels from 2 inside each edge are the background
colour; a one-pixel border lies on the pixel centres 1.5 inside, so the ring of pixels 1 inside
each edge is the border colour. Pixels a rounded corner or an antialiased edge would blend are
not claimed (nor are those a later element covers and does not claim). The claimed pixels of the
window's PNG must equal the reference's; the script prints how many differ (and the first few)
and exits 1 when any does, 2 on bad input.

With --pictures, the Image elements of that screen (by Id) are drawn too, from the picture files
beside it (pictures_reference.py): their opaque pixels are claimed over what lies under them.
"""
import os
import re
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures_reference  # noqa: E402

LINE = re.compile(r"window=(-?[\d.]+),(-?[\d.]+),(-?[\d.]+),(-?[\d.]+)")
CORNER = 7  # a rounded corner's radius (at most 5) and its antialiased fringe


def colour(text, name):
    found = re.search(r"\b%s=#([0-9A-Fa-f]{6})" % name, text)
    return tuple(int(found.group(1)[i:i + 2], 16) for i in (0, 2, 4)) if found else None


def main(argv):
    screen = None
    if "--pictures" in argv:
        at = argv.index("--pictures")
        if at + 1 >= len(argv):
            print(__doc__.strip().splitlines()[2], file=sys.stderr)
            return 2
        screen = argv[at + 1]
        argv = argv[:at] + argv[at + 2:]
    if len(argv) not in (3, 4):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    window = Image.open(argv[2]).convert("RGB")
    reference = Image.new("RGB", window.size, (0, 0, 0))
    claimed = Image.new("L", window.size, 0)
    paint, claim = ImageDraw.Draw(reference), ImageDraw.Draw(claimed)
    with open(argv[1], encoding="utf-8") as layout:
        for text in layout:
            found = LINE.search(text)
            if not found or " hidden" in text:
                continue
            left, top, right, bottom = (int(round(float(v))) for v in found.groups())
            background, line = colour(text, "bg"), colour(text, "line")
            if (background is None and line is None) or right - left < 4 or bottom - top < 4:
                continue
            claim.rectangle([left, top, right - 1, bottom - 1], fill=0)  # what it may blend
            if background is not None:
                paint.rectangle([left + 2, top + 2, right - 3, bottom - 3], fill=background)
                claim.rectangle([left + 2, top + 2, right - 3, bottom - 3], fill=255)
            if line is not None:
                paint.rectangle([left + 1, top + 1, right - 2, bottom - 2], outline=line)
                claim.rectangle([left + 1, top + 1, right - 2, bottom - 2], outline=255)
            if " rounded" in text:
                for x, y in ((left, top), (right - CORNER, top), (left, bottom - CORNER), (right - CORNER, bottom - CORNER)):
                    claim.rectangle([x, y, x + CORNER - 1, y + CORNER - 1], fill=0)
    if screen is not None:
        with open(argv[1], encoding="utf-8") as layout:
            pictures_reference.draw_pictures(screen, layout.read(), reference, claimed)
    if len(argv) == 4:
        reference.save(argv[3])
    differing = []
    mask, ours, theirs = claimed.load(), window.load(), reference.load()
    for y in range(window.size[1]):
        for x in range(window.size[0]):
            if mask[x, y] and ours[x, y] != theirs[x, y]:
                differing.append((x, y, ours[x, y], theirs[x, y]))
    total = sum(1 for y in range(window.size[1]) for x in range(window.size[0]) if mask[x, y])
    print("%d of %d claimed pixels differ" % (len(differing), total))
    for x, y, a, b in differing[:5]:
        print("  at %d,%d: window %s, reference %s" % (x, y, a, b))
    return 1 if differing or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

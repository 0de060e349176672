#!/usr/bin/env python3
"""Writes the picture built into the saver, shown when no chosen source gives one: the pebble bed
of make_demo_picture.py at 320 x 180, as an 8-bit palettised BMP (about 58 KB), which the
platform's picture loader reads on every Windows version.

Deterministic (the pebble bed's seeded generator and a plain median cut of its colours).
Usage: make_builtin_picture.py OUTPUT.bmp
"""
import struct
import sys

from make_demo_picture import pebble_bed

WIDTH, HEIGHT = 320, 180
# The demonstration picture is 1366 pixels wide: the pebbles shrink with the width.
SCALE = WIDTH / 1366
PALETTE_SIZE = 256


def median_cut(counts, size):
    """Up to size boxes of colours, each split from the one with the widest channel (weighted by
    its pixels) at the median pixel along that channel; returns [(palette colour, colours)]."""
    boxes = [sorted(counts)]

    def spread(box):
        widths = [max(c[k] for c in box) - min(c[k] for c in box) for k in range(3)]
        channel = max(range(3), key=lambda k: widths[k])
        return widths[channel] * sum(counts[c] for c in box), channel

    while len(boxes) < size:
        scored = [(spread(box), index) for index, box in enumerate(boxes) if len(box) > 1]
        if not scored:
            break
        (_, channel), index = max(scored)
        box = sorted(boxes[index], key=lambda c: (c[channel], c))
        half, seen = sum(counts[c] for c in box) / 2, 0
        for cut, colour in enumerate(box):
            seen += counts[colour]
            if seen >= half:
                break
        cut = min(max(cut, 1), len(box) - 1)
        boxes[index:index + 1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(counts[c] for c in box)
        mean = tuple((sum(c[k] * counts[c] for c in box) + total // 2) // total for k in range(3))
        palette.append((mean, box))
    return palette


def palettised(rgb):
    colours = [tuple(rgb[i:i + 3]) for i in range(0, len(rgb), 3)]
    counts = {}
    for colour in colours:
        counts[colour] = counts.get(colour, 0) + 1
    palette = median_cut(counts, PALETTE_SIZE)
    index_of = {colour: index for index, (_, box) in enumerate(palette) for colour in box}
    return [mean for mean, _ in palette], [index_of[colour] for colour in colours]


def write_bmp8(path, width, height, palette, indices):
    row_bytes = (width + 3) & ~3
    offset = 54 + 4 * len(palette)
    header = struct.pack('<2sIHHIIiiHHIIiiII', b'BM', offset + row_bytes * height, 0, 0, offset, 40,
                         width, height, 1, 8, 0, row_bytes * height, 2834, 2834, len(palette), 0)
    table = b''.join(bytes((blue, green, red, 0)) for red, green, blue in palette)
    rows = []
    for y in reversed(range(height)):
        line = bytes(indices[y * width:(y + 1) * width])
        rows.append(line + bytes(row_bytes - width))
    with open(path, 'wb') as output:
        output.write(header + table + b''.join(rows))


def main():
    palette, indices = palettised(pebble_bed(WIDTH, HEIGHT, scale=SCALE))
    write_bmp8(sys.argv[1], WIDTH, HEIGHT, palette, indices)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Writes the program's icon: concentric blue water rings, 32 x 32 and 16 x 16, 24 bits per pixel.

Deterministic: the same bytes on every run.   Usage: make_icon.py OUTPUT.ico
"""
import math
import struct
import sys


def water_rings(size):
    """Rows top first of (r, g, b): a deep blue disc with lighter rings spreading from a drop."""
    centre = (size - 1) / 2.0
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            distance = math.hypot(x - centre, y - centre) / (size / 2.0)
            # Ripples fade towards the rim; the light comes from the upper left.
            ripple = 0.5 + 0.5 * math.cos(distance * math.pi * 5.0)
            fade = max(0.0, 1.0 - distance)
            light = 0.15 * (1.0 - (x + y) / (2.0 * size))
            level = min(1.0, ripple * fade * 0.85 + light)
            row.append((int(10 + 90 * level), int(60 + 130 * level), int(140 + 115 * level)))
        rows.append(row)
    return rows


def icon_image(size):
    """One icon image: BITMAPINFOHEADER, 24-bit colour rows bottom first, then the AND mask."""
    rows = water_rings(size)
    colour_pitch = (size * 3 + 3) & ~3
    mask_pitch = ((size + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 24, 0,
                         colour_pitch * size + mask_pitch * size, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(colour_pitch - len(line))
        colour += line
    mask = bytes(mask_pitch * size)  # every pixel opaque
    return header + bytes(colour) + mask


def main():
    sizes = (32, 16)
    images = [icon_image(size) for size in sizes]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b''
    for size, image in zip(sizes, images):
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 24, len(image), offset)
        offset += len(image)
    with open(sys.argv[1], 'wb') as output:
        output.write(directory + entries + b''.join(images))


if __name__ == '__main__':
    main()

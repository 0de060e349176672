#!/usr/bin/env python3
"""Writes the demonstration background: a pebble bed seen from above, as a 24-bit BMP.

Deterministic (its own seeded generator), so the README's pictures can be made again.
Usage: make_demo_picture.py OUTPUT.bmp [WIDTH HEIGHT]
"""
import math
import random
import struct
import sys

PEBBLE_COLOURS = [(150, 128, 102), (112, 98, 86), (176, 160, 132), (92, 96, 104),
                  (160, 112, 84), (196, 184, 160), (120, 132, 120), (70, 70, 78)]


def pebble_bed(width, height, seed=7, scale=1.0):
    """The picture as RGB bytes, top row first; scale shrinks the pebbles and the ripples with a
    smaller picture, so that it looks the same once stretched to the screen."""
    generator = random.Random(seed)
    sand = bytearray(width * height * 3)
    for y in range(height):
        for x in range(width):
            grain = generator.randint(-10, 10)
            ripple = 8 * math.sin(x / (23.0 * scale) + math.sin(y / (41.0 * scale)) * 2.0)
            base = (188 + grain + ripple, 166 + grain + ripple, 120 + grain // 2)
            offset = (y * width + x) * 3
            sand[offset:offset + 3] = bytes(max(0, min(255, int(c))) for c in base)
    for _ in range(width * height // round(2600 * scale * scale)):
        cx, cy = generator.uniform(0, width), generator.uniform(0, height)
        rx = generator.uniform(9 * scale, 34 * scale)
        ry = rx * generator.uniform(0.6, 1.0)
        angle = generator.uniform(0, math.pi)
        colour = generator.choice(PEBBLE_COLOURS)
        cos_a, sin_a = math.cos(angle), math.sin(angle)
        reach = int(rx) + 2
        for y in range(max(0, int(cy) - reach), min(height, int(cy) + reach)):
            for x in range(max(0, int(cx) - reach), min(width, int(cx) + reach)):
                dx, dy = x - cx, y - cy
                u = (dx * cos_a + dy * sin_a) / rx
                v = (-dx * sin_a + dy * cos_a) / ry
                distance = u * u + v * v
                if distance > 1.0:
                    continue
                # Light from the upper left, a darker rim, a soft highlight.
                shade = 0.75 + 0.35 * (-u * 0.6 - v * 0.8) * (1 - distance) - 0.25 * distance ** 4
                highlight = max(0.0, 1.0 - ((u + 0.35) ** 2 + (v + 0.4) ** 2) * 6.0) * 60
                offset = (y * width + x) * 3
                sand[offset:offset + 3] = bytes(
                    max(0, min(255, int(c * shade + highlight))) for c in colour)
    return sand


def write_bmp(path, width, height, rgb):
    row_bytes = (width * 3 + 3) & ~3
    header = struct.pack('<2sIHHIIiiHHIIiiII', b'BM', 54 + row_bytes * height, 0, 0, 54, 40,
                         width, height, 1, 24, 0, row_bytes * height, 2834, 2834, 0, 0)
    rows = []
    for y in reversed(range(height)):
        line = bytearray()
        for x in range(width):
            offset = (y * width + x) * 3
            line += bytes((rgb[offset + 2], rgb[offset + 1], rgb[offset]))
        line += bytes(row_bytes - len(line))
        rows.append(bytes(line))
    with open(path, 'wb') as output:
        output.write(header + b''.join(rows))


def main():
    width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (1366, 768)
    write_bmp(sys.argv[1], width, height, pebble_bed(width, height))


if __name__ == '__main__':
    main()

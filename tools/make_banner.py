#!/usr/bin/env python3
"""Writes the settings dialog's banner: blue water with concentric waves spreading from two drops.

385 x 80 pixels, 24 bits per pixel, uncompressed, 2834 pixels per metre (72 dpi), no text.
Deterministic: the same bytes on every run.   Usage: make_banner.py OUTPUT.bmp
"""
import math
import struct
import sys

WIDTH = 385
HEIGHT = 80
PIXELS_PER_METRE = 2834

# Where the drops fell, how far apart their crests are, and how fast the rings die away (pixels).
DROPS = (
    # x, y, wavelength, decay, strength
    (104.0, 46.0, 15.0, 120.0, 1.0),
    (300.0, 32.0, 12.0, 60.0, 0.6),
)

DEEP = (8, 34, 92)        # the water far from the light
SHALLOW = (38, 112, 196)  # the water where the light falls
FOAM = (225, 242, 255)    # the glints on the crests


def surface_height(x, y):
    """Water height at (x, y): damped rings from every drop, with a calm hollow at each centre."""
    height = 0.0
    for cx, cy, wavelength, decay, strength in DROPS:
        distance = math.hypot(x - cx, (y - cy) * 1.15)
        ring = math.cos(2.0 * math.pi * distance / wavelength)
        fade = math.exp(-distance / decay) * min(1.0, distance / (0.6 * wavelength))
        height += strength * ring * fade
    return height


def blend(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def shade(x, y):
    """(r, g, b) of one pixel: a gradient of depth lit by a light from the upper left."""
    step = 0.5
    dx = (surface_height(x + step, y) - surface_height(x - step, y)) / (2.0 * step)
    dy = (surface_height(x, y + step) - surface_height(x, y - step)) / (2.0 * step)
    # Surface normal of a gentle relief, against a light from the upper left and above.
    nx, ny, nz = -dx * 3.0, -dy * 3.0, 1.0
    length = math.sqrt(nx * nx + ny * ny + nz * nz)
    lx, ly, lz = -0.45, -0.55, 0.70
    diffuse = max(0.0, (nx * lx + ny * ly + nz * lz) / length)
    # Blinn highlight: halfway between the light and a viewer straight above.
    hx, hy, hz = lx, ly, lz + 1.0
    half = math.sqrt(hx * hx + hy * hy + hz * hz)
    specular = max(0.0, (nx * hx + ny * hy + nz * hz) / (length * half)) ** 36

    # Lighter towards the top left, deeper towards the bottom right.
    depth = 0.55 * (x / WIDTH) + 0.45 * (y / HEIGHT)
    base = blend(SHALLOW, DEEP, min(1.0, max(0.0, depth)))
    lit = tuple(channel * (0.55 + 0.6 * diffuse) for channel in base)
    colour = blend(lit, FOAM, min(1.0, specular * 0.75))
    return tuple(max(0.0, min(255.0, channel)) for channel in colour)


def pixel(x, y):
    """The mean of four samples inside the pixel, so the narrow outer rings do not alias."""
    samples = [shade(x + dx, y + dy) for dx in (-0.25, 0.25) for dy in (-0.25, 0.25)]
    return tuple(int(round(sum(channel) / len(samples))) for channel in zip(*samples))


def bitmap_file():
    """BITMAPFILEHEADER, BITMAPINFOHEADER, then the rows bottom first, each padded to 4 bytes."""
    pitch = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):
        line = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += bytes(pitch - len(line))
        pixels += line
    info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels),
                       PIXELS_PER_METRE, PIXELS_PER_METRE, 0, 0)
    offset = 14 + len(info)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return header + info + bytes(pixels)


def main():
    with open(sys.argv[1], 'wb') as output:
        output.write(bitmap_file())


if __name__ == '__main__':
    main()

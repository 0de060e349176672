#!/usr/bin/env python3
"""Pictures in containers and pictures that lie, for the memory tests and figures: written at
test time (the large ones are hundreds of megabytes of data or of holes), never kept in the tree.

    tests/common/container_pictures.py FOLDER [NAME...]

writes the named pictures (all of them without a name) into FOLDER and prints their paths:
  png-11000.png       an 11000 x 11000 PNG of columns shading from blue to red
  icon-11000.ico      an icon holding that PNG alone
  icon-16000.ico      the same of a 16000 x 16000 PNG (over the pixel cap)
  padded-64x48.png    a 64 x 48 PNG followed by zeros to 128 MiB
  bomb-100x100.png    a PNG whose 100 x 100 header hides 2 GB of compressed zeros
  records-4m.emf      an enhanced metafile of four million records (80 MB)
  frames-3000.gif     a GIF animation of 3000 frames of 2000 x 2000, blue above orange (12 MB,
                      12 GB of pixels)
"""
import os
import struct
import sys
import zlib

# The most pixels the saver decodes (kMostPicturePixels).
MOST_PICTURE_PIXELS = 1 << 27


def png_chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_bytes(width, height, compressed, depth=8, colour_type=2):
    return (b'\x89PNG\r\n\x1a\n' +
            png_chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 0)) +
            png_chunk(b'IDAT', compressed) + png_chunk(b'IEND', b''))


def gradient_png(width, height):
    """An RGB PNG of columns shading from blue to red at green 96, every row alike."""
    row = b'\0' + b''.join(bytes((x * 255 // (width - 1), 96, 255 - x * 255 // (width - 1)))
                           for x in range(width))
    packer = zlib.compressobj(1)
    data = b''.join(packer.compress(row) for _ in range(height)) + packer.flush()
    return png_bytes(width, height, data)


def write_gradient_png(path, width, height):
    with open(path, 'wb') as output:
        output.write(gradient_png(width, height))


def icon_bytes(pictures):
    """An icon of (picture, listed side) pairs, after its directory in turn."""
    directory = struct.pack('<HHH', 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    for picture, side in pictures:
        directory += struct.pack('<BBBBHHII', side % 256, side % 256, 0, 0, 1, 32, len(picture),
                                 offset)
        offset += len(picture)
    return directory + b''.join(picture for picture, _ in pictures)


def write_icon_of_png(path, png):
    with open(path, 'wb') as output:
        output.write(icon_bytes([(png, 0)]))


def write_padded_png(path, size):
    """A 64 x 48 PNG, then a hole of zeros to size bytes."""
    with open(path, 'wb') as output:
        output.write(gradient_png(64, 48))
        output.truncate(size)


def write_bomb_png(path, zero_bytes):
    """A 100 x 100 RGB PNG whose data inflates to zero_bytes of zeros."""
    packer = zlib.compressobj(9)
    piece = bytes(1 << 24)
    data = b''.join(packer.compress(piece) for _ in range(zero_bytes // len(piece)))
    with open(path, 'wb') as output:
        output.write(png_bytes(100, 100, data + packer.flush()))


def write_metafile(path, records):
    """An enhanced metafile framed 10 x 7.5 cm: its header, records - 2 pixels set across it
    (20 bytes each) and its end."""
    header = bytearray(88)
    struct.pack_into('<II', header, 0, 1, 88)
    struct.pack_into('<iiii', header, 8, 0, 0, 377, 282)
    struct.pack_into('<iiii', header, 24, 0, 0, 10000, 7500)
    header[40:44] = b' EMF'
    struct.pack_into('<I', header, 44, 0x10000)
    struct.pack_into('<ii', header, 72, 1024, 768)
    struct.pack_into('<ii', header, 80, 271, 203)
    body = b''.join(struct.pack('<IIiiI', 15, 20, i % 377, (i // 377) % 282, i & 0xFFFFFF)
                    for i in range(records - 2))
    end = struct.pack('<IIIII', 14, 20, 0, 0, 20)
    struct.pack_into('<II', header, 48, 88 + len(body) + len(end), records)
    with open(path, 'wb') as output:
        output.write(bytes(header) + body + end)


def gif_run_codes(colour, pixels, emit, size):
    """The LZW codes of a run of one colour of a GIF of 8-bit codes, from a clear code written at
    the stream's code size: each code the longest run the table holds, which then learns a run
    one longer. Returns the code size the stream then has."""
    emit(256, size)
    size, next_code, known = 9, 258, {}
    while pixels > 0:
        run = min(pixels, len(known) + 1)
        emit(known[run] if run >= 2 else colour, size)
        pixels -= run
        if next_code < 4096:
            # The decoder learns each code's entry one code later, and widens its codes as the
            # table passes a power of two.
            known[run + 1] = next_code
            next_code += 1
            if next_code > 1 << size and size < 12:
                size += 1
        elif pixels > 0:
            emit(256, size)
            size, next_code, known = 9, 258, {}
    return size


def gif_frame(width, height):
    """A frame's image descriptor and data: its top half colour 0, its bottom half colour 1."""
    packed = bytearray()
    state = {'value': 0, 'bits': 0}

    def emit(code, size):
        state['value'] |= code << state['bits']
        state['bits'] += size
        while state['bits'] >= 8:
            packed.append(state['value'] & 0xFF)
            state['value'] >>= 8
            state['bits'] -= 8
    half = width * (height // 2)
    size = gif_run_codes(0, half, emit, 9)
    size = gif_run_codes(1, width * height - half, emit, size)
    emit(257, size)
    if state['bits']:
        packed.append(state['value'] & 0xFF)
    blocks = b''.join(bytes((len(packed[i:i + 255]),)) + packed[i:i + 255]
                      for i in range(0, len(packed), 255))
    return (b'\x21\xf9\x04\x04\x0a\x00\x00\x00' + b'\x2c' +
            struct.pack('<HHHHB', 0, 0, width, height, 0) + b'\x08' + blocks + b'\x00')


def write_animation(path, width, height, frames):
    """A GIF animation of frames alike, blue above orange."""
    palette = bytes((0x20, 0x60, 0xE0, 0xFF, 0x80, 0x00)) + bytes(3 * 254)
    with open(path, 'wb') as output:
        output.write(b'GIF89a' + struct.pack('<HHBBB', width, height, 0xF7, 0, 0) + palette +
                     gif_frame(width, height) * frames + b'\x3b')


PICTURES = {
    'png-11000.png': lambda path: write_gradient_png(path, 11000, 11000),
    'icon-11000.ico': lambda path: write_icon_of_png(path, gradient_png(11000, 11000)),
    'icon-16000.ico': lambda path: write_icon_of_png(path, gradient_png(16000, 16000)),
    'padded-64x48.png': lambda path: write_padded_png(path, 128 << 20),
    'bomb-100x100.png': lambda path: write_bomb_png(path, 2 << 30),
    'records-4m.emf': lambda path: write_metafile(path, 4000000),
    'frames-3000.gif': lambda path: write_animation(path, 2000, 2000, 3000),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in sys.argv[2:] or PICTURES:
        path = os.path.join(folder, name)
        PICTURES[name](path)
        print(path)


if __name__ == '__main__':
    main()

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


PICTURES = {
    'png-11000.png': lambda path: write_gradient_png(path, 11000, 11000),
    'icon-11000.ico': lambda path: write_icon_of_png(path, gradient_png(11000, 11000)),
    'icon-16000.ico': lambda path: write_icon_of_png(path, gradient_png(16000, 16000)),
    'padded-64x48.png': lambda path: write_padded_png(path, 128 << 20),
    'bomb-100x100.png': lambda path: write_bomb_png(path, 2 << 30),
    'records-4m.emf': lambda path: write_metafile(path, 4000000),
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

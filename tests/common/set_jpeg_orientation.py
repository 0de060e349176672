#!/usr/bin/env python3
"""Copies a JPEG with an EXIF block naming its orientation (1 to 8), as a camera writes it: an
APP1 segment after the JFIF one, holding a big-endian TIFF directory with tag 274 alone.

Usage: set_jpeg_orientation.py INPUT.jpg ORIENTATION OUTPUT.jpg
"""
import struct
import sys


def with_orientation(jpeg, orientation):
    if jpeg[:2] != b'\xff\xd8':
        raise ValueError('not a JPEG')
    tiff = b'MM' + struct.pack('>HIH', 42, 8, 1) + struct.pack('>HHIHH', 274, 3, 1, orientation, 0)
    tiff += struct.pack('>I', 0)
    payload = b'Exif\0\0' + tiff
    app1 = b'\xff\xe1' + struct.pack('>H', len(payload) + 2) + payload
    at = 2
    if jpeg[2:4] == b'\xff\xe0':
        at += 2 + struct.unpack('>H', jpeg[4:6])[0]
    return jpeg[:at] + app1 + jpeg[at:]


def main():
    with open(sys.argv[1], 'rb') as source:
        jpeg = source.read()
    with open(sys.argv[3], 'wb') as output:
        output.write(with_orientation(jpeg, int(sys.argv[2])))


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Packs PNG renderings of the icon into one .ico (each size stored as PNG,
which Windows reads since Vista): the sizes Windows asks for, from the
icon's shapes. No time stamp or path goes in: the same PNGs give the same file.

  make_ico.py out.ico 16.png 24.png 32.png ...
"""
import struct
import sys


def size_of(png):
    if png[:8] != b'\x89PNG\r\n\x1a\n' or png[12:16] != b'IHDR':
        sys.exit('make_ico.py: not a PNG file')
    width, height = struct.unpack('>II', png[16:24])
    if width != height or not 1 <= width <= 256:
        sys.exit(f'make_ico.py: a {width} x {height} image cannot be an icon size')
    return width


def main():
    out, pngs = sys.argv[1], sys.argv[2:]
    images = []
    for path in pngs:
        with open(path, 'rb') as f:
            images.append(f.read())
    images.sort(key=size_of)
    offset = 6 + 16 * len(images)
    data = struct.pack('<HHH', 0, 1, len(images))
    for png in images:
        side = size_of(png) % 256  # 0 stands for 256
        data += struct.pack('<BBBBHHII', side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(out, 'wb') as f:
        f.write(data + b''.join(images))


if __name__ == '__main__':
    main()

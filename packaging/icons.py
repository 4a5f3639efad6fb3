#!/usr/bin/env python3
"""The icon at the sizes desktops ask for: the 32 x 32 design, each of its
pixels made a square block (nearest neighbour), so every size is the same
picture. Plain Python, so it runs wherever the tests run.

  icons.py render DESIGN.png OUTDIR SIZE...   writes OUTDIR/trelvana-SIZE.png
  icons.py check DESIGN.png FILE...           fails unless each FILE is DESIGN
                                              scaled by nearest neighbour
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if ctype != 3 or interlace != 0 or depth not in (1, 2, 4, 8):
        raise SystemExit(f"{path}: expected a non-interlaced palette PNG")
    palette = chunks[b"PLTE"]
    alpha = chunks.get(b"tRNS", b"")
    colours = [tuple(palette[3 * i:3 * i + 3]) + (alpha[i] if i < len(alpha) else 255,)
               for i in range(len(palette) // 3)]
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        filt, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - 1] if i else 0
            b, c = prev[i], (prev[i - 1] if i else 0)
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        per_byte, mask = 8 // depth, (1 << depth) - 1
        rows.append([(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask for x in range(width)])
    return width, height, colours, palette, alpha, rows


def write_png(path, size, palette, alpha, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0))
    out += chunk(b"PLTE", palette) + (chunk(b"tRNS", alpha) if alpha else b"")
    out += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(out)


def scaled(rows, width, size):
    return [[rows[y * width // size][x * width // size] for x in range(size)] for y in range(size)]


def main():
    mode, design = sys.argv[1], sys.argv[2]
    width, height, colours, palette, alpha, rows = read_png(design)
    if width != height:
        raise SystemExit(f"{design}: not square")
    if mode == "render":
        for size in map(int, sys.argv[4:]):
            if size % width:
                raise SystemExit(f"{size}: not a multiple of {width}; blocks would be uneven")
            write_png(f"{sys.argv[3]}/trelvana-{size}.png", size, palette, alpha, scaled(rows, width, size))
        return
    bad = 0
    for path in sys.argv[3:]:
        w, h, c, _, _, r = read_png(path)
        want = scaled(rows, width, w)
        diff = [(x, y) for y in range(h) for x in range(w)
                if w != h or c[r[y][x]] != colours[want[y][x]]]
        if diff:
            x, y = diff[0]
            print(f"{path}: {len(diff)} pixels differ from the design scaled to {w} x {h}, "
                  f"first at ({x}, {y}): {c[r[y][x]]} instead of {colours[want[y][x]]}")
            bad += 1
        else:
            print(f"{path}: {w} x {h}, the design pixel for pixel")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Writes the seed corpora in fuzz/corpus/<target>/: a few small inputs per
target that reach each of its paths (the byte layouts are those the targets'
readers expect: small integers first, little-endian, then pixel bytes)."""
import os
import random
import struct

here = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20240601)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def pixels(n):
    return bytes(rng.randrange(256) for _ in range(n))


def write(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# kernels_fuzz: op, guard bits, destination fill, then the op's parameters.
k = "kernels_fuzz"
for which, w in [(0, 1), (1, 17), (2, 64), (0, 33)]:
    write(k, f"forward-{which}-{w}", bytes([0, which, 0xEE, which]) + u16(w) + pixels(64))
for layout, order, w in [(0, 0, 16), (1, 3, 9), (2, 4, 31), (0, 5, 1)]:
    write(k, f"pair-{layout}-{order}-{w}", bytes([1, 2, 0x5A, layout, order]) + u16(w) + pixels(48))
for layout, order, w, start, count in [(0, 1, 13, 0, 1), (1, 2, 40, 2, 3), (2, 0, 7, 1, 4)]:
    write(k, f"line-{layout}-{order}-{w}", bytes([2, 1, 0, layout, order]) + u16(w) + u16(start) + u16(count - 1) + pixels(48))
for nv21, w, h in [(0, 16, 8), (1, 7, 5), (0, 1, 1)]:
    write(k, f"set-forward-{w}x{h}", bytes([3, 3, 0x11, nv21]) + u16(w) + u16(h + 2) + pixels(96))
for layout, w, h in [(0, 16, 8), (1, 9, 3), (2, 33, 2)]:
    write(k, f"set-inverse-{layout}-{w}x{h}", bytes([4, 0, 0x22, layout]) + u16(w) + u16(h + 2) + pixels(96))
# Exported converters: index, [tall flag for the entry points], height, width.
for idx, h, w in [(0, 6, 10), (2, 5, 7), (3, 4, 8), (4, 3, 5), (5, 49, 6), (6, 33, 3), (7, 17, 9), (11, 7, 7), (8, 0, 4)]:
    tall = b"\x00" if idx in (8, 9, 10) else b""
    write(k, f"exported-{idx}-{w}x{h}", bytes([5, 0, 0x33, idx]) + tall + u16(h + 2) + u16(w) + pixels(80))
for idx, h, w in [(8, 0, 8), (9, 31, 3), (10, 1, 16)]:
    write(k, f"exported-tall-{idx}", bytes([5, 1, 0x44, idx, 1]) + u16(h) + u16(w) + pixels(80))


# handle_fuzz: handle choice and opaques, then the source and destination
# records (bits, tag, format code, width, height, null-pixels byte, spare).
h = "handle_fuzz"


def dim(v):
    if v == 0:
        return bytes([0])
    if 1200 <= v <= 1240:
        return bytes([7]) + u16(v - 1200)
    return bytes([8]) + u16(v - 1)


CODES = {"RGBA": 0, "NV12": 1, "NV21": 2, "YUVP": 3, "rgba": 4, "nv12": 5}


def side(code, w, hgt, present=True, null_pixels=False, copy=False, guard_before=False):
    bits = (0x01 if present else 0x00) | (0x10 if copy else 0) | (0x80 if guard_before else 0)
    out = bytes([bits]) + u32(rng.getrandbits(32)) + bytes([CODES[code]])
    if not copy:
        out += dim(w) + dim(hgt)
    return out + bytes([0 if null_pixels else 1, 0])


def handle_seed(name, which, src, dst, extra=b""):
    write(h, name, bytes([which]) + u32(7) + u32(0xDEADBEEF) + extra + src + dst + pixels(64))


handle_seed("rgba-nv12-8x4", 0, side("RGBA", 8, 4), side("NV12", 8, 4))
handle_seed("rgba-nv21-5x3", 1, side("RGBA", 5, 3, guard_before=True), side("NV21", 5, 3))
handle_seed("yuvp-rgba-17x9", 2, side("YUVP", 17, 9), side("RGBA", 17, 9, guard_before=True))
handle_seed("yuvp-rgba-tall", 2, side("YUVP", 2, 1201), side("RGBA", 0, 0, copy=True))
handle_seed("rgba-nv12-tall", 0, side("RGBA", 3, 1200), side("NV12", 0, 0, copy=True))
handle_seed("null-handle", 3, side("RGBA", 8, 4), side("NV12", 8, 4))
handle_seed("null-dst-pixels", 0, side("RGBA", 0, 4), side("NV12", 8, 4, null_pixels=True))
handle_seed("wrong-format", 1, side("rgba", 8, 4), side("NV21", 9, 4))
handle_seed("height-differs", 0, side("RGBA", 8, 4), side("NV12", 8, 6))
handle_seed("zero-width", 2, side("YUVP", 0, 4), side("nv12", 8, 4))
handle_seed("init-codes", 4, side("RGBA", 4, 2), side("NV12", 4, 2), extra=bytes([0, 1]))
handle_seed("init-case", 4, side("RGBA", 4, 2), side("NV12", 4, 2), extra=bytes([4, 1]))


# threadpool_fuzz: mode (0xFF fills every record), workers, op count, then
# per op a selector (0: add to a null pool) and the task's kind (bit 7:
# blocking add; kind % 8 == 0 null routine, 1 or 2 adds 1 + k % 6 children
# of the kinds that follow, otherwise a counting task), then the free's wait.
t = "threadpool_fuzz"
spawn3 = bytes([1, 1, 2, 3, 3, 0x83])          # three counting children
nested = bytes([1, 2, 1, 1, 0, 3, 3])          # a child that adds one more
write(t, "one-worker-plain", bytes([0, 1, 6, 1, 3, 1, 3, 1, 0x83, 1, 4, 1, 0, 0, 1, 1]))
write(t, "four-workers-spawn", bytes([0, 4, 3]) + spawn3 + nested + bytes([1, 0x83, 0]))
write(t, "two-workers-waiting", bytes([0, 2, 4]) + nested + spawn3 + bytes([1, 0x80, 1, 3, 1]))
write(t, "no-workers", bytes([0, 0, 6]) + bytes([1, 3] * 5) + bytes([1, 1, 1, 3, 3, 0]))
write(t, "deep-tree", bytes([0, 3, 1, 1, 1, 5]) + bytes([1, 5] * 3) + bytes([3] * 24) + b"\x00")
write(t, "saturate-wait", bytes([0xFF]) + bytes(rng.randrange(256) for _ in range(64)) + b"\x01")
write(t, "saturate-background", bytes([0xFF]) + bytes(rng.randrange(256) for _ in range(64)) + b"\x00")


# y4m_fuzz: first byte odd for a stream (size unknown), even for a file;
# then the Y4M bytes: FFmpeg's headers, frame parameters, odd sizes, and the
# faults the reader must report (cut frames, garbage, bad sizes, 4:4:4).
y = "y4m_fuzz"
FF_FULL = b"YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=FULL\n"


def frames(n, size, params=b""):
    return b"".join(b"FRAME" + params + b"\n" + pixels(size) for _ in range(n))


write(y, "ffmpeg-full-2", b"\x00" + FF_FULL + frames(2, 12))
write(y, "ffmpeg-full-stream", b"\x01" + FF_FULL + frames(3, 12))
write(y, "limited-params", b"\x00YUV4MPEG2 W6 H4 F30000:1001 It A0:0 C420mpeg2 XCOLORRANGE=LIMITED\n"
      + frames(2, 36, b" Ip XFOO=1"))
write(y, "odd-5x3-paldv", b"\x00YUV4MPEG2 W5 H3 C420paldv\n" + frames(2, 27))
write(y, "minimal", b"\x01YUV4MPEG2 W1 H1\n" + frames(4, 3))
write(y, "cut-frame", b"\x01" + FF_FULL + frames(1, 12) + b"FRAME\n" + pixels(5))
write(y, "garbage-frame", b"\x00" + FF_FULL + frames(1, 12) + b"GARBAGE\n" + pixels(12))
write(y, "huge-claim", b"\x01YUV4MPEG2 W65535 H65535 F25:1\nFRAME\n" + pixels(40))
write(y, "width-0", b"\x00YUV4MPEG2 W0 H2\n" + frames(1, 12))
write(y, "chroma-444", b"\x00YUV4MPEG2 W4 H2 C444\n" + frames(1, 48))
write(y, "no-newline", b"\x01YUV4MPEG2 W4 H2 F25:1 Ip")


# png_fuzz: small PNGs of each colour type and depth, an interlaced one, and
# broken ones (cut in the image data, a bad checksum, a huge claimed size).
p = "png_fuzz"


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(w, h, colour, depth, rows, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def raw_rows(h, row_bytes):
    return b"".join(b"\x00" + pixels(row_bytes) for _ in range(h))


import zlib  # noqa: E402  (only the PNG seeds need it)

write(p, "rgba8-5x3", png(5, 3, 6, 8, raw_rows(3, 20)))
write(p, "rgb8-4x4-filters", png(4, 4, 2, 8, b"".join(bytes([f]) + pixels(12) for f in range(4))))
write(p, "grey1-9x2", png(9, 2, 0, 1, raw_rows(2, 2)))
write(p, "grey-alpha16-3x2", png(3, 2, 4, 16, raw_rows(2, 12)))
write(p, "palette2-6x3-trns", png(6, 3, 3, 2, raw_rows(3, 2),
                                  extra=chunk(b"PLTE", pixels(12)) + chunk(b"tRNS", b"\x00\x80")))
write(p, "rgb16-2x2-gamma", png(2, 2, 2, 16, raw_rows(2, 12), extra=chunk(b"gAMA", struct.pack(">I", 45455))))
# Adam7 passes of a 3x3 greyscale image: 1, 4 and 5 have one row (of 1, 1
# and 2 pixels), 6 has two rows of 1, 7 one row of 3; 2 and 3 are empty.
adam7 = b"\x00\x10" + b"\x00\x20" + b"\x00\x30\x40" + b"\x00\x50" + b"\x00\x60" + b"\x00\x70\x80\x90"
write(p, "grey8-3x3-interlaced", png(3, 3, 0, 8, adam7, interlace=1))
good = png(8, 8, 6, 8, raw_rows(8, 32))
write(p, "cut-idat", good[: len(good) // 2])
write(p, "bad-crc", good[:30] + bytes([good[30] ^ 0xFF]) + good[31:])
write(p, "huge-claim", png(100000, 100000, 6, 8, raw_rows(2, 16)))


# frame_fuzz: shape, width, height, the two formats (format - 1), then per
# plane of each frame a stride mode, a placement and an offset; options;
# null frames; then pixel bytes.
f = "frame_fuzz"


def plane(mode=0, where=0, offset=0):
    return bytes([mode, where]) + u16(offset)


def frame_seed(shape, w, h, src, dst, planes, opts=b"\x00", nulls=0):
    return bytes([shape]) + u16(w) + u16(h) + bytes([src - 1, dst - 1]) + b"".join(planes) + opts + bytes([nulls]) + pixels(96)


tight = [plane()] * 6
write(f, "rgba-nv12-33x17", frame_seed(0, 33, 17, 1, 7, tight))
write(f, "i420-bgr24-tall-bottom-up", frame_seed(1, 7, 300, 9, 6, [plane(2)] * 3 + [plane(3 | 16 * 5)] * 3,
                                                 bytes([1 | 8 * 7]) + u16(5) + bytes([0])))
write(f, "nv21-i420-padded-pool", frame_seed(0, 21, 9, 8, 9, [plane(1 | 16 * 3, 8)] * 6,
                                             bytes([2 | 0x40 | 8 * 7]) + u16(1) + bytes([0])))
write(f, "argb-rgb24-shared", frame_seed(0, 12, 6, 3, 5, [plane(0, 5, 0), plane(), plane(), plane(0, 5, 40)] + [plane()] * 2))
write(f, "nv12-abgr-short-stride", frame_seed(0, 16, 4, 7, 4, [plane(4)] + [plane()] * 5))
write(f, "bgra-nv12-options-size", frame_seed(0, 9, 9, 2, 7, tight, bytes([3 | 8 * 3]) + u16(3) + bytes([1])))
write(f, "rgb24-bgra-empty", frame_seed(0, 0, 5, 5, 2, [plane(0, 0xF0)] * 6))
# Colour options: the colour byte after threads picks matrix (bits 0-2: 0 1 2
# 0 1 2 3 -1), range (bits 3-4: 0 1 0 2) and chroma (bits 5-7: 0 1 0 1 0 1
# -1 2); the size index (bits 3-6 of the options byte) whether they are read.


def colour(matrix_sel=0, range_sel=0, chroma_sel=0):
    return bytes([matrix_sel | range_sel << 3 | chroma_sel << 5])


def opts(size_index, threads, c):
    return bytes([1 | 8 * size_index]) + u16(threads + 1) + c


write(f, "rgba-i420-bt709-limited-average", frame_seed(0, 33, 17, 1, 9, [plane(3 | 16 * 2)] + [plane(1 | 16 * 4)] * 5,
                                                       opts(7, 1, colour(1, 1, 1))))
write(f, "nv12-bgr24-bt2020-limited-tall", frame_seed(1, 9, 699, 7, 6, [plane(2)] * 3 + [plane(1 | 16 * 3)] * 3,
                                                      opts(7, 4, colour(2, 1))))
write(f, "bgr24-nv21-average-bottom-up-newer", frame_seed(0, 7, 5, 6, 8, [plane(2)] * 3 + [plane(3 | 16)] * 3,
                                                          opts(8, 0, colour(0, 0, 1))))
write(f, "argb-nv12-matrix-3", frame_seed(0, 10, 6, 3, 7, tight, opts(7, 1, colour(6))))
write(f, "i420-rgba-range-2-past-size", frame_seed(0, 5, 3, 9, 1, tight, opts(5, 1, colour(1, 3))))
write(f, "nv21-i420-colour-ignored", frame_seed(0, 21, 9, 8, 9, [plane(1 | 16 * 3, 8)] * 6, opts(7, 2, colour(1, 1, 1))))
write(f, "rgb24-bgra-chroma-minus-1", frame_seed(0, 4, 4, 5, 2, tight, opts(7, 1, colour(0, 0, 6))))
# A destination whose planes are not neighbours in the check's order but
# share bytes: I420 with its Cr rows inside its own Y plane (both in the
# shared buffer, Cr 8 bytes in).
write(f, "rgba-i420-cr-inside-y", frame_seed(0, 8, 4, 1, 9, [plane()] * 3 + [plane(0, 5, 0), plane(), plane(0, 5, 8)]))

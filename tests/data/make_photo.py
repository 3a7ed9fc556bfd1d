#!/usr/bin/env python3
"""Writes photo.png: a small, photo-like outdoor scene made procedurally.

The picture is drawn from value noise and simple shading (sky with clouds,
a sun, two ranges of hills, a lake with a reflection, three shaded balls and
film grain), so it has smooth gradients, soft and hard edges, saturated
colours and fine texture, like a real photograph, with no outside source.
Everything is deterministic: the same script always writes the same bytes.
Public domain; standard library only.

    python3 tests/data/make_photo.py [out.png] [WIDTHxHEIGHT]
"""
import math
import os
import struct
import sys
import zlib


def hash01(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF)


def value_noise(x, y, seed):
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = hash01(xi, yi, seed)
    b = hash01(xi + 1, yi, seed)
    c = hash01(xi, yi + 1, seed)
    d = hash01(xi + 1, yi + 1, seed)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy


def fractal(x, y, seed, octaves=5):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(x, y, seed + o)
        norm += amp
        x, y, amp = x * 2.03, y * 2.03, amp * 0.5
    return total / norm


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def ridge(u, seed, base, height):
    """Height of a hill line (0 top .. 1 bottom) at horizontal position u."""
    return base - height * fractal(u * 3.0, 0.5, seed, 4)


BALLS = [  # centre u, centre v, radius (fraction of height), colour
    (0.22, 0.80, 0.085, (0.85, 0.10, 0.08)),
    (0.40, 0.86, 0.060, (0.95, 0.80, 0.10)),
    (0.78, 0.82, 0.075, (0.88, 0.62, 0.48)),
]


def scene(u, v, aspect):
    """Linear-ish RGB in 0..1 of the point (u, v), both 0..1 from the top left."""
    far = ridge(u, 11, 0.52, 0.22)
    near = ridge(u + 0.37, 23, 0.66, 0.20)
    shore = 0.70
    sun_u, sun_v = 0.70, 0.22

    # Balls in the foreground meadow, lit from the upper right.
    for bu, bv, br, colour in BALLS:
        dx, dy = (u - bu) * aspect / br, (v - bv) / br
        r2 = dx * dx + dy * dy
        if r2 < 1.0:
            dz = math.sqrt(1.0 - r2)
            lit = max(0.0, dx * 0.45 - dy * 0.55 + dz * 0.70)
            highlight = lit ** 24
            shade = 0.18 + 0.82 * lit
            return tuple(min(1.0, c * shade + 0.8 * highlight) for c in colour)

    if v < far:  # sky with clouds and the sun's glow
        sky = mix((0.20, 0.38, 0.75), (0.78, 0.86, 0.95), v / max(far, 1e-6))
        d = math.hypot((u - sun_u) * aspect, v - sun_v)
        if d < 0.045:
            return (1.0, 0.97, 0.85)
        glow = math.exp(-d * 7.0)
        sky = mix(sky, (1.0, 0.85, 0.55), glow * 0.9)
        cloud = fractal(u * 5.0, v * 9.0, 3) - 0.48
        if cloud > 0:
            sky = mix(sky, (0.97, 0.96, 0.95), cloud * 3.0)
        return sky
    if v < near:  # distant hills, bluish with haze
        t = (v - far) / max(near - far, 1e-6)
        tex = fractal(u * 20.0, v * 20.0, 5)
        return mix((0.36, 0.45, 0.55), (0.22, 0.36, 0.28), t * 0.8 + tex * 0.3)
    if v < shore:  # near hills, green with texture
        tex = fractal(u * 40.0, v * 40.0, 7)
        return mix((0.16, 0.42, 0.12), (0.40, 0.52, 0.18), tex * 1.4 - 0.2)
    if v < 0.76:  # lake: sky reflection broken by ripples
        ripple = math.sin(v * 900.0 + fractal(u * 12.0, v * 30.0, 9) * 8.0) * 0.5 + 0.5
        refl = mix((0.30, 0.45, 0.70), (0.70, 0.78, 0.88), ripple)
        d = abs(u - sun_u)
        return mix(refl, (1.0, 0.88, 0.60), math.exp(-d * 25.0) * 0.8)
    # meadow with flowers
    tex = fractal(u * 60.0, v * 60.0, 13)
    grass = mix((0.20, 0.50, 0.10), (0.55, 0.65, 0.20), tex)
    if hash01(int(u * 180), int(v * 140), 17) > 0.985:
        grass = (0.95, 0.35, 0.70)
    return grass


def render(width, height, samples=2):
    aspect = width / float(height)
    rows = []
    for y in range(height):
        row = bytearray([0])  # PNG filter type 0
        for x in range(width):
            acc = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    c = scene((x + (sx + 0.5) / samples) / width, (y + (sy + 0.5) / samples) / height, aspect)
                    for i in range(3):
                        acc[i] += c[i]
            grain = (hash01(x, y, 29) - 0.5) * 0.03
            for i in range(3):
                c = acc[i] / (samples * samples) + grain
                c = min(max(c, 0.0), 1.0) ** (1 / 1.15)  # gentle tone curve
                row.append(int(round(c * 255)))
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rgb, 9))
    png += chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "photo.png")
    size = sys.argv[2] if len(sys.argv) > 2 else "256x192"
    width, height = (int(s) for s in size.lower().split("x"))
    write_png(out, width, height, render(width, height))
    print("wrote %s (%dx%d)" % (out, width, height))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Cross-checks the wqcsc tool against FFmpeg on a photo-like picture.

    interop_compare.py WQCSC FFMPEG PHOTO.png WORKDIR

Both sides speak full-range BT.601 (FFmpeg: in/out_range=full, bt601 matrix).
FFmpeg converts chroma with nearest-neighbour sampling (sws flags
neighbor+full_chroma_int), which is what the library does: each 2x2 block
takes the chroma of its upper left pixel. With FFmpeg's default bilinear
chroma interpolation the decodes differ by up to ~70 at sharp colour edges,
which says nothing about either side's arithmetic.

Checks (maximum absolute difference per channel or sample):
  1. FFmpeg decodes the tool's NV12, NV21 and I420 files to RGBA; the result
     matches the tool's own decode of the same files      (tolerance 2)
  2. The tool decodes FFmpeg's NV12, NV21 and I420 files of the picture; the
     result matches FFmpeg's own decode of them            (tolerance 2)
  3. The tool's Y, Cb, Cr match FFmpeg's full-resolution (4:4:4) encoding of
     the picture at each 2x2 block's upper left pixel      (tolerance 1)
  4. At an odd size (width and height minus one) FFmpeg reads the tool's
     NV12/NV21 files with the same layout: repacked to yuv420p by FFmpeg
     they equal the tool's planes                          (exact)
Prints one line per comparison and exits 1 if any is out of tolerance.
"""
import math
import os
import struct
import subprocess
import sys
import zlib

PIX_FMT = {"nv12": "nv12", "nv21": "nv21", "i420": "yuv420p"}
SWS = "neighbor+full_chroma_int+accurate_rnd+bitexact"
DECODE_TOL, FORWARD_TOL = 2, 1


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def ffmpeg_decode(ffmpeg, raw, fmt, w, h, out):
    run([ffmpeg, "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", PIX_FMT[fmt], "-s", "%dx%d" % (w, h),
         "-color_range", "pc", "-i", raw,
         "-vf", "scale=in_range=full:out_range=full:in_color_matrix=bt601:flags=" + SWS,
         "-f", "rawvideo", "-pix_fmt", "rgba", out])


def ffmpeg_encode(ffmpeg, png, pix_fmt, out, vf_extra=""):
    run([ffmpeg, "-v", "error", "-y", "-i", png,
         "-vf", vf_extra + "scale=in_range=full:out_range=full:out_color_matrix=bt601:flags=" + SWS
         + ",format=" + pix_fmt, "-color_range", "pc", "-f", "rawvideo", "-pix_fmt", pix_fmt, out])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def diff_stats(a, b, step=1, channels=1):
    """Max and mean absolute difference over the first `channels` of every `step` bytes."""
    if len(a) != len(b):
        raise SystemExit("size mismatch: %d vs %d bytes" % (len(a), len(b)))
    worst, total, n = 0, 0, 0
    for c in range(channels):
        for x, y in zip(a[c::step], b[c::step]):
            d = abs(x - y)
            total += d
            n += 1
            if d > worst:
                worst = d
    return worst, total / max(n, 1)


def psnr_rgb(a, b):
    se = sum((x - y) ** 2 for c in range(3) for x, y in zip(a[c::4], b[c::4]))
    return float("inf") if se == 0 else 10 * math.log10(255 ** 2 * (len(a) // 4) * 3 / se)


def planes(data, fmt, w, h):
    """(Y, Cb, Cr) of a raw 4:2:0 file in the library's layout."""
    cw, ch = (w + 1) // 2, (h + 1) // 2
    y, c = data[: w * h], data[w * h:]
    if fmt == "i420":
        return y, c[: cw * ch], c[cw * ch:]
    first, second = c[0::2], c[1::2]
    return (y, first, second) if fmt == "nv12" else (y, second, first)


def rgba_of_png(wqcsc, png, out):
    run([wqcsc, "-q", png, out])
    return read(out)


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    wqcsc, ffmpeg, photo, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    w, h = png_size(photo)
    size = "%dx%d" % (w, h)
    j = lambda name: os.path.join(work, name)
    failures = []

    def report(label, worst, mean, tol, extra=""):
        ok = worst <= tol
        print("  %-52s max %3d  mean %.4f  (tolerance %d) %s %s" % (label, worst, mean, tol, "ok" if ok else "FAIL",
                                                                    extra))
        if not ok:
            failures.append(label)

    original = rgba_of_png(wqcsc, photo, j("photo.rgba"))
    print("picture %s, %s" % (os.path.basename(photo), size))

    print("1. FFmpeg decodes the tool's files (RGBA channels):")
    for fmt in ("nv12", "nv21", "i420"):
        run([wqcsc, "-q", photo, j("tool." + fmt)])
        run([wqcsc, "-q", "-s", size, j("tool." + fmt), j("tool_%s_back.rgba" % fmt)])
        ffmpeg_decode(ffmpeg, j("tool." + fmt), fmt, w, h, j("ff_%s_back.rgba" % fmt))
        tool_back, ff_back = read(j("tool_%s_back.rgba" % fmt)), read(j("ff_%s_back.rgba" % fmt))
        worst, mean = diff_stats(tool_back, ff_back, 4, 3)
        report("tool %s -> FFmpeg RGBA vs tool RGBA" % fmt, worst, mean, DECODE_TOL,
               "(round trip PSNR %.1f dB)" % psnr_rgb(original, tool_back))

    print("2. The tool decodes FFmpeg's files (RGBA channels):")
    for fmt in ("nv12", "nv21", "i420"):
        ffmpeg_encode(ffmpeg, photo, PIX_FMT[fmt], j("ff." + fmt))
        run([wqcsc, "-q", "-f", fmt, "-s", size, j("ff." + fmt), j("tool_of_ff_%s.rgba" % fmt)])
        ffmpeg_decode(ffmpeg, j("ff." + fmt), fmt, w, h, j("ff_of_ff_%s.rgba" % fmt))
        worst, mean = diff_stats(read(j("tool_of_ff_%s.rgba" % fmt)), read(j("ff_of_ff_%s.rgba" % fmt)), 4, 3)
        report("FFmpeg %s -> tool RGBA vs FFmpeg RGBA" % fmt, worst, mean, DECODE_TOL)

    print("3. The tool's samples vs FFmpeg's 4:4:4 encoding at each block's upper left pixel:")
    ffmpeg_encode(ffmpeg, photo, "yuv444p", j("ff.yuv444p"))
    full = read(j("ff.yuv444p"))
    fy, fcb, fcr = full[: w * h], full[w * h: 2 * w * h], full[2 * w * h:]
    cw, ch = (w + 1) // 2, (h + 1) // 2
    corner = [2 * r * w + 2 * c for r in range(ch) for c in range(cw)]
    for fmt in ("nv12", "nv21", "i420"):
        y, cb, cr = planes(read(j("tool." + fmt)), fmt, w, h)
        worst_y, mean_y = diff_stats(y, fy)
        ref = bytes(fcb[i] for i in corner) + bytes(fcr[i] for i in corner)
        worst_c, mean_c = diff_stats(cb + cr, ref)
        report("tool %s Y vs FFmpeg" % fmt, worst_y, mean_y, FORWARD_TOL)
        report("tool %s Cb, Cr vs FFmpeg" % fmt, worst_c, mean_c, FORWARD_TOL)

    ow, oh = w - 1 if w % 2 == 0 else w, h - 1 if h % 2 == 0 else h
    print("4. Odd size %dx%d: FFmpeg repacks the tool's files to yuv420p:" % (ow, oh))
    run([ffmpeg, "-v", "error", "-y", "-i", photo, "-vf", "crop=%d:%d:0:0" % (ow, oh), j("odd.png")])
    for fmt in ("nv12", "nv21"):
        run([wqcsc, "-q", j("odd.png"), j("odd." + fmt)])
        run([ffmpeg, "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", fmt, "-s", "%dx%d" % (ow, oh), "-i",
             j("odd." + fmt), "-vf", "scale=in_range=full:out_range=full:flags=" + SWS + ",format=yuv420p",
             "-f", "rawvideo", "-pix_fmt", "yuv420p", j("odd_%s.yuv420p" % fmt)])
        y, cb, cr = planes(read(j("odd." + fmt)), fmt, ow, oh)
        worst, mean = diff_stats(y + cb + cr, read(j("odd_%s.yuv420p" % fmt)))
        report("tool %s (%dx%d) as FFmpeg reads it vs tool planes" % (fmt, ow, oh), worst, mean, 0)

    if failures:
        print("interop: %d comparison(s) out of tolerance: %s" % (len(failures), ", ".join(failures)))
        return 1
    print("interop: every comparison within tolerance")
    return 0


if __name__ == "__main__":
    sys.exit(main())

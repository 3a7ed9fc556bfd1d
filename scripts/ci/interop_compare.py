#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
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
     the picture at each 2x2 block's upper left pixel      (tolerance 1),
     and its NV21 and I420 hold the samples of its NV12    (exact)
  4. At an odd size (width and height minus one) FFmpeg reads the tool's
     NV12/NV21 files with the same layout: repacked to yuv420p by FFmpeg
     they equal the tool's planes                          (exact)
  4b. yuyv422, yuv444p and gray files both ways: FFmpeg decodes the tool's
     and the tool FFmpeg's, each matching the other's RGBA, and the tool's
     samples match FFmpeg's 4:4:4 (4:2:2: at each pair's left pixel)
                                                           (tolerance 1)
  5. Pipes, FFmpeg -> wqcsc -> FFmpeg, on a moving test sequence: every frame
     arrives, and
     a. rawvideo RGBA -> tool NV12 -> FFmpeg RGBA matches the tool's own
        decode of its NV12, at the even size               (tolerance 2);
        rawvideo BGR24 -> tool NV12 equals the tool's NV12 of the RGBA
        sequence                                             (exact)
     b. Y4M -> tool Y4M -> FFmpeg yuv420p, and Y4M -> tool NV12 -> FFmpeg
        yuv420p, equal FFmpeg's own yuv420p of the sequence (exact: the tool
        re-lays 4:2:0 planes without arithmetic), also at the odd size
     c. FFmpeg reads the tool's Y4M header as yuv420p, full range, chroma
        sited top left (C420paldv)
  6. Memory stays bounded: a 1.4 GB RGBA stream through the tool in a pipe
     keeps its peak resident memory below 64 MiB.
  7. The packed byte orders bgra, argb, abgr, rgb24, bgr24:
     a. FFmpeg's rawvideo of the picture in each equals the tool's conversion
        of the PNG to it, and the tool reads FFmpeg's file back to the
        picture's RGBA                                         (exact)
     b. the tool's NV12 decoded to each equals its decode to RGBA with the
        channels reordered (alpha 255 where there is one)       (exact)
  9. Colour options, limited-range BT.709 (FFmpeg: in/out_color_matrix=bt709,
     in/out_range=tv, flags accurate_rnd+full_chroma_int+neighbor), on a few
     frames of the picture with their hue turned, through pipes:
     a. FFmpeg's Y4M (XCOLORRANGE=LIMITED) -> tool RGBA (--matrix bt709, the
        range from the tag) vs FFmpeg's own decode    (tolerance 2)
     b. RGBA -> tool Y4M (--matrix bt709 --range limited, top-left and
        averaged chroma) -> FFmpeg RGBA vs the tool's own decode of the same
        Y4M                                            (tolerance 2)
     c. the tool's Y, Cb, Cr vs FFmpeg's 4:4:4 encoding at each block's
        upper left pixel                               (tolerance 1)
     d. FFmpeg reads the tool's Y4M as range tv, chroma location topleft
        (C420paldv) or center (C420jpeg, averaged chroma)
     e. the tool's averaged chroma vs FFmpeg's yuv420p scaled with
        flags=area (a box filter)                      (tolerance 1)
     Each comparison prints the histogram of its absolute differences.
Prints one line per comparison and exits 1 if any is out of tolerance.
"""
import math
import os
import struct
import subprocess
import sys

PIX_FMT = {"nv12": "nv12", "nv21": "nv21", "i420": "yuv420p", "yuyv422": "yuyv422", "yuv444p": "yuv444p",
           "gray": "gray"}
# The 4:2:2, 4:4:4 and grey pix_fmts, checked both ways byte by byte.
NEW_FMTS = ("yuyv422", "yuv444p", "gray")
NEW_TOL = 1
# Where R, G, B and A sit in each packed pix_fmt (None: no alpha byte).
PACKED = {"bgra": (2, 1, 0, 3), "argb": (1, 2, 3, 0), "abgr": (3, 2, 1, 0), "rgb24": (0, 1, 2, None),
          "bgr24": (2, 1, 0, None)}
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


SEQUENCE_FRAMES = 12


def ffmpeg_sequence(ffmpeg, w, h, args, vf=""):
    """FFmpeg's moving test pattern at w x h (drawn at an even size and
    cropped), through the filters `vf`, written to stdout."""
    source = "testsrc2=size=%dx%d:rate=25" % (w + w % 2, h + h % 2)
    return [ffmpeg, "-v", "error", "-f", "lavfi", "-i", source, "-frames:v", str(SEQUENCE_FRAMES),
            "-vf", "format=rgba,crop=%d:%d:0:0" % (w, h) + vf] + args + ["-"]


def pipeline(*commands):
    """Runs the commands as one pipe, each reading the previous one's stdout;
    returns the last one's stdout. Any nonzero exit fails the check."""
    procs, stdin = [], None
    for cmd in commands:
        p = subprocess.Popen(cmd, stdin=stdin, stdout=subprocess.PIPE)
        if stdin is not None:
            stdin.close()  # the next process holds it now
        stdin = p.stdout
        procs.append(p)
    out = procs[-1].stdout.read()
    for cmd, p in zip(commands, procs):
        if p.wait() != 0:
            raise SystemExit("pipeline step failed (status %d): %s" % (p.returncode, " ".join(cmd)))
    return out


def frame_report(verdict, label, data, frame_bytes):
    frames, rest = divmod(len(data), frame_bytes)
    return verdict("%s: %d frames, %d bytes" % (label, frames, len(data)), rest == 0 and frames == SEQUENCE_FRAMES)


def pipes(wqcsc, ffmpeg, w, h, report, verdict):
    size = "%dx%d" % (w, h)
    yuv = w * h + 2 * ((w + 1) // 2) * ((h + 1) // 2)
    full = ",scale=out_range=full:out_color_matrix=bt601:flags=" + SWS
    decode_full = ["-vf", "scale=in_range=full:out_range=full:in_color_matrix=bt601:flags=" + SWS]
    print("5. Pipes at %s, %d frames: FFmpeg -> wqcsc -> FFmpeg:" % (size, SEQUENCE_FRAMES))
    rgba = pipeline(ffmpeg_sequence(ffmpeg, w, h, ["-pix_fmt", "rgba", "-f", "rawvideo"]))
    ref420 = pipeline(ffmpeg_sequence(ffmpeg, w, h, ["-color_range", "pc", "-pix_fmt", "yuv420p", "-f", "rawvideo"],
                                      full))
    y4m_in = ffmpeg_sequence(ffmpeg, w, h, ["-color_range", "pc", "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe"], full)
    read_nv12 = [ffmpeg, "-v", "error", "-f", "rawvideo", "-pix_fmt", "nv12", "-s", size, "-color_range", "pc",
                 "-i", "-"]

    # a. rawvideo RGBA in, NV12 out, decoded by FFmpeg; the tool's own decode
    # of the same NV12 stream is the reference.
    tool_nv12 = subprocess.run([wqcsc, "-q", "-s", size, "-f", "rgba", "-t", "nv12", "-", "-"], input=rgba,
                               stdout=subprocess.PIPE, check=True).stdout
    tool_rgba = subprocess.run([wqcsc, "-q", "-s", size, "-f", "nv12", "-t", "rgba", "-", "-"], input=tool_nv12,
                               stdout=subprocess.PIPE, check=True).stdout
    ff_rgba = pipeline(ffmpeg_sequence(ffmpeg, w, h, ["-pix_fmt", "rgba", "-f", "rawvideo"]),
                       [wqcsc, "-q", "-s", size, "-f", "rgba", "-t", "nv12", "-", "-"],
                       read_nv12 + decode_full + ["-f", "rawvideo", "-pix_fmt", "rgba", "-"])
    if frame_report(verdict, "  rawvideo rgba | tool nv12 | FFmpeg rgba", ff_rgba, 4 * w * h):
        if w % 2 == 0 and h % 2 == 0:
            worst, mean = diff_stats(ff_rgba, tool_rgba, 4, 3)
            report("  FFmpeg's decode vs the tool's, every frame", worst, mean, DECODE_TOL)
        else:
            # FFmpeg's scaler maps an odd width's chroma positions by the
            # ratio w / ceil(w/2), not 2, so its nearest chroma sample drifts
            # (also for yuv420p); b. checks the layout at this size.
            print("    (decodes not compared at an odd width: FFmpeg's scaler moves the chroma positions)")

    # The same sequence as bgr24 rawvideo: the tool's NV12 of it is the same.
    bgr_nv12 = pipeline(ffmpeg_sequence(ffmpeg, w, h, ["-pix_fmt", "bgr24", "-f", "rawvideo"]),
                        [wqcsc, "-q", "-s", size, "-f", "bgr24", "-t", "nv12", "-", "-"])
    if frame_report(verdict, "  rawvideo bgr24 | tool nv12", bgr_nv12, yuv):
        verdict("  ... equals the tool's nv12 of the rgba sequence", bgr_nv12 == tool_nv12)

    # b. Y4M through the tool, lossless: as Y4M, and as NV12.
    y4m_out = pipeline(y4m_in, [wqcsc, "-q", "-t", "y4m", "-f", "y4m", "-", "-"],
                       [ffmpeg, "-v", "error", "-f", "yuv4mpegpipe", "-i", "-", "-f", "rawvideo", "-pix_fmt",
                        "yuv420p", "-"])
    if frame_report(verdict, "  y4m | tool y4m | FFmpeg yuv420p", y4m_out, yuv):
        worst, mean = diff_stats(y4m_out, ref420)
        report("  ... vs FFmpeg's yuv420p of the sequence", worst, mean, 0)
    nv12_out = pipeline(y4m_in, [wqcsc, "-q", "-f", "y4m", "-t", "nv12", "-", "-"],
                        read_nv12 + decode_full + ["-f", "rawvideo", "-pix_fmt", "yuv420p", "-"])
    if frame_report(verdict, "  y4m | tool nv12 | FFmpeg yuv420p", nv12_out, yuv):
        worst, mean = diff_stats(nv12_out, ref420)
        report("  ... vs FFmpeg's yuv420p of the sequence", worst, mean, 0)

    # Without -f the tool tells FFmpeg's Y4M by its first bytes, and loses none.
    detected = pipeline(y4m_in, [wqcsc, "-q", "-t", "nv12", "-", "-"],
                        read_nv12 + decode_full + ["-f", "rawvideo", "-pix_fmt", "yuv420p", "-"])
    verdict("  y4m | tool nv12 (no -f) | FFmpeg yuv420p: same as with -f y4m", detected == nv12_out)

    # c. How FFmpeg reads the tool's Y4M header.
    header = subprocess.run([wqcsc, "-q", "-s", size, "-f", "rgba", "-t", "y4m", "--frame", "0", "-", "-"],
                            input=rgba, stdout=subprocess.PIPE, check=True).stdout
    probe = subprocess.run([ffmpeg.replace("ffmpeg", "ffprobe"), "-v", "error", "-show_entries",
                            "stream=pix_fmt,color_range,chroma_location", "-of", "compact=p=0:nk=1", "-"],
                           input=header, stdout=subprocess.PIPE, check=True).stdout.decode().strip()
    verdict("  FFmpeg reads the tool's Y4M as %s" % probe, probe == "yuv420p|pc|topleft")


def image_sequences(wqcsc, ffmpeg, photo, original, j, verdict):
    """The tool's PNG sequences are numbered as FFmpeg's image2 numbers its
    own (from 1), and FFmpeg reads them back whole, and the tool reads
    FFmpeg's; a PNG on standard input needs no -f."""
    print("8. PNG sequences and PNG on standard input:")
    clip = j("seq.y4m")
    run([ffmpeg, "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "3",
         "-vf", "scale=out_range=full:out_color_matrix=bt601", "-color_range", "pc", "-pix_fmt", "yuv420p",
         "-f", "yuv4mpegpipe", clip])
    for d in ("tool_seq", "ff_seq"):
        os.makedirs(j(d), exist_ok=True)
        for name in os.listdir(j(d)):
            os.remove(os.path.join(j(d), name))
    run([wqcsc, "-q", clip, j("tool_seq/f-%04d.png")])
    run([ffmpeg, "-v", "error", "-y", "-i", clip, j("ff_seq/f-%04d.png")])
    tool_names, ff_names = sorted(os.listdir(j("tool_seq"))), sorted(os.listdir(j("ff_seq")))
    verdict("  tool names %s, FFmpeg names the same" % ",".join(tool_names), tool_names == ff_names)
    back = subprocess.run([ffmpeg, "-v", "error", "-i", j("tool_seq/f-%04d.png"), "-f", "rawvideo", "-pix_fmt",
                           "rgba", "-"], stdout=subprocess.PIPE, check=True).stdout
    verdict("  FFmpeg reads the tool's sequence: %d frames" % (len(back) // (4 * 64 * 48)),
            len(back) == 3 * 4 * 64 * 48)
    # The other way: the tool reads FFmpeg's image2 files as a sequence (the
    # first number found by itself, as FFmpeg's image2 demuxer finds it).
    ff_rgba = subprocess.run([ffmpeg, "-v", "error", "-i", j("ff_seq/f-%04d.png"), "-f", "rawvideo", "-pix_fmt",
                              "rgba", "-"], stdout=subprocess.PIPE, check=True).stdout
    tool_rgba = subprocess.run([wqcsc, "-q", "-t", "rgba", j("ff_seq/f-%04d.png"), "-"], stdout=subprocess.PIPE,
                               check=True).stdout
    verdict("  the tool reads FFmpeg's sequence: %d frames, its RGBA" % (len(tool_rgba) // (4 * 64 * 48)),
            tool_rgba == ff_rgba and len(tool_rgba) == 3 * 4 * 64 * 48)
    with open(photo, "rb") as f:
        piped = subprocess.run([wqcsc, "-q", "-t", "rgba", "-", "-"], stdin=f, stdout=subprocess.PIPE,
                               check=True).stdout
    verdict("  PNG on standard input (no -f) vs the picture's RGBA", piped == original)


COLOUR_SWS = "accurate_rnd+full_chroma_int+neighbor"
COLOUR_FRAMES = 4


def histogram(a, b, step=4, channels=3):
    """Counts of each absolute difference over the first `channels` of every `step` bytes."""
    if len(a) != len(b):
        raise SystemExit("size mismatch: %d vs %d bytes" % (len(a), len(b)))
    counts = {}
    for c in range(channels):
        for x, y in zip(a[c::step], b[c::step]):
            d = abs(x - y)
            counts[d] = counts.get(d, 0) + 1
    return counts


def y4m_samples(stream, frame):
    """The frames of a Y4M stream whose FRAME lines are bare, without the header and FRAME lines."""
    body = stream[stream.index(b"\n") + 1:]
    return b"".join(body[k + 6: k + 6 + frame] for k in range(0, len(body), frame + 6))


def colour(wqcsc, ffmpeg, photo, w, h, verdict):
    size = "%dx%d" % (w, h)
    bt709_in = "scale=in_color_matrix=bt709:in_range=tv:flags=" + COLOUR_SWS
    bt709_out = "scale=out_color_matrix=bt709:out_range=tv:flags=" + COLOUR_SWS
    print("9. Limited-range BT.709, %d frames of the picture (hue turning), through pipes:" % COLOUR_FRAMES)
    frames = [ffmpeg, "-v", "error", "-loop", "1", "-i", photo, "-frames:v", str(COLOUR_FRAMES), "-vf"]
    rgba = pipeline(frames + ["hue=h=t*90,format=rgba", "-f", "rawvideo", "-pix_fmt", "rgba", "-"])
    clip = pipeline(frames + ["hue=h=t*90," + bt709_out + ",format=yuv420p", "-color_range", "tv", "-colorspace",
                              "bt709", "-f", "yuv4mpegpipe", "-"])
    to_rgba = ["-vf", bt709_in, "-f", "rawvideo", "-pix_fmt", "rgba", "-"]

    def compare(label, a, b, tol, step=4, channels=3):
        counts = histogram(a, b, step, channels)
        worst = max(counts)
        text = ", ".join("%d: %d" % (d, n) for d, n in sorted(counts.items()))
        verdict("%s: max %d (tolerance %d)" % (label, worst, tol), worst <= tol and len(a) > 0)
        print("      |difference|: %s" % text)

    head = clip[: clip.index(b"\n")].decode()
    tags = " ".join(t for t in head.split() if t[0] in "CX")
    verdict("  FFmpeg's clip is tagged %s" % tags, "XCOLORRANGE=LIMITED" in head.split())
    ff_decode = subprocess.run([ffmpeg, "-v", "error", "-f", "yuv4mpegpipe", "-i", "-"] + to_rgba, input=clip,
                               stdout=subprocess.PIPE, check=True).stdout
    tool_decode = subprocess.run([wqcsc, "-q", "--matrix", "bt709", "-t", "rgba", "-", "-"], input=clip,
                                 stdout=subprocess.PIPE, check=True).stdout
    compare("  a. FFmpeg y4m | tool rgba vs FFmpeg rgba", tool_decode, ff_decode, DECODE_TOL)

    ff444 = subprocess.run([ffmpeg, "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-i", "-",
                            "-vf", bt709_out + ",format=yuv444p", "-f", "rawvideo", "-pix_fmt", "yuv444p", "-"],
                           input=rgba, stdout=subprocess.PIPE, check=True).stdout
    frame = w * h + 2 * ((w + 1) // 2) * ((h + 1) // 2)
    corner = [2 * r * w + 2 * c for r in range((h + 1) // 2) for c in range((w + 1) // 2)]
    for chroma, siting in (("topleft", "topleft"), ("average", "center")):
        y4m = subprocess.run([wqcsc, "-q", "-s", size, "--matrix", "bt709", "--range", "limited", "--chroma", chroma,
                              "-f", "rgba", "-t", "y4m", "-", "-"], input=rgba, stdout=subprocess.PIPE,
                             check=True).stdout
        ff_back = subprocess.run([ffmpeg, "-v", "error", "-f", "yuv4mpegpipe", "-i", "-"] + to_rgba, input=y4m,
                                 stdout=subprocess.PIPE, check=True).stdout
        tool_back = subprocess.run([wqcsc, "-q", "--matrix", "bt709", "-t", "rgba", "-", "-"], input=y4m,
                                   stdout=subprocess.PIPE, check=True).stdout
        compare("  b. rgba | tool y4m (%s) | FFmpeg rgba vs tool rgba" % chroma, ff_back, tool_back, DECODE_TOL)
        if chroma == "topleft":
            theirs = bytearray()
            for k in range(COLOUR_FRAMES):
                full = ff444[k * 3 * w * h: (k + 1) * 3 * w * h]
                theirs += full[: w * h] + bytes(full[w * h + i] for i in corner) + \
                    bytes(full[2 * w * h + i] for i in corner)
            compare("  c. tool y4m samples vs FFmpeg's 4:4:4 at top-left pixels", y4m_samples(y4m, frame),
                    bytes(theirs), FORWARD_TOL, 1, 1)
        else:
            # Averaged chroma is a box filter: FFmpeg's area scaling.
            area = subprocess.run([ffmpeg, "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-i", "-",
                                   "-vf", "scale=out_color_matrix=bt709:out_range=tv:flags=area+accurate_rnd,"
                                   "format=yuv420p", "-f", "yuv4mpegpipe", "-"], input=rgba, stdout=subprocess.PIPE,
                                  check=True).stdout
            compare("  e. tool y4m samples vs FFmpeg's yuv420p with flags=area", y4m_samples(y4m, frame),
                    y4m_samples(area, frame), FORWARD_TOL, 1, 1)
        probe = subprocess.run([ffmpeg.replace("ffmpeg", "ffprobe"), "-v", "error", "-show_entries",
                                "stream=pix_fmt,color_range,chroma_location", "-of", "compact=p=0:nk=1", "-"],
                               input=y4m, stdout=subprocess.PIPE, check=True).stdout.decode().strip()
        verdict("  d. FFmpeg reads the tool's %s y4m as %s" % (chroma, probe), probe == "yuv420p|tv|" + siting)


def reorder(rgba, fmt):
    """RGBA bytes in the packed pix_fmt `fmt`."""
    r, g, b, a = PACKED[fmt]
    n = 3 if a is None else 4
    out = bytearray(len(rgba) // 4 * n)
    for src, dst in ((0, r), (1, g), (2, b), (3, a)):
        if dst is not None:
            out[dst::n] = rgba[src::4]
    return bytes(out)


def packed_orders(wqcsc, ffmpeg, photo, original, w, h, j, verdict):
    size = "%dx%d" % (w, h)
    raw_in = ["-f", "rawvideo", "-pix_fmt", "rgba", "-s", size]
    print("7. Packed byte orders: FFmpeg's rawvideo of the picture (opaque, and with an alpha ramp), and the "
          "tool's NV12 decoded:")
    # The picture with alpha X+Y, so that a misplaced alpha byte shows.
    run([ffmpeg, "-v", "error", "-y", "-i", photo, "-vf", "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X+Y'",
         "-f", "rawvideo", "-pix_fmt", "rgba", j("alpha.rgba")])
    alpha = read(j("alpha.rgba"))
    run([wqcsc, "-q", photo, j("packed.nv12")])
    run([wqcsc, "-q", "-s", size, j("packed.nv12"), j("packed_nv12.rgba")])
    decoded = read(j("packed_nv12.rgba"))
    for fmt in PACKED:
        run([ffmpeg, "-v", "error", "-y", "-i", photo, "-f", "rawvideo", "-pix_fmt", fmt, j("ff." + fmt)])
        run([wqcsc, "-q", photo, j("tool." + fmt)])
        ok = read(j("ff." + fmt)) == read(j("tool." + fmt))
        run([wqcsc, "-q", "-s", size, j("ff." + fmt), j("tool_of_ff_%s.rgba" % fmt)])
        back = read(j("tool_of_ff_%s.rgba" % fmt)) == original
        if PACKED[fmt][3] is not None:
            run([ffmpeg, "-v", "error", "-y"] + raw_in + ["-i", j("alpha.rgba"), "-f", "rawvideo", "-pix_fmt", fmt,
                                                         j("ff_alpha." + fmt)])
            run([wqcsc, "-q", "-s", size, j("alpha.rgba"), j("tool_alpha." + fmt)])
            ok = ok and read(j("ff_alpha." + fmt)) == read(j("tool_alpha." + fmt))
            run([wqcsc, "-q", "-s", size, j("ff_alpha." + fmt), j("tool_of_ff_alpha_%s.rgba" % fmt)])
            back = back and read(j("tool_of_ff_alpha_%s.rgba" % fmt)) == alpha
        verdict("FFmpeg's %s of the picture vs the tool's, byte for byte" % fmt, ok)
        verdict("the tool reads FFmpeg's %s back to the picture's RGBA" % fmt, back)
        run([wqcsc, "-q", "-s", size, j("packed.nv12"), j("packed_nv12." + fmt)])
        verdict("tool nv12 -> %s vs tool nv12 -> rgba reordered" % fmt,
                read(j("packed_nv12." + fmt)) == reorder(decoded, fmt))


def bounded_memory(wqcsc, verdict):
    w, h, frames = 1280, 720, 400
    frame = bytes(range(256)) * (4 * w * h // 256)
    p = subprocess.Popen([wqcsc, "-q", "-s", "%dx%d" % (w, h), "-f", "rgba", "-t", "nv12", "-", "-"],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    for _ in range(frames):
        p.stdin.write(frame)
    # The peak since exec (the fork's copy of this script is not counted),
    # read while the last frames are still on their way.
    with open("/proc/%d/status" % p.pid) as f:
        peak_mib = int(next(l for l in f if l.startswith("VmHWM:")).split()[1]) / 1024
    p.stdin.close()
    p.wait()
    print("6. %d MB of RGBA (%d frames of %dx%d) through the tool in a pipe: peak memory %.1f MiB, exit %d"
          % (frames * len(frame) // 10**6, frames, w, h, peak_mib, p.returncode))
    verdict("  peak resident memory under 64 MiB", peak_mib < 64 and p.returncode == 0)


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    wqcsc, ffmpeg, photo, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    w, h = png_size(photo)
    size = "%dx%d" % (w, h)
    j = lambda name: os.path.join(work, name)
    failures = []

    def verdict(label, ok):
        print("  %-70s %s" % (label, "ok" if ok else "FAIL"))
        if not ok:
            failures.append(label)
        return ok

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
    # One forward arithmetic for every 4:2:0 output.
    nv12_planes = planes(read(j("tool.nv12")), "nv12", w, h)
    for fmt in ("nv21", "i420"):
        worst, mean = diff_stats(b"".join(planes(read(j("tool." + fmt)), fmt, w, h)), b"".join(nv12_planes))
        report("tool %s samples vs tool nv12 samples" % fmt, worst, mean, 0)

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

    print("4b. 4:2:2, 4:4:4 and grey files both ways (every byte):")
    for fmt in NEW_FMTS:
        run([wqcsc, "-q", "-t", fmt, photo, j("tool." + fmt)])
        run([wqcsc, "-q", "-s", size, j("tool." + fmt), j("tool_%s_back.rgba" % fmt)])
        ffmpeg_decode(ffmpeg, j("tool." + fmt), fmt, w, h, j("ff_%s_back.rgba" % fmt))
        worst, mean = diff_stats(read(j("tool_%s_back.rgba" % fmt)), read(j("ff_%s_back.rgba" % fmt)), 4, 3)
        report("tool %s -> FFmpeg RGBA vs tool RGBA" % fmt, worst, mean, NEW_TOL)
        ffmpeg_encode(ffmpeg, photo, PIX_FMT[fmt], j("ff." + fmt))
        run([wqcsc, "-q", "-f", fmt, "-s", size, j("ff." + fmt), j("tool_of_ff_%s.rgba" % fmt)])
        ffmpeg_decode(ffmpeg, j("ff." + fmt), fmt, w, h, j("ff_of_ff_%s.rgba" % fmt))
        worst, mean = diff_stats(read(j("tool_of_ff_%s.rgba" % fmt)), read(j("ff_of_ff_%s.rgba" % fmt)), 4, 3)
        report("FFmpeg %s -> tool RGBA vs FFmpeg RGBA" % fmt, worst, mean, NEW_TOL)
        # The tool's samples against FFmpeg's 4:4:4 ones (4:2:2: at each
        # pair's left pixel, the tool's top-left siting).
        tool = read(j("tool." + fmt))
        if fmt == "gray":
            ref = fy
        elif fmt == "yuv444p":
            ref = full
        else:
            cw2 = (w + 1) // 2
            left = [r * w + 2 * c for r in range(h) for c in range(cw2)]
            ref = bytearray(4 * cw2 * h)
            ref[0::2] = bytes(fy[r * w + min(k, w - 1)] for r in range(h) for k in range(2 * cw2))
            ref[1::4] = bytes(fcb[i] for i in left)
            ref[3::4] = bytes(fcr[i] for i in left)
        worst, mean = diff_stats(tool, bytes(ref))
        report("tool %s samples vs FFmpeg's" % fmt, worst, mean, NEW_TOL)

    pipes(wqcsc, ffmpeg, w, h, report, verdict)
    pipes(wqcsc, ffmpeg, ow, oh, report, verdict)
    bounded_memory(wqcsc, verdict)
    packed_orders(wqcsc, ffmpeg, photo, original, w, h, j, verdict)
    image_sequences(wqcsc, ffmpeg, photo, original, j, verdict)
    colour(wqcsc, ffmpeg, photo, w, h, verdict)

    if failures:
        print("interop: %d comparison(s) out of tolerance: %s" % (len(failures), ", ".join(failures)))
        return 1
    print("interop: every comparison within tolerance")
    return 0


if __name__ == "__main__":
    sys.exit(main())

/* SPDX-License-Identifier: BSD-3-Clause */
/** @file
 * Frames: any of seventeen pixel formats, rows at any stride (negative for
 * bottom-up images), converted with the library's exact arithmetic on the
 * calling thread, on threads of the library's own or on the caller's pool.
 *
 * Plane geometry, with w the width, h the height, cw = ceil(w/2) and
 * ch = ceil(h/2):
 *   RGBA BGRA ARGB ABGR  plane[0]: h rows of 4*w bytes
 *   RGB24 BGR24          plane[0]: h rows of 3*w bytes
 *   NV12 NV21            plane[0]: h rows of w Y bytes; plane[1]: ch rows
 *                        of 2*cw bytes, Cb Cr (NV12) or Cr Cb (NV21) pairs
 *   I420                 plane[0]: Y as above; plane[1] Cb and plane[2] Cr,
 *                        ch rows of cw bytes each
 *   YUYV UYVY YVYU       plane[0]: h rows of 4*cw bytes, a four-byte group per
 *                        pixel pair (at an odd width the last group's second
 *                        Y is written as a copy of its first, never read)
 *   I422                 plane[0]: Y; plane[1] Cb, plane[2] Cr: h rows of cw
 *   NV16                 plane[0]: Y; plane[1]: h rows of 2*cw, Cb Cr pairs
 *   I444                 plane[0] Y, plane[1] Cb, plane[2] Cr: h rows of w
 *   NV24                 plane[0]: Y; plane[1]: h rows of 2*w, Cb Cr pairs
 *   GRAY8                plane[0]: h rows of w Y bytes
 * Row r of plane i starts at plane[i] + r * stride[i]. Bytes between rows
 * are never read or written. 4:2:0 chroma belongs to 2x2 pixel blocks, 4:2:2
 * chroma to horizontal pixel pairs: RGB to YCbCr takes it from each block's
 * top-left pixel (or, as an option, from the mean of its pixels), YCbCr to
 * RGB gives it to every pixel of the block. Between YCbCr formats samples
 * that exist on both sides move unchanged; chroma that loses resolution is
 * taken as the chroma option says (top-left sample or mean), chroma that
 * gains resolution is repeated. GRAY8 is Y alone: to RGB as if Cb = Cr =
 * 128, to YCbCr with 128 chroma. The
 * default arithmetic is full-range BT.601; options choose BT.709 or BT.2020
 * and limited range.
 *
 * @since 1.1, the whole header; later additions say when they came.
 */
#ifndef WQCORE_FRAME_H
#define WQCORE_FRAME_H

#include <stddef.h>
#include <stdint.h>

#include "wqcore/export.h"
#include "wqcore/threadpool.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, since 1.1 (wqcsc_version gives it at run time). */
#define WQCSC_VERSION_MAJOR 1 /**< incompatible interface changes */
#define WQCSC_VERSION_MINOR 4 /**< additions */
#define WQCSC_VERSION_PATCH 0 /**< fixes */

/** Byte orders as FFmpeg's pix_fmts of the same name.
 * @since 1.1 (1 to 9); the formats from 10 on since 1.3 */
enum wqcsc_format {
    WQCSC_FORMAT_RGBA = 1,  /**< R G B A */
    WQCSC_FORMAT_BGRA = 2,  /**< B G R A */
    WQCSC_FORMAT_ARGB = 3,  /**< A R G B */
    WQCSC_FORMAT_ABGR = 4,  /**< A B G R */
    WQCSC_FORMAT_RGB24 = 5, /**< R G B, 3 bytes a pixel */
    WQCSC_FORMAT_BGR24 = 6, /**< B G R, 3 bytes a pixel */
    WQCSC_FORMAT_NV12 = 7,  /**< Y plane, Cb Cr pairs */
    WQCSC_FORMAT_NV21 = 8,  /**< Y plane, Cr Cb pairs */
    WQCSC_FORMAT_I420 = 9,  /**< Y, Cb and Cr planes */
    WQCSC_FORMAT_YUYV = 10, /**< packed 4:2:2: Y0 Cb Y1 Cr (FFmpeg yuyv422, GStreamer YUY2); since 1.3 */
    WQCSC_FORMAT_UYVY = 11, /**< packed 4:2:2: Cb Y0 Cr Y1 (uyvy422, UYVY) */
    WQCSC_FORMAT_YVYU = 12, /**< packed 4:2:2: Y0 Cr Y1 Cb (yvyu422, YVYU) */
    WQCSC_FORMAT_I422 = 13, /**< planar 4:2:2: Y, Cb, Cr (yuv422p, Y42B) */
    WQCSC_FORMAT_NV16 = 14, /**< Y plane, Cb Cr pairs, 4:2:2 (nv16, NV16) */
    WQCSC_FORMAT_I444 = 15, /**< planar 4:4:4: Y, Cb, Cr (yuv444p, Y444) */
    WQCSC_FORMAT_NV24 = 16, /**< Y plane, Cb Cr pairs, 4:4:4 (nv24, NV24) */
    WQCSC_FORMAT_GRAY8 = 17 /**< Y plane alone (gray, GRAY8); 10 to 17 since 1.3 */
};

/** Result codes of wqcsc_convert. @since 1.1 */
#define WQCSC_OK 0
#define WQCSC_E_ARGUMENT (-1) /**< a null frame, or a null plane that a non-empty frame needs */
#define WQCSC_E_FORMAT (-2)   /**< an unknown format */
#define WQCSC_E_SIZE (-3)     /**< a negative size, sizes that differ, byte counts that overflow, a plane
                                 reaching beyond ptrdiff_t or the address space */
#define WQCSC_E_STRIDE (-4)   /**< a plane of two rows or more whose |stride| is below its row bytes */
#define WQCSC_E_OVERLAP (-5)  /**< source and destination planes, or two destination planes, overlap */
#define WQCSC_E_OPTIONS (-6)  /**< an options record too small, negative threads, an unknown colour value */

/** The YCbCr matrix, by its luma weights Kr and Kb. @since 1.2 */
enum wqcsc_matrix {
    WQCSC_MATRIX_BT601 = 0, /**< Kr 0.299, Kb 0.114: JPEG, camera frames, SD video */
    WQCSC_MATRIX_BT709 = 1, /**< Kr 0.2126, Kb 0.0722: HD video */
    WQCSC_MATRIX_BT2020 = 2 /**< Kr 0.2627, Kb 0.0593, non-constant luminance: UHD video */
};

/** The range of the YCbCr bytes. @since 1.2 */
enum wqcsc_range {
    WQCSC_RANGE_FULL = 0,   /**< Y 0-255, Cb and Cr 0-255 around 128 ("pc", JPEG) */
    WQCSC_RANGE_LIMITED = 1 /**< Y 16-235, Cb and Cr 16-240 around 128 ("tv", most video); bytes outside
                               these decode with saturation */
};

/** Where chroma samples sit, for both directions: where RGB to YCbCr (and a
 * YCbCr move that lowers the chroma resolution) takes each block's chroma
 * from, and, with linear upsampling, where YCbCr to RGB puts it. A block is
 * 2x2 pixels in 4:2:0, a horizontal pixel pair in 4:2:2 (4:4:4 has a sample
 * per pixel). @since 1.2 (YCbCr moves take it since 1.3; LEFT and the
 * upsampling since 1.4) */
enum wqcsc_chroma {
    WQCSC_CHROMA_TOPLEFT = 0, /**< on the block's top-left pixel, cosited both ways: that pixel's chroma */
    WQCSC_CHROMA_AVERAGE = 1, /**< at the block's centre (JPEG, MPEG-1): the mean of its pixels (of those that
                                 exist at an odd edge) */
    WQCSC_CHROMA_CENTER = 1,  /**< the same as WQCSC_CHROMA_AVERAGE; since 1.4 */
    WQCSC_CHROMA_LEFT = 2     /**< between the block's two left pixels (MPEG-2, H.264, HEVC 4:2:0; in 4:2:2
                                 cosited): weights 1 2 1 across columns 2i-1, 2i, 2i+1, both rows alike;
                                 since 1.4 */
};

/** How YCbCr to RGB (and a YCbCr move that raises the chroma resolution)
 * fills the pixels between chroma samples. @since 1.4 */
enum wqcsc_upsampling {
    WQCSC_UPSAMPLING_NEAREST = 0, /**< each pixel takes its block's sample (the bytes of 1.3) */
    WQCSC_UPSAMPLING_LINEAR = 1   /**< each pixel's chroma interpolated from the nearest samples at their
                                     sites (wqcsc_chroma), rounded to a byte, then converted as 4:4:4 */
};

/** An image: its format, size and the rows of each of its planes. @since 1.1 */
typedef struct wqcsc_frame {
    int32_t format;       /**< an enum wqcsc_format */
    int32_t width;        /**< pixels; 0 (in either width or height): an empty frame */
    int32_t height;       /**< rows */
    uint8_t *plane[3];    /**< packed RGB, packed 4:2:2, GRAY8: [0]; NV12/NV21/NV16/NV24: Y, chroma pairs;
                             I420/I422/I444: Y, Cb, Cr */
    ptrdiff_t stride[3];  /**< bytes from one row's start to the next row's, per plane;
                             negative: plane[i] is the top row and rows run upward (bottom-up images) */
} wqcsc_frame; /**< see struct wqcsc_frame */

/** How a conversion runs. Null options, or a record of zeros with `size`
 * set, give the defaults. `size` is sizeof(wqcsc_options) as the caller
 * compiled it: it must reach at least to the end of `threads` (8 bytes; less
 * is WQCSC_E_OPTIONS) and end where a field ends; the fields past it take
 * their defaults, so a caller built against an older header keeps working.
 * @since 1.1; `matrix`, `range` and `chroma` take values other than 0
 * since 1.2 (1.1 refused them)
 *
 * Threads: the calling thread always converts part of the frame itself and
 * queues helpers for the rest; whatever runs where, the bytes are those of
 * one thread.
 *   threads 0, no pool: helpers on the library's own threads only where
 *     they pay for themselves in processor time (frames of 512 Ki pixels or
 *     more whose conversion computes more than it waits for memory, within
 *     the processors left by other such calls); otherwise the calling
 *     thread alone.
 *   threads 1, no pool: the calling thread only.
 *   threads n >= 2, no pool: at most n threads.
 *   pool: helpers on the caller's pool, a thread per 512 Ki pixels of the
 *     frame (at most 8, none below 1 Mi pixels); a lone call on the pool
 *     up to one helper per worker, calls sharing it at most the workers
 *     divided among them (their own threads included); and no more than
 *     the processors divided among the calls taking helpers. threads 0 and
 *     1 leave the count to this rule, n >= 2 caps it at n - 1.
 * Changed in 1.3.0: a pool took one helper per worker whatever the frame
 * and the load, and ignored threads; threads 0 took helpers for every frame
 * of 1 Mi pixels or more. */
typedef struct wqcsc_options {
    uint32_t size;          /**< sizeof(wqcsc_options) as the caller compiled it; fields past it take defaults */
    int32_t threads;        /**< 0 automatic; 1 the calling thread only; n >= 2 at most n threads at once
                               (with a pool: at most n - 1 helpers on it, since 1.3.0) */
    movra_threadpool *pool; /**< non-null: helpers are queued on this pool, as many as the frame and the
                               pool's other calls allow (since 1.3.0; see above) */
    int32_t matrix; /**< an enum wqcsc_matrix; 0 (BT.601) the library's own arithmetic */
    int32_t range;  /**< an enum wqcsc_range; 0 full range */
    int32_t chroma; /**< an enum wqcsc_chroma; 0 each block's top-left pixel */
    int32_t reserved; /**< never read: a 1.3 caller's record ends with padding here (since 1.4) */
    int32_t upsampling; /**< an enum wqcsc_upsampling; 0 nearest (since 1.4; on 64-bit targets at byte 32,
                           so that a record of 1.3, 32 bytes with padding, takes the default) */
} wqcsc_options; /**< see struct wqcsc_options */

/** Converts src into dst (same width and height; any two formats, the same
 * one too). Everything is checked before any byte is written: on an error
 * the destination is untouched. Once checked, a conversion always completes
 * (threads or memory that cannot be had make it run on the calling thread).
 * opts null: the defaults. Returns WQCSC_OK or a WQCSC_E_* code.
 * @since 1.1 */
WQCSC_API int32_t wqcsc_convert(const wqcsc_frame *src, const wqcsc_frame *dst, const wqcsc_options *opts);

/** One short English line for every code, "unknown error" otherwise.
 * @since 1.1 */
WQCSC_API const char *wqcsc_strerror(int32_t code);

/** The kernel set conversions use: "portable", "sse41", "avx2", "neon", ...
 * @since 1.1 */
WQCSC_API const char *wqcsc_kernels(void);

/** "MAJOR.MINOR.PATCH", the same as WQCSC_VERSION_MAJOR/_MINOR/_PATCH.
 * @since 1.1 */
WQCSC_API const char *wqcsc_version(void);

#ifdef __cplusplus
}
#endif

#endif

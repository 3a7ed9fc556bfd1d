/** @file
 * Frames: any of nine pixel formats, rows at any stride (negative for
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
 * Row r of plane i starts at plane[i] + r * stride[i]. Bytes between rows
 * are never read or written. Chroma belongs to 2x2 pixel blocks: RGB to
 * YCbCr takes it from each block's top-left pixel (or, as an option, from
 * the mean of its pixels), YCbCr to RGB gives it to all four pixels. The
 * default arithmetic is full-range BT.601; options choose BT.709 or BT.2020
 * and limited range.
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

#define WQCSC_VERSION_MAJOR 1 /**< incompatible interface changes */
#define WQCSC_VERSION_MINOR 2 /**< additions */
#define WQCSC_VERSION_PATCH 0 /**< fixes */

/** Byte orders as FFmpeg's pix_fmts of the same name. */
enum wqcsc_format {
    WQCSC_FORMAT_RGBA = 1,  /**< R G B A */
    WQCSC_FORMAT_BGRA = 2,  /**< B G R A */
    WQCSC_FORMAT_ARGB = 3,  /**< A R G B */
    WQCSC_FORMAT_ABGR = 4,  /**< A B G R */
    WQCSC_FORMAT_RGB24 = 5, /**< R G B, 3 bytes a pixel */
    WQCSC_FORMAT_BGR24 = 6, /**< B G R, 3 bytes a pixel */
    WQCSC_FORMAT_NV12 = 7,  /**< Y plane, Cb Cr pairs */
    WQCSC_FORMAT_NV21 = 8,  /**< Y plane, Cr Cb pairs */
    WQCSC_FORMAT_I420 = 9   /**< Y, Cb and Cr planes */
};

/** Result codes of wqcsc_convert. */
#define WQCSC_OK 0
#define WQCSC_E_ARGUMENT (-1) /**< a null frame, or a null plane that a non-empty frame needs */
#define WQCSC_E_FORMAT (-2)   /**< an unknown format */
#define WQCSC_E_SIZE (-3)     /**< a negative size, sizes that differ, byte counts that overflow, a plane
                                 reaching beyond ptrdiff_t or the address space */
#define WQCSC_E_STRIDE (-4)   /**< a plane of two rows or more whose |stride| is below its row bytes */
#define WQCSC_E_OVERLAP (-5)  /**< source and destination planes, or two destination planes, overlap */
#define WQCSC_E_OPTIONS (-6)  /**< an options record too small, negative threads, an unknown colour value */

/** The YCbCr matrix, by its luma weights Kr and Kb. */
enum wqcsc_matrix {
    WQCSC_MATRIX_BT601 = 0, /**< Kr 0.299, Kb 0.114: JPEG, camera frames, SD video */
    WQCSC_MATRIX_BT709 = 1, /**< Kr 0.2126, Kb 0.0722: HD video */
    WQCSC_MATRIX_BT2020 = 2 /**< Kr 0.2627, Kb 0.0593, non-constant luminance: UHD video */
};

/** The range of the YCbCr bytes. */
enum wqcsc_range {
    WQCSC_RANGE_FULL = 0,   /**< Y 0-255, Cb and Cr 0-255 around 128 ("pc", JPEG) */
    WQCSC_RANGE_LIMITED = 1 /**< Y 16-235, Cb and Cr 16-240 around 128 ("tv", most video); bytes outside
                               these decode with saturation */
};

/** Where RGB to YCbCr takes each 2x2 block's chroma from. YCbCr to RGB
 * always gives a block's chroma to its four pixels. */
enum wqcsc_chroma {
    WQCSC_CHROMA_TOPLEFT = 0, /**< the block's top-left pixel */
    WQCSC_CHROMA_AVERAGE = 1  /**< the mean of the block's pixels (of those that exist at an odd edge) */
};

/** An image: its format, size and the rows of each of its planes. */
typedef struct wqcsc_frame {
    int32_t format;       /**< an enum wqcsc_format */
    int32_t width;        /**< pixels; 0 (in either width or height): an empty frame */
    int32_t height;       /**< rows */
    uint8_t *plane[3];    /**< packed: [0]; NV12/NV21: Y, chroma pairs; I420: Y, Cb, Cr */
    ptrdiff_t stride[3];  /**< bytes from one row's start to the next row's, per plane;
                             negative: plane[i] is the top row and rows run upward (bottom-up images) */
} wqcsc_frame; /**< see struct wqcsc_frame */

/** How a conversion runs. Null options, or a record of zeros with `size`
 * set, give the defaults.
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
    int32_t chroma; /**< an enum wqcsc_chroma, for RGB to YCbCr only; 0 each 2x2 block's top-left pixel */
} wqcsc_options; /**< see struct wqcsc_options */

/** Converts src into dst (same width and height; any two formats, the same
 * one too). Everything is checked before any byte is written: on an error
 * the destination is untouched. Once checked, a conversion always completes
 * (threads or memory that cannot be had make it run on the calling thread).
 * opts null: the defaults. Returns WQCSC_OK or a WQCSC_E_* code. */
WQCSC_API int32_t wqcsc_convert(const wqcsc_frame *src, const wqcsc_frame *dst, const wqcsc_options *opts);

/** One short English line for every code, "unknown error" otherwise. */
WQCSC_API const char *wqcsc_strerror(int32_t code);

/** The kernel set conversions use: "portable", "sse41", "avx2", "neon", ... */
WQCSC_API const char *wqcsc_kernels(void);

/** "MAJOR.MINOR.PATCH", the same as WQCSC_VERSION_MAJOR/_MINOR/_PATCH. */
WQCSC_API const char *wqcsc_version(void);

#ifdef __cplusplus
}
#endif

#endif

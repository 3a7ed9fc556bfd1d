/* SPDX-License-Identifier: BSD-3-Clause */
/** @file
 * The library's first interface (1.0): whole, tightly packed images between
 * RGBA and the 4:2:0 YCbCr layouts NV12, NV21 and I420, in full-range
 * BT.601 only, exact to the bit, through entry points, single-pass and
 * banded drivers, and a converter handle over the imaging library's WQImage
 * records.
 *
 * For anything else use wqcore/frame.h (since 1.1): wqcsc_convert between
 * any two of its formats (packed RGB in six byte orders, and YCbCr), rows at
 * any stride (bottom-up images too), in BT.601, BT.709 or BT.2020, full or
 * limited range, with chroma from each block's top-left pixel or its mean,
 * on the calling thread or on several, every argument checked before a byte
 * is written. With its default options it gives the bytes of this header's
 * converters (all but rgba8888_to_yuv420, which has arithmetic of its own).
 *
 * Every buffer of this header is tightly packed: no stride, no padding
 * between rows or planes. With w the width, h the height, cw = (w + 1) / 2,
 * ch = (h + 1) / 2:
 *   RGBA  4*w*h bytes, R G B A per pixel.
 *   NV12  w*h luma bytes, then ch chroma rows of 2*cw bytes (Cb Cr pairs).
 *   NV21  as NV12 with Cr Cb pairs.
 *   I420  w*h luma bytes, then a cw*ch Cb plane, then a cw*ch Cr plane.
 * A height of 0 or less converts nothing and touches nothing. Source and
 * destination must not overlap. The converters check nothing else.
 *
 * Every name here is in the library since 1.0 unless its comment says
 * otherwise.
 */
#ifndef WQCORE_CSC_H
#define WQCORE_CSC_H

#include <stdint.h>

#include "tevimaging/wqimage.h"
#include "wqcore/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Four ASCII characters in memory order, compared as one 32-bit value. */
typedef uint32_t fourcc;
/** Enumeration constants, not macros, under names of their own: other imaging
 * libraries' headers define FOURCC_* names of their own.
 * @since 1.1 (1.0 had them as the macros FOURCC_RGBA, FOURCC_NV12,
 * FOURCC_NV21 and FOURCC_YUVP, of type fourcc) */
enum {
    WQ_FOURCC_RGBA = 0x41424752, /**< "RGBA" */
    WQ_FOURCC_NV12 = 0x3231564E, /**< "NV12" */
    WQ_FOURCC_NV21 = 0x3132564E, /**< "NV21" */
    WQ_FOURCC_YUVP = 0x50565559  /**< "YUVP", planar I420 */
};

/** The shape of every whole-image converter. */
typedef void (*csc_convert_fn)(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);

/* ---- Converter handle over imaging-library records ---------------------- */

#define CSC_OK 0 /**< converted */
#define CSC_ERR_ARGUMENT (-2) /**< null handle, record or pixels */
#define CSC_ERR_FORMAT (-3)   /**< a record's format differs from the handle's */
#define CSC_ERR_GEOMETRY (-4) /**< WQImage_size rejects a record, or sizes differ */

/** A converter for one pair of formats, made by wq_csc_init. */
typedef struct wq_csc_handle wq_csc_handle;

/** Handle for one of ("RGBA","NV12"), ("RGBA","NV21"), ("YUVP","RGBA");
 * null for any other pair. opaque0/opaque1 are stored and never read. */
WQCSC_API wq_csc_handle *wq_csc_init(uint32_t opaque0, uint32_t opaque1, fourcc src, fourcc dst);
/** Checks the two records against the handle and each other, then converts
 * src->pixels into dst->pixels. Returns CSC_OK or a CSC_ERR_* code; on an
 * error the destination is untouched. One handle may serve several threads. */
WQCSC_API int32_t wq_csc_convert(wq_csc_handle *handle, const WQImage *src, WQImage *dst);
/** Destroys a handle; null is ignored. */
WQCSC_API void wq_csc_release(wq_csc_handle *handle);

/* ---- Entry points: one pass below 1200 rows, four threads from 1200 ----- */

/** RGBA (4*w*h bytes) to NV12 (w*h + 2*cw*ch bytes). */
WQCSC_API void rgba8888_to_nv12(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** RGBA (4*w*h bytes) to NV21 (w*h + 2*cw*ch bytes). */
WQCSC_API void rgba8888_to_nv21(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** I420 (w*h + 2*cw*ch bytes) to RGBA (4*w*h bytes). */
WQCSC_API void yuv420_to_rgba8888(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);

/* ---- Single-pass drivers: the whole image on the calling thread --------- */

/** RGBA to NV12 in one pass, any height. */
WQCSC_API void _rgba8888_to_nv12_sg(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** RGBA to NV21 in one pass, any height. */
WQCSC_API void _rgba8888_to_nv21_sg(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** I420 to RGBA in one pass, any height. */
WQCSC_API void _yuv420_to_rgba8888_sg(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** NV12 (w*h + 2*cw*ch bytes) to RGBA (4*w*h bytes), always in one pass. */
WQCSC_API void nv12_to_rgba8888(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** NV21 (w*h + 2*cw*ch bytes) to RGBA (4*w*h bytes), always in one pass. */
WQCSC_API void nv21_to_rgba8888(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);

/** Scalar RGBA to I420 with its own 12-bit arithmetic (may differ by one
 * from the NV12/NV21 path); one pass on the calling thread. */
WQCSC_API void rgba8888_to_yuv420(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);

/* ---- Banded drivers: 32-row bands on a fresh pool of four workers ------- */

/** One band of rows handed to a band task. cursors is a table of four cell
 * addresses (upper luma, first chroma, second chroma, lower luma), each cell
 * holding one row address. rgba_rows: I420 to RGBA, the upper and lower
 * destination rows; RGBA to NV12/NV21, entry 0 is the current source row. */
typedef struct csc_band {
    int32_t width;         /**< pixels of each row */
    int32_t rows;          /**< rows of the band */
    uint8_t *rgba_rows[2]; /**< packed rows: see above */
    uint8_t ***cursors;    /**< the band's cursor table */
} csc_band; /**< see struct csc_band */

/** RGBA to NV12 in bands; same bytes as _rgba8888_to_nv12_sg. */
WQCSC_API void _rgba8888_to_nv12_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** RGBA to NV21 in bands; same bytes as _rgba8888_to_nv21_sg. */
WQCSC_API void _rgba8888_to_nv21_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** I420 to RGBA in bands; same bytes as _yuv420_to_rgba8888_sg. */
WQCSC_API void _yuv420_to_rgba8888_tps(int32_t width, int32_t height, const uint8_t *src, uint8_t *dst);
/** Band task (a thread-pool routine): RGBA to NV12 over one csc_band. */
WQCSC_API void *_rgba8888_to_nv12_tp(void *band);
/** Band task (a thread-pool routine): RGBA to NV21 over one csc_band. */
WQCSC_API void *_rgba8888_to_nv21_tp(void *band);
/** Band task (a thread-pool routine): I420 to RGBA over one csc_band. */
WQCSC_API void *_yuv420_to_rgba8888_tp(void *band);

#ifdef __cplusplus
}
#endif

#endif

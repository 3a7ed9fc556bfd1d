/* SPDX-License-Identifier: BSD-3-Clause */
/* Conversions that also set a padding byte (RGBx and its kin) to 255. */
#ifndef GST_WQCSC_FILL_H
#define GST_WQCSC_FILL_H

#include <stdint.h>

#include "wqcore/frame.h"
#include "wqcore/threadpool.h"

/* Converts src into dst and sets byte `alpha` of every dst pixel to 255.
 * With more than one thread the frame is cut into bands, each converted
 * and filled by one thread of *pool (made on first need, freed by the
 * caller). Returns wqcsc_convert's code. */
int32_t wq_convert_and_fill(movra_threadpool **pool, const wqcsc_frame *src, const wqcsc_frame *dst,
                            const wqcsc_options *opts, int alpha);

#endif

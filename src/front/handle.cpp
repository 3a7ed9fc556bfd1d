// SPDX-License-Identifier: BSD-3-Clause
// The converter handle: a pair of format codes looked up in a fixed table,
// and the checks that guard every conversion of imaging-library records.
#include <new>

#include "wqcore/csc.h"

struct wq_csc_handle {
    // The caller's two values, kept as given and never read by the library.
    uint32_t opaque0;  // cppcheck-suppress unusedStructMember
    uint32_t opaque1;  // cppcheck-suppress unusedStructMember
    fourcc src_fourcc;
    fourcc dst_fourcc;
    csc_convert_fn convert;
};

namespace {

struct csc_table_row {
    fourcc src_fourcc;
    fourcc dst_fourcc;
    csc_convert_fn convert;
};

constexpr csc_table_row csc_table[3] = {
    {WQ_FOURCC_RGBA, WQ_FOURCC_NV12, rgba8888_to_nv12},
    {WQ_FOURCC_RGBA, WQ_FOURCC_NV21, rgba8888_to_nv21},
    {WQ_FOURCC_YUVP, WQ_FOURCC_RGBA, yuv420_to_rgba8888},
};

}  // namespace

extern "C" {

WQCSC_API wq_csc_handle *wq_csc_init(uint32_t opaque0, uint32_t opaque1, fourcc src, fourcc dst) {
    for (const csc_table_row &row : csc_table) {
        if (row.src_fourcc == src && row.dst_fourcc == dst)
            // No exception may cross the C interface: out of memory gives null.
            return new (std::nothrow) wq_csc_handle{opaque0, opaque1, row.src_fourcc, row.dst_fourcc, row.convert};
    }
    return nullptr;
}

WQCSC_API int32_t wq_csc_convert(wq_csc_handle *handle, const WQImage *src, WQImage *dst) {
    if (handle == nullptr || src == nullptr) return CSC_ERR_ARGUMENT;
    if (dst == nullptr) return CSC_ERR_ARGUMENT;
    if (src->pixels == nullptr) return CSC_ERR_ARGUMENT;
    if (dst->pixels == nullptr) return CSC_ERR_ARGUMENT;
    if (WQImage_size(src) == 0) return CSC_ERR_GEOMETRY;
    if (WQImage_size(dst) == 0) return CSC_ERR_GEOMETRY;
    if (src->format != handle->src_fourcc) return CSC_ERR_FORMAT;
    if (dst->format != handle->dst_fourcc) return CSC_ERR_FORMAT;
    if (src->width != dst->width) return CSC_ERR_GEOMETRY;
    if (src->height != dst->height) return CSC_ERR_GEOMETRY;
    handle->convert(src->width, src->height, static_cast<const uint8_t *>(src->pixels),
                    static_cast<uint8_t *>(dst->pixels));
    return CSC_OK;
}

WQCSC_API void wq_csc_release(wq_csc_handle *handle) {
    delete handle;  // deleting null does nothing
}

}  // extern "C"

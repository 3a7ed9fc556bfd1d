// SPDX-License-Identifier: BSD-3-Clause
// The converter handle against arbitrary image records. The input picks the
// handle (a table pair, a null handle, or wq_csc_init of any two codes) and
// both records: present or null, null pixels or not, any format code (known,
// case-changed or random), any width and height (0, negative, huge, tall).
// Pixel buffers are made only for records whose size is sane, exactly that
// size, against inaccessible pages; other records get a pointer into an
// inaccessible page, so converting them would fault.
//
// wq_csc_convert must return the code its checks imply, in their order:
// null handle/records/pixels (-2), WQImage_size of the source then of the
// destination (-4), source then destination format (-3), width then height
// (-4), else 0. WQImage_size is asked about the source first and about the
// destination only if the source passed. On any error the destination is
// untouched; on success it holds exactly the portable single-pass result.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "drivers/single_pass.h"
#include "fuzz_input.h"
#include "kernels/kernel_set.h"
#include "support/guarded_buffer.h"
#include "wqcore/csc.h"

using wqfuzz::Input;
using wqtest::Guard;
using wqtest::GuardedBuffer;

namespace {

// Every call the library makes to WQImage_size, in order.
const WQImage *size_calls[4];
int size_call_count = 0;

using SizeFn = uint32_t (*)(const WQImage *);
SizeFn imaging_size() {
    static const SizeFn real = [] {
        auto fn = reinterpret_cast<SizeFn>(dlsym(RTLD_NEXT, "WQImage_size"));
        if (fn == nullptr) {
            std::fprintf(stderr, "handle_fuzz: the imaging library's WQImage_size is not loaded\n");
            std::abort();
        }
        return fn;
    }();
    return real;
}

}  // namespace

// Stands in front of the imaging library's WQImage_size to record the calls.
extern "C" uint32_t WQImage_size(const WQImage *image) {
    if (size_call_count < 4) size_calls[size_call_count] = image;
    ++size_call_count;
    return imaging_size()(image);
}

namespace {

[[noreturn]] void fail(const char *what, int32_t got, int32_t want) {
    std::fprintf(stderr, "handle_fuzz: %s (result %d, expected %d)\n", what, got, want);
    std::abort();
}

constexpr size_t kMaxBuffer = size_t{1} << 18;

uint32_t pick_code(Input &in) {
    static const uint32_t codes[] = {
        WQ_FOURCC_RGBA, WQ_FOURCC_NV12, WQ_FOURCC_NV21, WQ_FOURCC_YUVP,
        0x61626772u,  // "rgba"
        0x3231766Eu,  // "nv12"
        0x52474241u,  // "RGBA" read the other way round
        0x30323449u,  // "I420"
        0u,
    };
    const uint8_t c = in.u8();
    return c < 224 ? codes[c % (sizeof codes / sizeof codes[0])] : in.u32();
}

int32_t pick_dimension(Input &in) {
    const uint8_t c = in.u8();
    switch (c % 16) {
    case 0: return 0;
    case 1: return -static_cast<int32_t>(in.u16() % 70000) - 1;
    case 2: return INT32_MIN;
    case 3: return INT32_MAX;
    case 4: return 65536;
    case 5: return 46341;  // its square passes 2^31
    case 6: return static_cast<int32_t>(in.u32());
    case 7: return in.range(1200, 1240);
    default: return in.range(1, 72);
    }
}

struct Side {
    bool present = false;
    WQImage rec;
    std::unique_ptr<GuardedBuffer> buf;
    bool sane = false;  // pixels point at a buffer of the record's full size
};

// Fills a record from the input; the destination may copy the source's
// dimensions so that the later checks are reached too.
void make_side(Input &in, Side &s, const Side *like) {
    const uint8_t bits = in.u8();
    s.present = (bits & 0x0F) != 0;
    std::memset(&s.rec, 0, sizeof s.rec);  // padding included, for the byte compare
    s.rec.tag = in.u32();
    s.rec.format = pick_code(in);
    const bool copy = like != nullptr && (bits & 0x30) != 0;
    s.rec.width = copy ? like->rec.width : pick_dimension(in);
    s.rec.height = copy && (bits & 0x40) == 0 ? like->rec.height : pick_dimension(in);
    const bool null_pixels = (in.u8() % 12) == 0;
    // Size the buffer as the imaging library would (with a placeholder
    // address, since it rejects null pixels).
    WQImage probe = s.rec;
    probe.pixels = &probe;
    const uint32_t size = imaging_size()(&probe);
    s.sane = size != 0 && size <= kMaxBuffer;
    s.buf = std::make_unique<GuardedBuffer>(s.sane ? size : 0, (bits & 0x80) ? Guard::before : Guard::after);
    wqfuzz::fill_from(in, s.buf->data(), s.buf->size());
    in.u8();
    s.rec.pixels = null_pixels ? nullptr : s.buf->data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);

    // The handle: one of the table's pairs, null, or whatever two codes give.
    const uint8_t which = in.u8() % 5;
    const uint32_t opaque0 = in.u32(), opaque1 = in.u32();
    static const fourcc pairs[3][2] = {{WQ_FOURCC_RGBA, WQ_FOURCC_NV12}, {WQ_FOURCC_RGBA, WQ_FOURCC_NV21}, {WQ_FOURCC_YUVP, WQ_FOURCC_RGBA}};
    fourcc hsrc = 0, hdst = 0;
    if (which < 3) {
        hsrc = pairs[which][0];
        hdst = pairs[which][1];
    } else if (which == 4) {
        hsrc = pick_code(in);
        hdst = pick_code(in);
    }
    wq_csc_handle *handle = which == 3 ? nullptr : wq_csc_init(opaque0, opaque1, hsrc, hdst);
    int row = -1;
    for (int r = 0; r < 3; ++r)
        if (which != 3 && pairs[r][0] == hsrc && pairs[r][1] == hdst) row = r;
    if ((handle != nullptr) != (row >= 0)) fail("wq_csc_init disagrees with the conversion table", 0, 0);

    Side src, dst;
    make_side(in, src, nullptr);
    make_side(in, dst, &src);
    const WQImage *src_rec = src.present ? &src.rec : nullptr;
    WQImage *dst_rec = dst.present ? &dst.rec : nullptr;

    // The result the checks imply, and the WQImage_size calls on the way.
    int32_t want = CSC_OK;
    int want_calls = 0;
    if (handle == nullptr || src_rec == nullptr || dst_rec == nullptr || src.rec.pixels == nullptr ||
        dst.rec.pixels == nullptr) {
        want = CSC_ERR_ARGUMENT;
    } else {
        want_calls = 1;
        if (imaging_size()(&src.rec) == 0) {
            want = CSC_ERR_GEOMETRY;
        } else {
            want_calls = 2;
            if (imaging_size()(&dst.rec) == 0)
                want = CSC_ERR_GEOMETRY;
            else if (src.rec.format != hsrc || dst.rec.format != hdst)
                want = CSC_ERR_FORMAT;
            else if (src.rec.width != dst.rec.width || src.rec.height != dst.rec.height)
                want = CSC_ERR_GEOMETRY;
        }
    }
    // A conversion of a record too large to allocate here is not run.
    if (want == CSC_OK && !(src.sane && dst.sane)) {
        wq_csc_release(handle);
        return 0;
    }

    const WQImage src_before = src.rec, dst_before = dst.rec;
    const std::vector<uint8_t> src_pixels(src.buf->data(), src.buf->data() + src.buf->size());
    const std::vector<uint8_t> dst_pixels(dst.buf->data(), dst.buf->data() + dst.buf->size());

    size_call_count = 0;
    const int32_t got = wq_csc_convert(handle, src_rec, dst_rec);

    if (got != want) fail("wq_csc_convert gave the wrong code", got, want);
    if (size_call_count != want_calls || (want_calls > 0 && size_calls[0] != src_rec) ||
        (want_calls > 1 && size_calls[1] != dst_rec))
        fail("WQImage_size was not called for the source, then the destination, as the checks require",
             size_call_count, want_calls);
    if (std::memcmp(&src.rec, &src_before, sizeof src.rec) != 0 || std::memcmp(&dst.rec, &dst_before, sizeof dst.rec) != 0)
        fail("wq_csc_convert changed an image record", got, want);
    if (!std::equal(src_pixels.begin(), src_pixels.end(), src.buf->data()))
        fail("wq_csc_convert wrote into the source pixels", got, want);
    if (!src.buf->canaries_intact() || !dst.buf->canaries_intact())
        fail("wq_csc_convert wrote next to a pixel buffer", got, want);

    if (got != CSC_OK) {
        if (!std::equal(dst_pixels.begin(), dst_pixels.end(), dst.buf->data()))
            fail("wq_csc_convert wrote into the destination before failing", got, want);
    } else {
        std::vector<uint8_t> expect = dst_pixels;
        const auto *s = static_cast<const uint8_t *>(src.rec.pixels);
        if (row == 2)
            wqcsc::yuv_to_rgba_single_pass(wqcsc::portable_kernels(), wqcsc::Layout::yuv420, src.rec.width,
                                           src.rec.height, s, expect.data());
        else
            wqcsc::rgba_to_nv_single_pass(wqcsc::portable_kernels(), row == 1 ? wqcsc::Layout::nv21 : wqcsc::Layout::nv12,
                                          src.rec.width, src.rec.height, s, expect.data());
        if (!std::equal(expect.begin(), expect.end(), dst.buf->data()))
            fail("the converted destination differs from the portable single pass", got, want);
    }

    wq_csc_release(handle);
    wq_csc_release(nullptr);
    return 0;
}

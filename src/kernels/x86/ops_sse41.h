/* SPDX-License-Identifier: BSD-3-Clause */
// The vector operations of the SSE4.1 kernel set (SSSE3 shuffles and
// multiplies, SSE4.1 word blends), one 16-byte lane per vector.
// Include only from a file compiled with -mssse3 -msse4.1.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace wqcsc::x86 {
namespace {

struct Sse41 {
    using V = __m128i;
    static constexpr int kLanes = 1;
    using Smaller = void;  // rows shorter than one block go to the portable kernels

    static V load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static void store(uint8_t *p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    // Non-temporal: p must be 16-byte aligned.
    static void stream(uint8_t *p, V v) { _mm_stream_si128(reinterpret_cast<__m128i *>(p), v); }
    static V zero() { return _mm_setzero_si128(); }

    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V xor_(V a, V b) { return _mm_xor_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V madd16(V a, V b) { return _mm_madd_epi16(a, b); }
    static V mulhi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    static V mulhrs16(V a, V b) { return _mm_mulhrs_epi16(a, b); }
    static V maddubs(V u8, V s8) { return _mm_maddubs_epi16(u8, s8); }
    static V shuffle8(V a, V m) { return _mm_shuffle_epi8(a, m); }
    static V set1_32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    template <int N> static V srai32(V a) { return _mm_srai_epi32(a, N); }
    template <int N> static V slli32(V a) { return _mm_slli_epi32(a, N); }
    template <int N> static V slli16(V a) { return _mm_slli_epi16(a, N); }
    template <int N> static V srli32(V a) { return _mm_srli_epi32(a, N); }
    template <int N> static V srai16(V a) { return _mm_srai_epi16(a, N); }
    template <int N> static V srli16(V a) { return _mm_srli_epi16(a, N); }
    template <int M> static V blend16(V a, V b) { return _mm_blend_epi16(a, b, M); }
    // Dwords 0 and 2 of a, then dwords 0 and 2 of b (per lane); odd: 1 and 3.
    static V even_dwords(V a, V b) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0x88));
    }
    static V odd_dwords(V a, V b) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0xDD));
    }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
    static V packs16(V a, V b) { return _mm_packs_epi16(a, b); }
    static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V adds_u8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V subs_u8(V a, V b) { return _mm_subs_epu8(a, b); }

    // One lane holds the whole block: nothing moves between lanes.
    static V forward_fix(V v) { return v; }

    // Vector G (0..3) of a forward block of 16 three-byte pixels: its four
    // pixels start at byte rgb24_offset(G, lane, kInside) of the vector. The
    // last one is loaded 4 bytes early so that no load leaves the block's 48
    // bytes; kInside (the block has 4 more bytes of the row on either side)
    // would not save an instruction here.
    static constexpr int rgb24_offset(int g, int /*lane*/, bool /*inside*/) { return g < 3 ? 0 : 4; }
    template <int G, bool kInside>
    static V load_rgb24(const uint8_t *block) {
        constexpr ptrdiff_t at = ptrdiff_t{12} * G - rgb24_offset(G, 0, kInside);
        return load(block + at);
    }
    // The Cb half (H = 0: bytes 0-7) or the Cr half (H = 1) of a block's
    // planar chroma, after planar_halves; streamed with 8-byte stores.
    static V planar_halves(V v) { return v; }
    template <int H, bool kStream>
    static void put_half(uint8_t *p, V v) {
        if constexpr (kStream)
            _mm_stream_si64(reinterpret_cast<long long *>(p), H == 0 ? _mm_cvtsi128_si64(v) : _mm_extract_epi64(v, 1));
        else if constexpr (H == 0)
            _mm_storel_epi64(reinterpret_cast<__m128i *>(p), v);
        else
            _mm_storeh_pi(reinterpret_cast<__m64 *>(p), _mm_castsi128_ps(v));
    }
    static V luma_block(const uint8_t *p) { return load(p); }
    static V interleaved_chroma_block(const uint8_t *p) { return load(p); }
    static V planar_chroma_block(const uint8_t *cb, const uint8_t *cr) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cb)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i *>(cr)));
    }

    // Four vectors of four-byte pixels (channel bytes 0..2 used) stored as
    // 16 three-byte pixels.
    static void store_rgb24(uint8_t *out, V o0, V o1, V o2, V o3) {
        constexpr char z = -128;
        const V a0 = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
        const V a1 = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, 0, 1, 2, 4);
        const V b1 = _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z, z, z, z, z);
        const V b2 = _mm_setr_epi8(z, z, z, z, z, z, z, z, 0, 1, 2, 4, 5, 6, 8, 9);
        const V c2 = _mm_setr_epi8(10, 12, 13, 14, z, z, z, z, z, z, z, z, z, z, z, z);
        const V c3 = _mm_setr_epi8(z, z, z, z, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14);
        store(out, _mm_or_si128(_mm_shuffle_epi8(o0, a0), _mm_shuffle_epi8(o1, a1)));
        store(out + 16, _mm_or_si128(_mm_shuffle_epi8(o1, b1), _mm_shuffle_epi8(o2, b2)));
        store(out + 32, _mm_or_si128(_mm_shuffle_epi8(o2, c2), _mm_shuffle_epi8(o3, c3)));
    }
};

}  // namespace
}  // namespace wqcsc::x86

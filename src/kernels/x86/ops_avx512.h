// The vector operations of the AVX-512 (F + BW) kernel set: four 16-byte
// lanes per vector, lane-wise exactly as the SSE4.1 and AVX2 sets; the block
// loads and the forward output fix move whole dwords between lanes.
// Include only from a file compiled with -mavx512f -mavx512bw.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/x86/ops_avx2.h"

namespace wqcsc::x86 {
namespace {

struct Avx512 {
    using V = __m512i;
    static constexpr int kLanes = 4;
    using Smaller = Avx2;  // rows shorter than one block

    static V load(const uint8_t *p) { return _mm512_loadu_si512(p); }
    static void store(uint8_t *p, V v) { _mm512_storeu_si512(p, v); }
    static V zero() { return _mm512_setzero_si512(); }

    static V and_(V a, V b) { return _mm512_and_si512(a, b); }
    static V xor_(V a, V b) { return _mm512_xor_si512(a, b); }
    static V or_(V a, V b) { return _mm512_or_si512(a, b); }
    static V add32(V a, V b) { return _mm512_add_epi32(a, b); }
    static V add16(V a, V b) { return _mm512_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V madd16(V a, V b) { return _mm512_madd_epi16(a, b); }
    static V mulhi16(V a, V b) { return _mm512_mulhi_epi16(a, b); }
    static V mulhrs16(V a, V b) { return _mm512_mulhrs_epi16(a, b); }
    static V maddubs(V u8, V s8) { return _mm512_maddubs_epi16(u8, s8); }
    static V shuffle8(V a, V m) { return _mm512_shuffle_epi8(a, m); }
    template <int N> static V srli32(V a) { return _mm512_srli_epi32(a, N); }
    template <int N> static V srai16(V a) { return _mm512_srai_epi16(a, N); }
    // The 8-bit word mask of the SSE4.1/AVX2 blend, for every 8 words.
    template <int M> static V blend16(V a, V b) {
        constexpr __mmask32 m = static_cast<__mmask32>(0x01010101u * static_cast<uint32_t>(M & 0xFF));
        return _mm512_mask_blend_epi16(m, a, b);
    }
    static V even_dwords(V a, V b) {
        return _mm512_castps_si512(_mm512_shuffle_ps(_mm512_castsi512_ps(a), _mm512_castsi512_ps(b), 0x88));
    }
    static V odd_dwords(V a, V b) {
        return _mm512_castps_si512(_mm512_shuffle_ps(_mm512_castsi512_ps(a), _mm512_castsi512_ps(b), 0xDD));
    }
    static V packus16(V a, V b) { return _mm512_packus_epi16(a, b); }
    static V packs16(V a, V b) { return _mm512_packs_epi16(a, b); }
    static V unpacklo8(V a, V b) { return _mm512_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm512_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
    static V adds_u8(V a, V b) { return _mm512_adds_epu8(a, b); }
    static V subs_u8(V a, V b) { return _mm512_subs_epu8(a, b); }

    // Group g of four pixels (one dword) of a forward block sits in lane
    // g % 4 at position g / 4 after the lane-wise packing; and an inverse
    // block wants it there. Both moves are the same 4 x 4 transpose.
    static V transpose(V v) {
        return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15), v);
    }
    static V forward_fix(V v) { return transpose(v); }
    static V luma_block(const uint8_t *p) { return transpose(load(p)); }
    static V interleaved_chroma_block(const uint8_t *p) { return transpose(load(p)); }
    static V planar_chroma_block(const uint8_t *cb, const uint8_t *cr) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cb));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cr));
        // 16-byte chunks of pairs 0-7, 16-23, 8-15, 24-31; the permutation
        // puts them in order and transposes in one step.
        const V v = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_unpacklo_epi8(b, r)), _mm256_unpackhi_epi8(b, r), 1);
        return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15), v);
    }

    // Four vectors of 16 four-byte pixels each (channel bytes 0..2 used)
    // stored as 64 three-byte pixels, 48 bytes per vector, with masked stores.
    static void store_rgb24(uint8_t *out, V o0, V o1, V o2, V o3) {
        constexpr char z = -128;
        const V squeeze = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z));
        const V join = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
        const V o[4] = {o0, o1, o2, o3};
        for (int k = 0; k < 4; ++k)
            _mm512_mask_storeu_epi32(out + 48 * k, 0x0FFF, _mm512_permutexvar_epi32(join, _mm512_shuffle_epi8(o[k], squeeze)));
    }
};

}  // namespace
}  // namespace wqcsc::x86

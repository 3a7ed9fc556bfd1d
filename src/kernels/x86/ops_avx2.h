/* SPDX-License-Identifier: BSD-3-Clause */
// The vector operations of the AVX2 kernel set: two 16-byte lanes per
// vector. Almost every operation works within each lane exactly as the
// SSE4.1 set does; the few that move data between lanes (block loads, the
// forward output fix and the three-byte store) put pixels where the
// lane-wise code needs them or where memory takes them.
// Include only from a file compiled with -mavx2 (its SSE4.1 operations then
// come VEX-encoded).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/x86/ops_sse41.h"

namespace wqcsc::x86 {
namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int kLanes = 2;
    using Smaller = Sse41;  // rows of 16 to 31 pixels

    static V load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static void store(uint8_t *p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
    // Non-temporal: p must be 32-byte aligned.
    static void stream(uint8_t *p, V v) { _mm256_stream_si256(reinterpret_cast<__m256i *>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }

    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V xor_(V a, V b) { return _mm256_xor_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V mulhi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    static V mulhrs16(V a, V b) { return _mm256_mulhrs_epi16(a, b); }
    static V maddubs(V u8, V s8) { return _mm256_maddubs_epi16(u8, s8); }
    static V shuffle8(V a, V m) { return _mm256_shuffle_epi8(a, m); }
    static V set1_32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    template <int N> static V srai32(V a) { return _mm256_srai_epi32(a, N); }
    template <int N> static V slli32(V a) { return _mm256_slli_epi32(a, N); }
    template <int N> static V slli16(V a) { return _mm256_slli_epi16(a, N); }
    template <int N> static V srli32(V a) { return _mm256_srli_epi32(a, N); }
    template <int N> static V srai16(V a) { return _mm256_srai_epi16(a, N); }
    template <int N> static V srli16(V a) { return _mm256_srli_epi16(a, N); }
    template <int M> static V blend16(V a, V b) { return _mm256_blend_epi16(a, b, M); }
    static V even_dwords(V a, V b) {
        return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
    }
    static V odd_dwords(V a, V b) {
        return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
    }
    static V packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
    static V packs16(V a, V b) { return _mm256_packs_epi16(a, b); }
    static V unpacklo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V adds_u8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static V subs_u8(V a, V b) { return _mm256_subs_epu8(a, b); }

    // The forward block's four RGBA vectors hold pixels 0-3, 8-11, 16-19,
    // 24-27 in their low lanes and 4-7, 12-15, ... in their high lanes; the
    // lane-wise packing leaves groups of four output bytes in the dword order
    // 0 2 4 6 | 1 3 5 7.
    static V forward_fix(V v) { return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)); }

    // Vector G (0..3) of a forward block of 32 three-byte pixels, laid out as
    // the four-byte loads are: pixels 8G..8G+3 in the low lane, 8G+4..8G+7
    // in the high lane, from byte rgb24_offset(G, lane, kInside) of each.
    // Inside a row (4 bytes of it before and after the block) one load 4
    // bytes early; at its ends two 16-byte loads that stay inside the block,
    // the high lane's inserted without the shuffle port.
    static constexpr int rgb24_offset(int /*g*/, int lane, bool inside) { return (lane == 0) == inside ? 4 : 0; }
    template <int G, bool kInside>
    static V load_rgb24(const uint8_t *block) {
        constexpr ptrdiff_t at = ptrdiff_t{24} * G;
        if constexpr (kInside)
            return load(block + at - 4);
        else
            return _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + at))),
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + at + 8)), 1);
    }
    // A block's 16 Cb bytes (H = 0) and 16 Cr bytes (H = 1): planar_halves
    // takes lanes of (8 Cb, 8 Cr) to the Cb lane and the Cr lane.
    static V planar_halves(V v) { return _mm256_permute4x64_epi64(v, 0xD8); }
    template <int H, bool kStream>
    static void put_half(uint8_t *p, V v) {
        const __m128i h = H == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
        if constexpr (kStream)
            _mm_stream_si128(reinterpret_cast<__m128i *>(p), h);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p), h);
    }

    // Inverse blocks of 32 pixels: the low lane gets pixels 0-3, 8-11, 16-19,
    // 24-27 and the high lane 4-7, 12-15, 20-23, 28-31, so that the lane-wise
    // interleaving stores come out as four runs of 8 whole pixels.
    static V spread(V v) { return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)); }
    static V luma_block(const uint8_t *p) { return spread(load(p)); }
    // 16 chroma pairs, two bytes each: the same dword spread puts each pair
    // in the lane of its two pixels.
    static V interleaved_chroma_block(const uint8_t *p) { return spread(load(p)); }
    // The same layout from 16 Cb and 16 Cr bytes: each row loaded into both
    // lanes, and one in-lane shuffle per plane picks the pairs of the lane
    // (0, 1, 4, 5, 8, 9, 12, 13 low, the others high) into even (Cb) or odd
    // (Cr) bytes. Fewer instructions than interleaving the rows first, and
    // none of them on the one pipe that cross-lane permutations need.
    static V planar_chroma_block(const uint8_t *cb, const uint8_t *cr) {
        constexpr char z = -128;
        const V pick_cb = _mm256_setr_epi8(0, z, 1, z, 4, z, 5, z, 8, z, 9, z, 12, z, 13, z,  //
                                           2, z, 3, z, 6, z, 7, z, 10, z, 11, z, 14, z, 15, z);
        const V pick_cr = _mm256_setr_epi8(z, 0, z, 1, z, 4, z, 5, z, 8, z, 9, z, 12, z, 13,  //
                                           z, 2, z, 3, z, 6, z, 7, z, 10, z, 11, z, 14, z, 15);
        const V b = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(cb)));
        const V r = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(cr)));
        return _mm256_or_si256(_mm256_shuffle_epi8(b, pick_cb), _mm256_shuffle_epi8(r, pick_cr));
    }

    // Four vectors of eight four-byte pixels each, vector k holding pixels
    // 8k..8k+7 (channel bytes 0..2 used), stored as 32 three-byte pixels:
    // exactly the 96 bytes at out, with three full 32-byte stores. (Masked
    // stores would also keep to the block, but some processors run them as
    // slow microcode.) One in-lane shuffle packs each lane's four pixels into
    // its first three dwords, so a vector's output dwords 0..5 are its dwords
    // 0, 1, 2, 4, 5, 6; one dword permutation per vector puts them where the
    // output vectors take them, and dword blends join the neighbours: output
    // 0 is vector 0's six and vector 1's first two, output 1 vector 1's last
    // four and vector 2's first four, output 2 vector 2's last two and vector
    // 3's six.
    static void store_rgb24(uint8_t *out, V o0, V o1, V o2, V o3) {
        constexpr char z = -128;
        const V squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z,  //
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
        auto placed = [&](V v, V at) { return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, squeeze), at); };
        // Slots another vector fills repeat a dword of this one.
        const V p0 = placed(o0, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 6, 6));
        const V p1 = placed(o1, _mm256_setr_epi32(2, 4, 5, 6, 6, 6, 0, 1));
        const V p2 = placed(o2, _mm256_setr_epi32(5, 6, 0, 0, 0, 1, 2, 4));
        const V p3 = placed(o3, _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6));
        store(out, _mm256_blend_epi32(p0, p1, 0xC0));
        store(out + 32, _mm256_blend_epi32(p1, p2, 0xF0));
        store(out + 64, _mm256_blend_epi32(p2, p3, 0xFC));
    }
};

}  // namespace
}  // namespace wqcsc::x86

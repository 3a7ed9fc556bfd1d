/* SPDX-License-Identifier: BSD-3-Clause */
// The x86 row kernels, written once over a vector-operation set I (Sse41 or
// Avx2, see ops_*.h): each family is one template over the chroma layout and
// the byte order, and the layout and order only decide which lanes and which
// output vectors get which channel.
//
// Forward (fwd::row): every byte order to every chroma layout and to Y
// alone, 24 kernels from one block. The order decides which bytes make the
// (R, B) and (G, G) words (masks and shuffles built from order_info at
// compile time); three-byte orders are first spread to four bytes per pixel
// by one shuffle per vector. The layout decides the chroma stores: the
// pairs as they are (Cb byte first or second), or split into the Cb and Cr
// rows. Inverse (inv::pair, inv::line): every layout to every order.
//
// Include once per instruction set, from the file compiled with its flags.
// Everything here has internal linkage, so no function compiled for one set
// can stand in for another's.
//
// Blocks: N = 16 * I::kLanes pixels (16 for SSE4.1, 32 for AVX2). A row of at
// least N pixels is converted in whole blocks; when N does not divide the
// width, one more block is converted that ends at the last even pixel
// boundary before the row's end (it overlaps the previous block and rewrites
// the same bytes), and an odd last pixel goes to the portable kernel with row
// addresses moved to that pixel. Rows shorter than N go to the next narrower
// set (I::Smaller: AVX2 to SSE4.1) or to the portable kernels. No byte
// outside the rows is read or written, and no alignment is needed: a
// three-byte block loads only its own bytes unless the row has 4 more on
// either side of it.
//
// Each kernel also comes in a streaming form (kStream) for frames larger
// than the last-level cache: the same blocks, but the vector-aligned run of
// each row is written with non-temporal stores, which bypass the caches and
// skip reading the destination lines first. The first and last blocks of a
// row, and rows whose outputs cannot be aligned alike, use plain stores, so
// the bytes written are the same (planar chroma rows stream over whole lines
// of their own when both start a line with the Y row's run). Callers finish
// with drain_stores().
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernels/arithmetic.h"
#include "kernels/formats.h"
#include "kernels/family_table.h"
#include "kernels/kernel_set.h"
#include "kernels/portable/portable.h"

namespace wqcsc::x86 {
namespace {

// The block code must inline into each row loop whatever the compiler's size
// heuristics say: out of line, every call reloads all of its constants.
// Sanitizer builds, which test bytes and not speed, leave it to the
// compiler: instrumenting the forced inlining took GCC many minutes a file.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WQCSC_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WQCSC_SANITIZED_BUILD 1
#endif
#endif
#ifdef WQCSC_SANITIZED_BUILD
#define WQCSC_INLINE inline
#define WQCSC_INLINE_LAMBDA
#else
#define WQCSC_INLINE inline __attribute__((always_inline))
#define WQCSC_INLINE_LAMBDA __attribute__((always_inline))
#endif

constexpr uint8_t kZ = 0x80;  // a shuffle index that yields a zero byte

constexpr uint32_t word_pair(int lo, int hi) {
    return static_cast<uint32_t>(static_cast<uint16_t>(lo)) | (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16);
}

// Vector constants live in read-only memory, 64 bytes each (one 16-byte
// lane pattern repeated), so a kernel loads each with one instruction or
// uses it as a memory operand.
struct alignas(64) Bytes64 {
    uint8_t b[64];
};

constexpr Bytes64 splat32(uint32_t v) {
    Bytes64 r{};
    for (int i = 0; i < 64; ++i) r.b[i] = static_cast<uint8_t>(v >> (8 * (i % 4)));
    return r;
}
constexpr Bytes64 splat8(uint8_t v) { return splat32(v * 0x01010101u); }

struct Lane {
    uint8_t b[16];
};
constexpr Bytes64 lanes(Lane l) {
    Bytes64 r{};
    for (int i = 0; i < 64; ++i) r.b[i] = l.b[i % 16];
    return r;
}

// One vector store: plain (any address) or non-temporal (aligned address).
template <class I, bool kStream>
WQCSC_INLINE void put(uint8_t *p, typename I::V v) {
    if constexpr (kStream)
        I::stream(p, v);
    else
        I::store(p, v);
}

// Orders this thread's non-temporal stores before its later stores (and so
// before whatever tells another thread that the rows are written).
inline void drain_stores() { _mm_sfence(); }

// The pixels [begin, end) of a row that a streaming kernel writes with
// non-temporal stores: whole cache lines of the output only, as a line that
// gets both kinds of store, or non-temporal stores to part of it, is flushed
// from the write-combining buffer partially (a read-modify-write in memory).
// begin is 0 or the first line start at or after one block of kBlock pixels
// (so plain blocks can cover [0, begin) without reaching past it), end the
// last line start that leaves a block for the plain tail; both are even
// pixels, and end - begin is a multiple of the block and of the line. Empty
// when the output cannot start a line at an even pixel or the row is short.
struct StreamRun {
    size_t begin = 0, end = 0;
};
template <size_t kBlock, size_t kBpp>
inline StreamRun stream_run(const uint8_t *out, size_t w) {
    constexpr size_t kLine = 64;
    constexpr size_t kLinePixels = kLine / kBpp;
    static_assert(kLine % kBpp == 0 && kLinePixels % 2 == 0);
    constexpr size_t kStep = kBlock > kLinePixels ? kBlock : kLinePixels;  // both powers of two
    const size_t misaligned = reinterpret_cast<uintptr_t>(out) % kLine;
    if (misaligned % kBpp != 0 || w < kBlock) return {};
    size_t begin = (kLine - misaligned) % kLine / kBpp;
    if (begin % 2 != 0) return {};
    if (begin != 0)
        while (begin < kBlock) begin += kLinePixels;
    const size_t last = (w - kBlock) & ~size_t{1};  // the plain tail block
    if (last < begin + kStep) return {};
    return {begin, begin + (last - begin) / kStep * kStep};
}

template <class T>
inline const T *opaque(const T *p) {
    asm("" : "+r"(p));
    return p;
}

// ---- Forward: packed RGB to Y and chroma ---------------------------------
//
// Y = (19595 R + 38470 G + 7471 B + 32768) >> 16 is one 32-bit sum per
// pixel: one multiply-add of the words (R, B) and one of the words (G, G)
// with G's coefficient split in two halves that fit a signed word. The
// result byte sits in bits 16..23, and a word blend of two such vectors
// gathers the bytes of two pixels per dword before the saturating pack.
// Rows with chroma work on the even and odd pixels apart and need the words
// (R - G, B - G) anyway; as the three coefficients sum to 65536, Y - G is the
// high word of one multiply-add of those, and G is added back as a word.
//
// Chroma uses that the two subtracted coefficients of Cb (and of Cr) sum to
// 32768 while the added one is 32768 itself:
//   Cb = 128 + floor((32768 u + 11059 v + 32767) / 65536), u = B - G, v = G - R
//      = 128 + ((u - q) >> 1),  q = floor(-22118 v / 65536)
// and likewise Cr with u' = R - G, v' = G - B and 5329. The terms are 16-bit
// words: one subtraction gives (R - G, B - G) per even pixel, one signed
// high multiply gives both q terms, and byte order within a pair is only
// which word is rotated.
//
// The byte order only changes which bytes make the words: R and B at bytes
// 0 and 2 of a four-byte pixel are masked out, at bytes 1 and 3 shifted
// down, in either word order (the coefficient pairs follow); G is picked
// twice by a shuffle. Three-byte pixels are first spread to four bytes per
// pixel by one shuffle per vector (luma-only rows shuffle the two kinds of
// words straight from the loads), from loads that stay inside the block at
// the row's ends. The chroma layout only changes the stores: the pairs'
// bytes as they are, or split into a Cb half and a Cr half for the two
// planar rows.
namespace fwd {

constexpr auto &kY = rgb_to_yuv_coeffs.c;
static_assert(kY[kYR] <= 32767 && kY[kYB] <= 32767 && kY[kYG] - kY[kYG] / 2 <= 32767);
static_assert(kY[kYR] + kY[kYG] + kY[kYB] == 65536, "Y - G is a multiply-add of R - G and B - G");
static_assert(kY[kCbR] + kY[kCbG] == 32768 && kY[kCbB_CrR] == 32768 && kY[kCrG] + kY[kCrB] == 32768,
              "the chroma identity needs subtracted pairs summing to the added 32768");
static_assert(kChromaBias == (128u << 16) + 32767u && rgb_to_yuv_coeffs.bias[0] == kChromaBias);
static_assert(2 * kY[kCbR] <= 32767 && 2 * kY[kCrB] <= 32767);

enum SpreadPick { kSpreadAll, kSpreadRb, kSpreadGg };

// Where the kernels find the channels of a pixel once it is four bytes wide
// (three-byte pixels keep their byte positions, with a zero byte 3).
template <Order O>
struct Channels {
    static constexpr OrderInfo o = order_info(O);
    static constexpr bool kSpread = o.bpp == 3;
    // R and B in the high bytes of the two words: shifted down, not masked.
    static constexpr bool kShift = o.r % 2 != 0;
    // R (R - G) in the low word of each dword, B (B - G) in the high one.
    static constexpr bool kRFirst = o.r < o.b;
    static_assert(o.r % 2 == o.b % 2 && o.r / 2 != o.b / 2, "R and B fill the same byte of the two words of a pixel");
    static_assert(o.bpp == 4 || o.bpp == 3);

    static constexpr uint32_t in_rb_order(int r_value, int b_value) {
        return kRFirst ? word_pair(r_value, b_value) : word_pair(b_value, r_value);
    }
    static constexpr Bytes64 gg_shuffle() {
        Lane l{};
        for (int i = 0; i < 16; ++i) l.b[i] = i % 2 != 0 ? kZ : static_cast<uint8_t>(i / 4 * 4 + o.g);
        return lanes(l);
    }
    // Spreads four three-byte pixels, starting at byte off0 of the low lane
    // and off1 of the high lane, to four bytes each: all three bytes
    // (kSpreadAll), bytes 0 and 2 as words (kSpreadRb) or G as both words
    // (kSpreadGg).
    static constexpr Bytes64 spread(int off0, int off1, int pick) {
        Bytes64 r{};
        for (int i = 0; i < 64; ++i) {
            const int off = (i / 16) % 2 == 0 ? off0 : off1, j = i % 16, c = j % 4;
            const int from = off + j / 4 * 3 + (pick == kSpreadGg ? o.g : c);
            r.b[i] = c == 3 || (pick != kSpreadAll && c % 2 != 0) ? kZ : static_cast<uint8_t>(from);
        }
        return r;
    }
};

struct Tables {
    static constexpr Bytes64 rb_mask = splat32(0x00FF00FFu);
    static constexpr Bytes64 luma_gg = splat32(word_pair(kY[kYG] / 2, kY[kYG] - kY[kYG] / 2));
    static constexpr Bytes64 luma_round = splat32(kLumaRound);
    // Pack order (two pixels per dword, a, b, a, b...) back to pixel order.
    static constexpr Bytes64 luma_order = lanes({{0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15}});
    static constexpr Bytes64 rotate = lanes({{2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13}});
    static constexpr Bytes64 offset128 = splat8(0x80);
    // Interleaved pairs (Cb first) to the Cb bytes, then the Cr bytes.
    static constexpr Bytes64 planar_split = lanes({{0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15}});
};

template <Order O>
struct OrderTables {
    using C = Channels<O>;
    static constexpr Bytes64 gg_shuffle = C::gg_shuffle();
    static constexpr Bytes64 luma_rb = splat32(C::in_rb_order(kY[kYR], kY[kYB]));
    // Both q terms: R - G's coefficient beside R - G, B - G's beside B - G.
    static constexpr Bytes64 chroma_q = splat32(C::in_rb_order(2 * kY[kCbR], 2 * kY[kCrB]));
    template <int kOff0, int kOff1, int kPick>
    static constexpr Bytes64 spread = C::spread(kOff0, kOff1, kPick);
};

// Loaded where used, straight from the tables, so that the compiler can keep
// them in registers or use them as memory operands.
template <class I, Order O>
struct Consts {
    using V = typename I::V;
    using T = OrderTables<O>;
    static V rb_mask() { return I::load(Tables::rb_mask.b); }
    static V gg_shuffle() { return I::load(T::gg_shuffle.b); }
    static V luma_rb() { return I::load(T::luma_rb.b); }
    static V luma_gg() { return I::load(Tables::luma_gg.b); }
    static V luma_round() { return I::load(Tables::luma_round.b); }
    static V luma_order() { return I::load(Tables::luma_order.b); }
    static V chroma_q() { return I::load(T::chroma_q.b); }
    static V rotate() { return I::load(Tables::rotate.b); }
    static V offset128() { return I::load(Tables::offset128.b); }
    static V planar_split() { return I::load(Tables::planar_split.b); }
    // A spreading shuffle for vector G of a block (see I::load_rgb24).
    template <int G, bool kInside, int kPick>
    static V spread() {
        return I::load(T::template spread<I::rgb24_offset(G, 0, kInside), I::rgb24_offset(G, 1, kInside), kPick>.b);
    }
};

// Keeps a loaded vector in a register: without this the compiler may fold
// the load into one of its two uses and load the same bytes twice.
template <class V>
inline V in_register(V v) {
    asm("" : "+x"(v));
    return v;
}

// Vector G (0..3) of the block at s as four-byte pixels, 4 * I::kLanes of
// them. kInside: the row has 4 more bytes on either side of the block.
template <class I, Order O, int G, bool kInside>
WQCSC_INLINE typename I::V pixels(const uint8_t *s, const Consts<I, O> &k) {
    if constexpr (Channels<O>::kSpread) {
        return I::shuffle8(I::template load_rgb24<G, kInside>(s), k.template spread<G, kInside, kSpreadAll>());
    } else {
        constexpr size_t kBytes = 16 * I::kLanes;
        return I::load(s + G * kBytes);
    }
}

// The words (R, B) or (B, R) of each pixel.
template <class I, Order O>
WQCSC_INLINE typename I::V rb_words(typename I::V p, const Consts<I, O> &k) {
    if constexpr (Channels<O>::kShift)
        return I::template srli16<8>(p);
    else
        return I::and_(p, k.rb_mask());
}

// The (R, B) and (G, G) words of vector G of the block at s; three-byte
// pixels are shuffled to them straight from their loads.
template <class I, Order O, int G, bool kInside>
WQCSC_INLINE void luma_words(const uint8_t *s, const Consts<I, O> &k, typename I::V &rb, typename I::V &gg) {
    if constexpr (Channels<O>::kSpread) {
        const typename I::V raw = in_register(I::template load_rgb24<G, kInside>(s));
        rb = I::shuffle8(raw, k.template spread<G, kInside, kSpreadRb>());
        gg = I::shuffle8(raw, k.template spread<G, kInside, kSpreadGg>());
    } else {
        const typename I::V p = in_register(pixels<I, O, G, kInside>(s, k));
        rb = rb_words<I, O>(p, k);
        gg = I::shuffle8(p, k.gg_shuffle());
    }
}

// The 32-bit luma sums of the pixels of one vector, from its (R, B) and
// (G, G) words.
template <class I, Order O>
WQCSC_INLINE typename I::V luma_sums(typename I::V rb, typename I::V gg, const Consts<I, O> &k) {
    return I::add32(I::add32(I::madd16(rb, k.luma_rb()), I::madd16(gg, k.luma_gg())), k.luma_round());
}

// Where a block's chroma goes: c1 the interleaved row (at the block's
// first pair) or the Cb row, c2 the Cr row (planar only).
struct ChromaOut {
    uint8_t *c1, *c2;
};

// The outputs of a block with chroma from the words of its two halves: w
// the Y words in pixel order, x the signed chroma words (Cb - 128, Cr - 128
// in the order the layout's pairs take them, planar as Cb first).
template <class I, Order O, Layout L, bool kStreamY, bool kStreamC>
WQCSC_INLINE void store_block(uint8_t *y, ChromaOut c, const typename I::V w[2], const typename I::V x[2],
                              const Consts<I, O> &k) {
    using V = typename I::V;
    put<I, kStreamY>(y, I::forward_fix(I::packus16(w[0], w[1])));
    const V pairs = I::forward_fix(I::xor_(I::packs16(x[0], x[1]), k.offset128()));
    if constexpr (layout_info(L).interleaved) {
        put<I, kStreamC>(c.c1, pairs);
    } else {
        const V halves = I::planar_halves(I::shuffle8(pairs, k.planar_split()));
        I::template put_half<0, kStreamC>(c.c1, halves);
        I::template put_half<1, kStreamC>(c.c2, halves);
    }
}

// One block of N pixels: N Y bytes, and with kChroma the chroma of its
// N/2 even pixels. kStreamY/kStreamC: non-temporal stores to the Y or the
// chroma rows, which are then aligned. kInside: see pixels().
template <class I, Order O, Layout L, bool kChroma, bool kInside = false, bool kStreamY = false,
          bool kStreamC = false>
WQCSC_INLINE void block(const uint8_t *s, uint8_t *y, ChromaOut c, const Consts<I, O> &k) {
    using V = typename I::V;
    using C = Channels<O>;
    constexpr LayoutInfo l = layout_info(L);
    // Planar rows take Cb from the first word of each pair.
    constexpr int kCbAt = l.interleaved ? l.cb_offset : 0;
    constexpr int kBAt = C::kRFirst ? 1 : 0;  // the word of B - G in d
    V w[2], x[2];
    auto half = [&](auto hc) WQCSC_INLINE_LAMBDA {
        constexpr int h = decltype(hc)::value;
        if constexpr (!kChroma) {
            // Y of p0's pixels in the low words, of p1's in the high words.
            V rb0, gg0, rb1, gg1;
            luma_words<I, O, 2 * h, kInside>(s, k, rb0, gg0);
            luma_words<I, O, 2 * h + 1, kInside>(s, k, rb1, gg1);
            const V s0 = luma_sums<I, O>(rb0, gg0, k);
            const V s1 = luma_sums<I, O>(rb1, gg1, k);
            w[h] = I::template blend16<0xAA>(I::template srli32<16>(s0), s1);
        } else {
            // Even and odd pixels apart: the words of Y come out in pixel
            // order, and the even pixels' words also give the chroma.
            const V p0 = pixels<I, O, 2 * h, kInside>(s, k);
            const V p1 = pixels<I, O, 2 * h + 1, kInside>(s, k);
            const V even = I::even_dwords(p0, p1), odd = I::odd_dwords(p0, p1);
            const V gge = I::shuffle8(even, k.gg_shuffle()), ggo = I::shuffle8(odd, k.gg_shuffle());
            // d = (R - G, B - G) in the order's word order. As the luma
            // coefficients sum to 65536, madd(d, (19595, 7471)) + 32768 =
            // Y * 65536 + fraction - G * 65536: its high word is Y - G, and G
            // is added back as a word.
            const V de = I::sub16(rb_words<I, O>(even, k), gge);
            const V dodd = I::sub16(rb_words<I, O>(odd, k), ggo);
            const V se = I::add32(I::madd16(de, k.luma_rb()), k.luma_round());
            const V so = I::add32(I::madd16(dodd, k.luma_rb()), k.luma_round());
            w[h] = I::add16(I::template blend16<0xAA>(I::template srli32<16>(se), so),
                            I::template blend16<0xAA>(gge, ggo));
            // Both q terms at once from the even pixels' d: Cb is
            // (B - G) - q(R - G), Cr (R - G) - q(B - G), each difference in
            // the word that is to hold it.
            const V q = I::mulhi16(de, k.chroma_q());
            const V cbcr = kCbAt == kBAt ? I::sub16(de, I::shuffle8(q, k.rotate()))
                                         : I::sub16(I::shuffle8(de, k.rotate()), q);
            x[h] = I::template srai16<1>(cbcr);
        }
    };
    half(std::integral_constant<int, 0>{});
    half(std::integral_constant<int, 1>{});
    if constexpr (!kChroma)
        put<I, kStreamY>(y, I::forward_fix(I::shuffle8(I::packus16(w[0], w[1]), k.luma_order())));
    else
        store_block<I, O, L, kStreamY, kStreamC>(y, c, w, x, k);
}

template <class I, Order O, Layout L, bool kChroma, bool kStream>
void row(int32_t width, row_list src, cursor_table cursors);

// Rows shorter than a block, out of line so that the block loop's code is
// not shaped by them. They are too short to gain from streaming stores.
template <class I, Order O, Layout L, bool kChroma>
[[gnu::noinline]] void short_row(int32_t width, row_list src, cursor_table cursors) {
    row<I, O, L, kChroma, false>(width, src, cursors);
}

// The blocks of a row of w >= N pixels from s into y and the chroma rows c1,
// c2 (planar) or c1 (interleaved): body.block<kInside, kStreamY, kStreamC>(
// source, Y, chroma) converts the block there (see block()). Returns whether
// the odd last pixel, w - 1, is left for the caller. Shared by every
// forward kernel family, so that they cover rows the same way.
template <class I, Order O, Layout L, bool kChroma, bool kStream, class Body>
WQCSC_INLINE bool row_blocks(size_t w, const uint8_t *s, uint8_t *y, uint8_t *c1, uint8_t *c2, const Body &body) {
    constexpr size_t N = 16 * I::kLanes;
    constexpr size_t bpp = order_info(O).bpp;
    constexpr bool planar = kChroma && !layout_info(L).interleaved;
    // The chroma of the pair starting at pixel p (even).
    auto chroma_at = [&](size_t p) WQCSC_INLINE_LAMBDA -> ChromaOut {
        if constexpr (!kChroma) return {nullptr, nullptr};
        else if constexpr (planar) return {c1 + p / 2, c2 + p / 2};
        else return {c1 + p, nullptr};
    };
    using Yes = std::true_type;
    using No = std::false_type;
    // Whole blocks from x on while they fit before `end`; returns where they
    // stop. Three-byte blocks away from the row's first block and its last
    // two pixels may load the 4 bytes around them.
    auto blocks = [&](auto stream_y, auto stream_c, size_t x, size_t end) WQCSC_INLINE_LAMBDA {
        auto run = [&](auto inside, size_t stop) WQCSC_INLINE_LAMBDA {
            auto at = [&](size_t p) WQCSC_INLINE_LAMBDA {
                body.template block<decltype(inside)::value, decltype(stream_y)::value, decltype(stream_c)::value>(
                    s + bpp * p, y + p, chroma_at(p));
            };
            for (; x + 4 * N <= stop; x += 4 * N) {
                at(x);
                at(x + N);
                at(x + 2 * N);
                at(x + 3 * N);
            }
            for (; x + N <= stop; x += N) at(x);
        };
        if constexpr (bpp == 3) {
            if (x == 0 && end >= N) run(No{}, N);
            run(Yes{}, end < w - 2 ? end : w - 2);
        }
        run(No{}, end);
        return x;
    };
    size_t x = 0;
    if constexpr (kStream) {
        // The lines of the Y row in the streaming run, written plainly up to
        // it and from its end. An interleaved chroma row streams too when its
        // lines fall alike; planar rows (half a Y line per line of Y) when
        // both start a line with the run, over whole lines of theirs.
        // Otherwise the row is written plainly.
        const StreamRun run = stream_run<N, 1>(y, w);
        if (run.end != 0) {
            if (blocks(No{}, No{}, 0, run.begin) != run.begin) {
                const size_t p = run.begin - N;
                body.template block<false, false, false>(s + bpp * p, y + p, chroma_at(p));
            }
            size_t both = run.begin;  // chroma streams over [run.begin, both)
            if constexpr (planar) {
                constexpr size_t kChromaLine = size_t{2} * 64;  // pixels per line of the Cb and Cr rows
                const ChromaOut c = chroma_at(run.begin);
                if (reinterpret_cast<uintptr_t>(c.c1) % 64 == 0 && reinterpret_cast<uintptr_t>(c.c2) % 64 == 0)
                    both = run.begin + (run.end - run.begin) / kChromaLine * kChromaLine;
            } else if constexpr (kChroma) {
                if (reinterpret_cast<uintptr_t>(c1) % 64 == reinterpret_cast<uintptr_t>(y) % 64) both = run.end;
            }
            blocks(Yes{}, Yes{}, run.begin, both);
            blocks(Yes{}, No{}, both, run.end);
            x = run.end;
        }
    }
    x = blocks(No{}, No{}, x, w);  // the whole row, unless part was streamed
    if (x == w) return false;
    const size_t last = (w - N) & ~size_t{1};
    body.template block<false, false, false>(s + bpp * last, y + last, chroma_at(last));
    return last + N != w;
}

// The default arithmetic's blocks.
template <class I, Order O, Layout L, bool kChroma>
struct DefaultBody {
    Consts<I, O> k;
    template <bool kInside, bool kStreamY, bool kStreamC>
    WQCSC_INLINE void block(const uint8_t *s, uint8_t *y, ChromaOut c) const {
        fwd::block<I, O, L, kChroma, kInside, kStreamY, kStreamC>(s, y, c, k);
    }
};

// The cells of one pixel of a row at pixel p (even): for the kernels that
// finish a row's odd last pixel.
struct PixelCells {
    uint8_t *cells[4][1];
    uint8_t **table[4];
    PixelCells(uint8_t *y0, ChromaOut c, uint8_t *y1) : cells{{y0}, {c.c1}, {c.c2}, {y1}} {
        for (int i = 0; i < 4; ++i) table[i] = cells[i];
    }
};

template <class I, Order O, Layout L, bool kChroma, bool kStream>
void row(int32_t width, row_list src, cursor_table cursors) {
    constexpr size_t N = 16 * I::kLanes;
    constexpr size_t bpp = order_info(O).bpp;
    constexpr bool planar = kChroma && !layout_info(L).interleaved;
    const size_t w = static_cast<size_t>(width);
    if (w < N) {
        if constexpr (std::is_void_v<typename I::Smaller>)
            portable::forward_row(O, L, kChroma)(width, src, cursors);
        else
            short_row<typename I::Smaller, O, L, kChroma>(width, src, cursors);
        return;
    }
    const uint8_t *s = src[0];
    uint8_t *y = cursors[0][0];
    uint8_t *c1 = nullptr, *c2 = nullptr;
    if constexpr (kChroma) c1 = cursors[1][0];
    if constexpr (planar) c2 = cursors[2][0];
    if (!row_blocks<I, O, L, kChroma, kStream>(w, s, y, c1, c2, DefaultBody<I, O, L, kChroma>{})) return;
    // The odd last pixel (an even column) with its chroma pair.
    const size_t p = w - 1;
    ChromaOut c{nullptr, nullptr};
    if constexpr (planar) c = {c1 + p / 2, c2 + p / 2};
    else if constexpr (kChroma) c = {c1 + p, nullptr};
    uint8_t *const src_row[1] = {const_cast<uint8_t *>(s) + bpp * p};
    PixelCells cells(y + p, c, c.c1);
    portable::forward_row(O, L, kChroma)(1, src_row, cells.table);
}

}  // namespace fwd

// ---- Inverse: YCbCr to packed RGB ---------------------------------------
//
// Chroma terms are computed once per block as 16-bit words, exactly:
//   dR = (22971 cr + 2^13) >> 14 = mulhrs(2 cr, 22971)
//   dB = (29033 cb + 2^13) >> 14 = mulhrs(2 cb, 29033)
//   dG = (-11277 cb - 23401 cr + 2^14) >> 15
//      = high word of (madd((2 cb, 2 cr), (-11277, -23401)) + 2^15)
// and split into byte vectors of their positive and negative parts, each
// value repeated for the two pixels of its pair. A channel is then
// sat(Y + d) = subs_u8(adds_u8(Y, max(d, 0)), max(-d, 0)), two byte
// operations per 16 or 32 pixels, and the chroma vectors serve both rows of
// a pair. No rounding tie occurs for 8-bit input, so -dR = mulhrs(2 cr,
// -22971) and -dB likewise.
namespace inv {

constexpr auto &kC = yuv_to_rgb_coeffs.v;
static_assert(kC[kChromaOffset] == -128, "chroma is centred by the pair (x, 128) times (2, -2)");

template <class I, Layout L>
struct Consts {
    using V = typename I::V;
    static constexpr bool kCbFirst = layout_info(L).cb_offset == 0;  // planar rows are paired Cb, Cr
    static constexpr uint8_t kMinusOffset = static_cast<uint8_t>(-kC[kChromaOffset]);

    static constexpr uint32_t pair_of(int cb_value, int cr_value) {
        return kCbFirst ? word_pair(cb_value, cr_value) : word_pair(cr_value, cb_value);
    }
    // Lane pixel i takes the value of lane pair i / 2 from bytes laid out as
    // (first word channel, second word channel) per pair.
    static constexpr uint8_t rb_byte(int i, bool red) {
        return static_cast<uint8_t>(2 * (i / 2) + ((red == kCbFirst) ? 1 : 0));
    }
    // dG words: pairs 0-3 of the lane at even words, 4-7 at odd words.
    static constexpr uint8_t g_byte(int i, bool negative) {
        const int m = i / 2;
        return static_cast<uint8_t>((negative ? 8 : 0) + (m < 4 ? 2 * m : 2 * (m - 4) + 1));
    }
    static constexpr Bytes64 shuffle(bool green, bool flag) {
        Lane l{};
        for (int i = 0; i < 16; ++i) l.b[i] = green ? g_byte(i, flag) : rb_byte(i, flag);
        return lanes(l);
    }
    struct Tables {
        Bytes64 minus = splat8(kMinusOffset);
        Bytes64 double_centre = splat32(word_pair(2 | (static_cast<uint8_t>(-2) << 8), 2 | (static_cast<uint8_t>(-2) << 8)));  // bytes (2, -2)
        Bytes64 rb = splat32(pair_of(kC[kCbToB], kC[kCrToR]));
        Bytes64 rb_neg = splat32(pair_of(-kC[kCbToB], -kC[kCrToR]));
        Bytes64 g = splat32(pair_of(kC[kCbToG], kC[kCrToG]));
        Bytes64 g_round = splat32(1u << 15);
        Bytes64 red = shuffle(false, true);
        Bytes64 blue = shuffle(false, false);
        Bytes64 green_pos = shuffle(true, false);
        Bytes64 green_neg = shuffle(true, true);
        Bytes64 alpha = splat8(0xFF);
    };
    static constexpr Tables kTables{};
    // Through a pointer the compiler cannot see through: it keeps them in
    // registers or uses them as memory operands, and cannot rebuild them
    // from immediates (three instructions for one load).
    const Tables *t = opaque(&kTables);

    V minus_offset() const { return I::load(t->minus.b); }
    V double_centre() const { return I::load(t->double_centre.b); }
    V rb() const { return I::load(t->rb.b); }
    V rb_neg() const { return I::load(t->rb_neg.b); }
    V g() const { return I::load(t->g.b); }
    V g_round() const { return I::load(t->g_round.b); }
    V red() const { return I::load(t->red.b); }
    V blue() const { return I::load(t->blue.b); }
    V green_pos() const { return I::load(t->green_pos.b); }
    V green_neg() const { return I::load(t->green_neg.b); }
    V alpha() const { return I::load(t->alpha.b); }
    static V zero() { return I::zero(); }
};

template <class I>
struct Terms {
    typename I::V rp, rn, gp, gn, bp, bn;
};

// The chroma of a block from its chroma vector v (in the order of
// I::interleaved_chroma_block or I::planar_chroma_block).
// K: Consts<I, L> or a set of the same constants with other coefficients.
template <class I, Layout L, class K = Consts<I, L>>
WQCSC_INLINE Terms<I> terms_of(typename I::V v, const K &k) {
    using V = typename I::V;
    // 2 (x - 128) per chroma byte, as words.
    const V lo = I::maddubs(I::unpacklo8(v, k.minus_offset()), k.double_centre());
    const V hi = I::maddubs(I::unpackhi8(v, k.minus_offset()), k.double_centre());
    const V rbp = I::packus16(I::mulhrs16(lo, k.rb()), I::mulhrs16(hi, k.rb()));
    const V rbn = I::packus16(I::mulhrs16(lo, k.rb_neg()), I::mulhrs16(hi, k.rb_neg()));
    const V glo = I::add32(I::madd16(lo, k.g()), k.g_round());
    const V ghi = I::add32(I::madd16(hi, k.g()), k.g_round());
    const V dg = I::template blend16<0xAA>(I::template srli32<16>(glo), ghi);
    const V gpn = I::packus16(dg, I::sub16(k.zero(), dg));
    return {I::shuffle8(rbp, k.red()),       I::shuffle8(rbn, k.red()),  I::shuffle8(gpn, k.green_pos()),
            I::shuffle8(gpn, k.green_neg()), I::shuffle8(rbp, k.blue()), I::shuffle8(rbn, k.blue())};
}

// The chroma of the block starting at pixel x (even).
template <class I, Layout L, class K = Consts<I, L>>
WQCSC_INLINE Terms<I> terms(const uint8_t *c1, const uint8_t *c2, size_t x, const K &k) {
    if constexpr (layout_info(L).interleaved)
        return terms_of<I, L, K>(I::interleaved_chroma_block(c1 + x), k);
    else
        return terms_of<I, L, K>(I::planar_chroma_block(c1 + x / 2, c2 + x / 2), k);
}

// The R, G and B bytes of a block of pixels (in the order of
// I::luma_block) stored in order O, with alpha 255. kStream: non-temporal
// stores (four-byte orders only), out vector-aligned. Three-byte orders go
// through I::store_rgb24, which writes exactly the block's 3 N bytes with
// full vector stores (no masked ones), so a block may end at its row's end.
template <class I, Order O, bool kStream = false>
WQCSC_INLINE void store_pixels(uint8_t *out, typename I::V r, typename I::V g, typename I::V b, typename I::V alpha) {
    using V = typename I::V;
    constexpr OrderInfo o = order_info(O);
    V ch[4];
    ch[o.r] = r;
    ch[o.g] = g;
    ch[o.b] = b;
    if constexpr (o.a >= 0)
        ch[o.a] = alpha;
    else
        ch[3] = b;  // byte 3 of each pixel is dropped by the three-byte store
    const V t0 = I::unpacklo8(ch[0], ch[1]), t1 = I::unpackhi8(ch[0], ch[1]);
    const V t2 = I::unpacklo8(ch[2], ch[3]), t3 = I::unpackhi8(ch[2], ch[3]);
    const V o0 = I::unpacklo16(t0, t2), o1 = I::unpackhi16(t0, t2);
    const V o2 = I::unpacklo16(t1, t3), o3 = I::unpackhi16(t1, t3);
    if constexpr (o.bpp == 4) {
        constexpr size_t kStep = 16 * I::kLanes;  // bytes of one output vector
        put<I, kStream>(out, o0);
        put<I, kStream>(out + kStep, o1);
        put<I, kStream>(out + 2 * kStep, o2);
        put<I, kStream>(out + 3 * kStep, o3);
    } else {
        I::store_rgb24(out, o0, o1, o2, o3);
    }
}

// A block's pixels from its Y bytes (in the order of I::luma_block).
template <class I, Layout L, Order O, bool kStream = false>
WQCSC_INLINE void store_luma(typename I::V y, uint8_t *out, const Terms<I> &t, const Consts<I, L> &k) {
    using V = typename I::V;
    const V r = I::subs_u8(I::adds_u8(y, t.rp), t.rn);
    const V g = I::subs_u8(I::adds_u8(y, t.gp), t.gn);
    const V b = I::subs_u8(I::adds_u8(y, t.bp), t.bn);
    store_pixels<I, O, kStream>(out, r, g, b, k.alpha());
}

template <class I, Layout L, Order O, bool kStream = false>
WQCSC_INLINE void store_row(const uint8_t *luma, uint8_t *out, const Terms<I> &t, const Consts<I, L> &k) {
    store_luma<I, L, O, kStream>(I::luma_block(luma), out, t, k);
}

// The default arithmetic's blocks, for rows(): a body is made from an Arg
// (here nothing) once per row, and gives a block's chroma terms and stores
// one row of the block with them.
template <Layout L, Order O>
struct DefaultBlocks {
    struct Arg {};
    template <class I>
    struct Body {
        Consts<I, L> k;
        explicit Body(const Arg &) {}
        WQCSC_INLINE Terms<I> terms(const uint8_t *c1, const uint8_t *c2, size_t x) const {
            return inv::terms<I, L>(c1, c2, x, k);
        }
        template <bool kStream>
        WQCSC_INLINE void store(const uint8_t *luma, uint8_t *out, const Terms<I> &t) const {
            store_row<I, L, O, kStream>(luma, out, t, k);
        }
    };
};

template <class I, Layout L, Order O, int kRows, bool kStream, class B, class Portable>
inline void rows(size_t w, const uint8_t *const luma[2], const uint8_t *c1, const uint8_t *c2, uint8_t *const out[2],
                 const typename B::Arg &arg, Portable portable);

template <class I, Layout L, Order O, int kRows, class B, class Portable>
[[gnu::noinline]] void short_rows(size_t w, const uint8_t *const luma[2], const uint8_t *c1, const uint8_t *c2,
                                  uint8_t *const out[2], const typename B::Arg &arg, Portable portable) {
    rows<I, L, O, kRows, false, B>(w, luma, c1, c2, out, arg, portable);
}

// One block of up to two rows at pixel x, out of line: for the first and
// last blocks of a row, so that the loop's code stays as small as its work.
template <class I, Layout L, Order O, int kRows, class B>
[[gnu::noinline]] void one_block(const uint8_t *const luma[2], const uint8_t *c1, const uint8_t *c2,
                                 uint8_t *const out[2], size_t x, const typename B::Arg &arg) {
    constexpr size_t bpp = order_info(O).bpp;
    const typename B::template Body<I> body(arg);
    const auto t = body.terms(c1, c2, x);
    for (int r = 0; r < kRows; ++r) body.template store<false>(luma[r] + x, out[r] + bpp * x, t);
}

// Up to two luma rows sharing one chroma row, with the blocks of B.
// `portable` converts `n` pixels of the same rows from pixel `p` on (row
// addresses moved there).
template <class I, Layout L, Order O, int kRows, bool kStream, class B, class Portable>
inline void rows(size_t w, const uint8_t *const luma[2], const uint8_t *c1, const uint8_t *c2, uint8_t *const out[2],
                 const typename B::Arg &arg, Portable portable) {
    constexpr size_t N = 16 * I::kLanes;
    constexpr size_t bpp = order_info(O).bpp;
    if (w < N) {
        if constexpr (std::is_void_v<typename I::Smaller>)
            portable(size_t{0}, w);
        else
            short_rows<typename I::Smaller, L, O, kRows, B>(w, luma, c1, c2, out, arg, portable);
        return;
    }
    const typename B::template Body<I> body(arg);
    size_t x = 0;
    auto blocks = [&](auto stream, size_t end) WQCSC_INLINE_LAMBDA {
        for (; x + N <= end; x += N) {
            const auto t = body.terms(c1, c2, x);
            for (int r = 0; r < kRows; ++r)
                body.template store<decltype(stream)::value>(luma[r] + x, out[r] + bpp * x, t);
        }
    };
    bool streamed = false;
    if constexpr (kStream && bpp == 4) {
        // The streaming run of whole output lines (the rows' lines falling
        // alike), written plainly up to it and from its end.
        const StreamRun run = stream_run<N, bpp>(out[0], w);
        const bool alike =
            kRows == 1 || reinterpret_cast<uintptr_t>(out[1]) % 64 == reinterpret_cast<uintptr_t>(out[0]) % 64;
        if (run.end != 0 && alike) {
            blocks(std::false_type{}, run.begin);
            if (x != run.begin) one_block<I, L, O, kRows, B>(luma, c1, c2, out, run.begin - N, arg);
            x = run.begin;
            blocks(std::true_type{}, run.end);
            streamed = true;
        }
    }
    if (!streamed && bpp == 4) {
        // Stores that straddle cache lines cost more than the few pixels
        // converted twice: after a first block, continue from the first pixel
        // whose output is vector-aligned (when that pixel is even).
        constexpr size_t kVector = 16 * I::kLanes;
        const size_t misaligned = reinterpret_cast<uintptr_t>(out[0]) % kVector;
        const size_t shift = (kVector - misaligned) % kVector / bpp;
        if (misaligned % (2 * bpp) == 0 && shift != 0 && w >= N + shift) {
            one_block<I, L, O, kRows, B>(luma, c1, c2, out, 0, arg);
            x = shift;
        }
    }
    blocks(std::false_type{}, w);  // the whole row, or what follows the streaming run
    if (x == w) return;
    const size_t last = (w - N) & ~size_t{1};
    one_block<I, L, O, kRows, B>(luma, c1, c2, out, last, arg);
    if (last + N < w) portable(w - 1, size_t{1});
}

template <Layout L>
inline const uint8_t *chroma_at(const uint8_t *row, size_t pixel) {
    return layout_info(L).interleaved ? row + pixel : row + pixel / 2;
}

template <class I, Layout L, Order O, bool kStream>
void pair(int32_t width, cursor_table cursors, dest_rows dest) {
    constexpr bool planar = !layout_info(L).interleaved;
    const uint8_t *const luma[2] = {cursors[0][0], cursors[3][0]};
    const uint8_t *c1 = cursors[1][0];
    const uint8_t *c2 = planar ? cursors[2][0] : nullptr;
    uint8_t *const out[2] = {dest[0], dest[1]};
    rows<I, L, O, 2, kStream, DefaultBlocks<L, O>>(static_cast<size_t>(width), luma, c1, c2, out, {}, [&](size_t p, size_t n) {
        constexpr size_t bpp = order_info(O).bpp;
        uint8_t *cells[4][1] = {{const_cast<uint8_t *>(luma[0]) + p},
                                {const_cast<uint8_t *>(chroma_at<L>(c1, p))},
                                {planar ? const_cast<uint8_t *>(c2) + p / 2 : nullptr},
                                {const_cast<uint8_t *>(luma[1]) + p}};
        uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
        uint8_t *moved[2] = {out[0] + bpp * p, out[1] + bpp * p};
        portable_kernels().pair[static_cast<int>(L)][static_cast<int>(O)](static_cast<int32_t>(n), table, moved);
    });
}

template <class I, Layout L, Order O, bool kStream>
void line(int32_t width, cursor_table cursors, int32_t start, dest_rows dest, int32_t count) {
    constexpr bool planar = !layout_info(L).interleaved;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(start) + static_cast<size_t>(i);
        const uint8_t *const luma[2] = {cursors[0][at], nullptr};
        const uint8_t *c1 = cursors[1][at];
        const uint8_t *c2 = planar ? cursors[2][at] : nullptr;
        uint8_t *const out[2] = {dest[i], nullptr};
        rows<I, L, O, 1, kStream, DefaultBlocks<L, O>>(static_cast<size_t>(width), luma, c1, c2, out, {}, [&](size_t p, size_t n) {
            constexpr size_t bpp = order_info(O).bpp;
            uint8_t *cells[4][1] = {{const_cast<uint8_t *>(luma[0]) + p},
                                    {const_cast<uint8_t *>(chroma_at<L>(c1, p))},
                                    {planar ? const_cast<uint8_t *>(c2) + p / 2 : nullptr},
                                    {nullptr}};
            uint8_t **table[4] = {cells[0], cells[1], cells[2], cells[3]};
            uint8_t *moved[1] = {out[0] + bpp * p};
            portable_kernels().line[static_cast<int>(L)][static_cast<int>(O)](static_cast<int32_t>(n), table, 0, moved,
                                                                              1);
        });
    }
}

}  // namespace inv

// ---- The set ---------------------------------------------------------------

template <class I, bool kStream>
struct ForwardFamily {
    template <Order O, Layout L>
    static constexpr ForwardRowFn row = &fwd::row<I, O, L, true, kStream>;
    template <Order O>
    static constexpr ForwardRowFn luma = &fwd::row<I, O, Layout::nv12, false, kStream>;
};

template <class I, bool kStream>
struct InverseFamily {
    template <Layout L, Order O>
    static constexpr PairFn pair = &inv::pair<I, L, O, kStream>;
    template <Layout L, Order O>
    static constexpr LineFn line = &inv::line<I, L, O, kStream>;
};

}  // namespace
}  // namespace wqcsc::x86

// SPDX-License-Identifier: BSD-3-Clause
// Every kernel set's sample moves against the portable build of the same
// loops, byte for byte, at every length up to 300 and a few long rows, with
// the inputs against guard pages and canaries around the outputs (the
// frame tests check the portable moves against the model of every pair).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernels/kernel_set.h"
#include "support/exhaustive_images.h"
#include "support/guarded_buffer.h"
#include "support/offset_row.h"

using namespace wqcsc;

namespace {

using namespace wqtest;

// Compares the vector kernel sets with the portable one through a table of moves, each pairing the
// sizes of its buffers with a call that fits one kernel to plain arrays of input and output
// pointers. The test walks moves, then lengths: it fills two inputs once, runs the portable kernel
// for the expected bytes, then runs the vector sets on those same inputs. Sizes come from the
// table alone, so a kernel whose reach changes needs its entry changed too. The first failed check
// ends the test.
std::vector<size_t> lengths() {
    std::vector<size_t> n;
    // Setting WQCSC_SLOW widens the step to 3, which is odd, so even and odd lengths both still
    // occur (0, 3, 6, 9). The test picks the guard side by parity, and a step of 2 would leave one
    // side untried.
    for (size_t i = 0; i <= 300; i += std::getenv("WQCSC_SLOW") != nullptr ? 3 : 1) n.push_back(i);
    // The longest length must stay within the 4200 elements of the scratch arrays in widen_rows
    // and narrow_quarters below, which are not sized from n.
    for (size_t i : {1023u, 2048u, 4097u}) n.push_back(i);
    return n;
}

// One move: how many bytes each of its (up to two) inputs and (up to three)
// outputs has for a length, and the call.
struct Move {
    std::string name;
    std::function<size_t(size_t)> in_bytes[2], out_bytes[3];
    std::function<void(const MoveKernels &, size_t, const uint8_t *const *, uint8_t *const *)> run;
};

std::vector<Move> every_move() {
    auto same = [](size_t n) { return n; };
    auto twice = [](size_t n) { return 2 * n; };
    auto half = [](size_t n) { return (n + 1) / 2; };
    // For the packed entries the length counts groups of 4 bytes, not pixels: 3 groups are 12
    // bytes and hold 6 luma samples and 3 of each chroma, hence twice and same beside groups.
    auto groups = [](size_t n) { return 4 * n; };
    auto none = [](size_t) { return size_t{0}; };
    std::vector<Move> all = {
        {"split_pairs", {twice, none}, {same, same, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.split_pairs(n, in[0], out[0], out[1]);
         }},
        {"merge_pairs", {same, same}, {twice, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.merge_pairs(n, in[0], in[1], out[0]);
         }},
        {"halve_first", {same, none}, {half, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.halve_first(n, in[0], out[0]);
         }},
        {"halve_mean", {same, none}, {half, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.halve_mean(n, in[0], out[0]);
         }},
        {"halve_mean2", {same, same}, {half, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.halve_mean2(n, in[0], in[1], out[0]);
         }},
        {"mean_rows", {same, same}, {same, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.mean_rows(n, in[0], in[1], out[0]);
         }},
        {"repeat_samples", {half, none}, {same, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.repeat_samples(n, in[0], out[0]);
         }},
        // Those that read a sample before and after their range: inputs with
        // a margin on either side; 16-bit sums as pairs of bytes.
        {"halve_left", {[](size_t n) { return n + 2; }, none}, {half, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             // Stepping in by one byte leaves a sample on each side of the range: at length 4 the
             // buffer has 6 bytes and the range is bytes 1 to 4.
             m.halve_left(n, in[0] + 1, out[0]);
         }},
        {"halve_left2", {[](size_t n) { return n + 2; }, [](size_t n) { return n + 2; }}, {half, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             m.halve_left2(n, in[0] + 1, in[1] + 1, out[0]);
         }},
        {"widen_rows", {same, same}, {twice, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             uint16_t s[4200] = {};
             m.widen_rows(n, in[0], in[1], 3, 1, s);
             if (n != 0) std::memcpy(out[0], s, 2 * n);  // out may be null at length 0
         }},
        {"narrow_quarters", {twice, none}, {same, none, none},
         [](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
             uint16_t s[4200] = {};
             std::memcpy(s, in[0], 2 * n);
             // Random bytes make any 16-bit value, so the remainder brings them into 0 to 1020,
             // the range of two bytes summed with weights 3 and 1 (3 * 255 + 255 = 1020). A
             // quarter of that is at most 255 and fits a byte.
             for (uint16_t &v : s) v %= 1021;
             m.narrow_quarters(n, s, out[0]);
         }},
    };
    // Linear upsampling with the weights of every siting's rows (4:2:0
    // centre, left and top-left, at and away from the frame's edge rows, and
    // 4:2:2), planar and interleaved, each reading a sample of margin: one
    // row, and two rows reading the same chroma rows (the second weights).
    struct Weights {
        const char *name;
        UpsampleWeights w[2];
        size_t rows;
    };
    // Each group of four adds up to 16, two weights for the first chroma row and then two for the
    // second: 3, 9, 1, 3 is 1:3 across times 3:1 down. The _below sets swap those halves, so they
    // lean on the second row. The final flag is true just where the last two weights of both
    // groups are 0; a new set should keep to both rules.
    const UpsampleWeights centre = {{3, 9, 1, 3}, {9, 3, 3, 1}, 8, 7, false},
                          centre_below = {{1, 3, 3, 9}, {3, 1, 9, 3}, 8, 7, false},
                          centre_edge = {{4, 12, 0, 0}, {12, 4, 0, 0}, 8, 7, true},
                          left = {{0, 12, 0, 4}, {6, 6, 2, 2}, 8, 8, false},
                          left_below = {{0, 4, 0, 12}, {2, 2, 6, 6}, 8, 8, false},
                          cosited = {{0, 16, 0, 0}, {8, 8, 0, 0}, 8, 8, true},
                          topleft_odd = {{0, 8, 0, 8}, {4, 4, 4, 4}, 8, 8, false},
                          centre422 = {{4, 12, 0, 0}, {12, 4, 0, 0}, 4, 8, true};
    const Weights weights[] = {
        {"centre", {centre}, 1},
        {"centre edge row", {centre_edge}, 1},
        {"left", {left}, 1},
        {"cosited", {cosited}, 1},
        {"top-left odd row", {topleft_odd}, 1},
        {"centre 4:2:2", {centre422}, 1},
        {"centre rows", {centre, centre_below}, 2},
        {"centre edge rows", {centre_edge, centre_edge}, 2},
        {"left rows", {left, left_below}, 2},
        {"top-left rows", {cosited, topleft_odd}, 2},
    };
    for (const Weights &wt : weights) {
        // The closures run after this function has returned and its weights array is gone, so they
        // capture this copy by value.
        const Weights w = wt;
        // One sample lies before the range, and one after it when n is even: 6 pixels have 3
        // chroma samples in a buffer of 5, while 5 pixels have 3 in a buffer of 4, as their last
        // pixel is the left one of its pair.
        auto margin = [](size_t n) { return n / 2 + 2; };
        auto pair_margin = [](size_t n) { return 2 * (n / 2 + 2); };
        auto second = [w](std::function<size_t(size_t)> f) {
            return [w, f](size_t n) { return w.rows == 2 ? f(n) : size_t{0}; };
        };
        all.push_back({std::string("upsample_planar ") + wt.name, {margin, margin}, {same, second(same), none},
                       [w](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
                           m.upsample_planar(n, in[0] + 1, in[1] + 1, w.w, w.rows, out);
                       }});
        all.push_back({std::string("upsample_pairs ") + wt.name, {pair_margin, pair_margin}, {twice, second(twice), none},
                       [w](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
                           m.upsample_pairs(n, in[0] + 2, in[1] + 2, w.w, w.rows, out);
                       }});
    }
    for (int p = 0; p < kPacked422Count; ++p) {
        const std::string g = std::to_string(p);
        all.push_back({"unpack422 " + g, {groups, none}, {twice, same, same},
                       [p](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
                           m.unpack422[p](n, in[0], out[0], out[1], out[2]);
                       }});
        all.push_back({"unpack422_luma " + g, {groups, none}, {twice, none, none},
                       [p](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
                           m.unpack422_luma[p](n, in[0], out[0]);
                       }});
        // Cr starts n / 2 bytes into the second input and overlaps Cb, so its n bytes end past the
        // n named here. The test makes that input at least 2 * n bytes for this: with 5 groups, Cr
        // takes bytes 2 to 6 of 10.
        all.push_back({"pack422 " + g, {twice, same}, {groups, none, none},
                       [p](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
                           // Cb and Cr from the two halves of the second input.
                           m.pack422[p](n, in[0], in[1], in[1] + n / 2, out[0]);
                       }});
        for (int q = 0; q < kPacked422Count; ++q)
            all.push_back({"repack422 " + g + " to " + std::to_string(q), {groups, none}, {groups, none, none},
                           [p, q](const MoveKernels &m, size_t n, const uint8_t *const *in, uint8_t *const *out) {
                               m.repack422[p][q](n, in[0], out[0]);
                           }});
    }
    return all;
}

TEST(YuvMoves, EverySetMatchesThePortableLoops) {
    const auto sets = vector_sets();
    if (sets.empty()) GTEST_SKIP() << "this CPU runs no vector kernel set";
    const MoveKernels &ref = portable_kernels().moves;
    for (const Move &mv : every_move())
        for (size_t n : lengths()) {
            const Guard guard = n % 2 == 0 ? Guard::after : Guard::before;
            GuardedBuffer in0(mv.in_bytes[0](n), guard), in1(std::max(mv.in_bytes[1](n), 2 * n), guard);
            for (GuardedBuffer *b : {&in0, &in1}) {
                const auto v = random_bytes(b->size(), uint32_t(n * 31 + b->size()));
                std::copy(v.begin(), v.end(), b->data());
            }
            const uint8_t *in[2] = {in0.data(), in1.data()};
            std::vector<uint8_t> want[3];
            uint8_t *want_out[3];
            for (int i = 0; i < 3; ++i) {
                // An unused output becomes an empty vector, whose data() may be null, so a run
                // function must not copy to it at size 0.
                want[i].assign(mv.out_bytes[i](n), 0);
                want_out[i] = want[i].data();
            }
            mv.run(ref, n, in, want_out);
            for (const KernelSet *k : sets) {
                // New rows for each set keep one set's correct bytes from hiding a later set that
                // writes too little.
                OffsetRow o0(want[0].size(), 1), o1(want[1].size(), 7), o2(want[2].size(), 32);
                uint8_t *out[3] = {o0.data(), o1.data(), o2.data()};
                mv.run(k->moves, n, in, out);
                // Contents come before canaries, so a kernel that fails both is reported as a
                // mismatch. Unused outputs compare as empty rows.
                ASSERT_TRUE(o0.same(want[0]) && o1.same(want[1]) && o2.same(want[2]))
                    << k->name << " " << mv.name << " length " << n;
                ASSERT_TRUE(o0.canaries_intact() && o1.canaries_intact() && o2.canaries_intact() &&
                            in0.canaries_intact() && in1.canaries_intact())
                    << k->name << " " << mv.name << " wrote outside its rows at length " << n;
            }
        }
}

}  // namespace

// SPDX-License-Identifier: BSD-3-Clause
// The ARM benchmark's program: converts one workload N times with one
// contender, for counting the instructions it executes under qemu
// (bench/arm/run.sh counts N = 1 and N = 2 and takes the difference, which
// leaves out start-up, input generation and first-call set-up).
//
//   armbench_harness <contender> <workload> <width> <height> <runs>
//   armbench_harness --probe <contender> <workload>
//
// --probe converts a small image of one colour and prints the first pixel's
// result (Y Cb Cr, or R G B A), so that the script can check that every
// contender reads and writes the same byte order.
//
// With ARMBENCH_MODULES=<file> in the environment the program writes where
// its code was loaded ("<file> <load bias> <start> <end>" per executable
// segment, hexadecimal), so that addresses in qemu's log can be found in the
// disassembly of each file.
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "contender.h"

namespace armbench {

Colour colour{0, 0, 0, false, false};

// The formats' rows (formats.cpp).
bool is_formats_call(int argc, char **argv);
int formats_main(int argc, char **argv);

namespace {

const Contender *find_contender(const char *name) {
    const Contender *all[] = {
#ifdef ARMBENCH_OURS
        &ours(),
#endif
#ifdef ARMBENCH_LIBYUV
        &libyuv(),
#endif
#ifdef ARMBENCH_TURBOJPEG
        &libjpeg_turbo(),
#endif
        nullptr};
    for (const Contender *c : all)
        if (c && !std::strcmp(c->name, name)) return c;
    return nullptr;
}

bool find_workload(const char *name, Workload &out) {
    static const struct {
        const char *name;
        Workload wl;
    } names[] = {{"rgba_to_nv12", Workload::rgba_to_nv12},
                 {"rgba_to_nv21", Workload::rgba_to_nv21},
                 {"i420_to_rgba", Workload::i420_to_rgba},
                 {"nv12_to_rgba", Workload::nv12_to_rgba},
                 {"nv21_to_rgba", Workload::nv21_to_rgba},
                 {"bgra_to_nv12", Workload::bgra_to_nv12},
                 {"rgb24_to_nv12", Workload::rgb24_to_nv12},
                 {"nv12_to_bgra", Workload::nv12_to_bgra},
                 {"i420_to_rgb24", Workload::i420_to_rgb24},
                 {"rgba_to_i420", Workload::rgba_to_i420},
                 {"bgra_to_i420", Workload::bgra_to_i420},
                 {"i420_to_bgra", Workload::i420_to_bgra},
                 {"bgra_to_i444", Workload::bgra_to_i444},
                 {"i444_to_bgra", Workload::i444_to_bgra}};
    // "<workload>@<combination>": the colour options of the combination.
    static const struct {
        const char *name;
        Colour c;
    } combinations[] = {{"default", {0, 0, 0, true}}, {"bt601l", {0, 1, 0, true}},  {"bt709l", {1, 1, 0, true}},
                        {"bt2020l", {2, 1, 0, true}}, {"bt709f", {1, 0, 0, true}},  {"avg601l", {0, 1, 1, true}},
                        {"avg709l", {1, 1, 1, true}}, {"left601l", {0, 1, 2, true}}, {"left709l", {1, 1, 2, true}},
                        {"linear", {0, 0, 1, true, true}}, {"linear709l", {1, 1, 2, true, true}}};
    const char *at = std::strchr(name, '@');
    const size_t len = at ? size_t(at - name) : std::strlen(name);
    colour = {0, 0, 0, false, false};
    if (at) {
        bool found = false;
        for (const auto &c : combinations)
            if (!std::strcmp(c.name, at + 1)) colour = c.c, found = true;
        if (!found) return false;
    }
    for (const auto &n : names)
        if (std::strlen(n.name) == len && !std::strncmp(n.name, name, len)) {
            out = n.wl;
            return true;
        }
    return false;
}

// Smooth gradients plus noise, the same for every contender: one 4 KiB
// block, repeated, so that making the input costs few instructions next to
// the conversions being counted.
std::vector<uint8_t> make_input(size_t n) {
    uint8_t block[4096];
    uint32_t x = 12345u;
    for (size_t i = 0; i < sizeof block; ++i) {
        x = x * 1664525u + 1013904223u;
        block[i] = static_cast<uint8_t>((i * 7 / 64) + (x >> 29));
    }
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i += sizeof block) std::memcpy(&v[i], block, n - i < sizeof block ? n - i : sizeof block);
    return v;
}

int count(const Contender &c, Workload wl, Image im, int runs) {
    const size_t packed = im.packed_bytes(packed_order(wl).bpp);
    const std::vector<uint8_t> src = make_input(from_packed(wl) ? packed : yuv_bytes(wl, im));
    std::vector<uint8_t> dst(from_packed(wl) ? yuv_bytes(wl, im) : packed);
    for (int i = 0; i < runs; ++i)
        if (!c.convert(wl, im, src.data(), dst.data())) return 3;
    return 0;
}

// One colour in, the first pixel's result out (R G B, and A where the
// order has it).
int probe(const Contender &c, Workload wl) {
    const Image im{16, 8};
    const PackedOrder o = packed_order(wl);
    std::vector<uint8_t> src(from_packed(wl) ? im.packed_bytes(o.bpp) : yuv_bytes(wl, im));
    std::vector<uint8_t> dst(from_packed(wl) ? yuv_bytes(wl, im) : im.packed_bytes(o.bpp));
    if (from_packed(wl)) {
        for (size_t i = 0; i < src.size(); i += size_t(o.bpp)) {
            src[i + size_t(o.r)] = 200, src[i + size_t(o.g)] = 60, src[i + size_t(o.b)] = 30;
            if (o.a >= 0) src[i + size_t(o.a)] = 255;
        }
    } else {
        const size_t chroma = yuv_bytes(wl, im) - im.luma();
        std::memset(src.data(), 120, im.luma());
        uint8_t *cb = src.data() + im.luma();
        if (wl == Workload::i420_to_rgba || wl == Workload::i420_to_rgb24 || wl == Workload::i420_to_bgra ||
            wl == Workload::i444_to_bgra) {
            std::memset(cb, 90, chroma / 2);
            std::memset(cb + chroma / 2, 170, chroma / 2);
        } else {
            const bool cb_first = wl != Workload::nv21_to_rgba;
            for (size_t i = 0; i < chroma; ++i) cb[i] = (i % 2 == 0) == cb_first ? 90 : 170;
        }
    }
    if (!c.convert(wl, im, src.data(), dst.data())) return 3;
    if (from_packed(wl)) {
        const uint8_t *ch = dst.data() + im.luma();
        size_t cb = 0, cr = 1;
        switch (c.written(wl)) {
        case Chroma::nv12: break;
        case Chroma::nv21: cb = 1, cr = 0; break;
        case Chroma::i420: cr = im.cw() * im.ch(); break;
        case Chroma::i444: cr = im.luma(); break;
        }
        std::printf("%d %d %d\n", dst[0], ch[cb], ch[cr]);
    } else if (o.a >= 0) {
        std::printf("%d %d %d %d\n", dst[size_t(o.r)], dst[size_t(o.g)], dst[size_t(o.b)], dst[size_t(o.a)]);
    } else {
        std::printf("%d %d %d\n", dst[size_t(o.r)], dst[size_t(o.g)], dst[size_t(o.b)]);
    }
    return 0;
}

int write_segment(dl_phdr_info *info, size_t, void *out) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        const char *name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "/proc/self/exe";
        char path[4096];
        if (!std::strcmp(name, "/proc/self/exe")) {
            const ssize_t n = readlink(name, path, sizeof path - 1);
            path[n > 0 ? n : 0] = 0;
            name = path;
        }
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        std::fprintf(static_cast<FILE *>(out), "%s %llx %llx %llx\n", name, (unsigned long long)info->dlpi_addr,
                     (unsigned long long)start, (unsigned long long)(start + ph.p_memsz));
    }
    return 0;
}

void write_modules() {
    const char *path = std::getenv("ARMBENCH_MODULES");
    if (!path) return;
    if (FILE *f = std::fopen(path, "w")) {
        dl_iterate_phdr(write_segment, f);
        std::fclose(f);
    }
}

}  // namespace
}  // namespace armbench

int main(int argc, char **argv) {
    using namespace armbench;
    if (is_formats_call(argc, argv)) return formats_main(argc, argv);
    const bool probing = argc == 4 && !std::strcmp(argv[1], "--probe");
    if (!probing && argc != 6) {
        std::fprintf(stderr,
                     "usage: %s <contender> <workload> <width> <height> <runs>\n"
                     "       %s --probe <contender> <workload>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const char *cname = argv[probing ? 2 : 1], *wname = argv[probing ? 3 : 2];
    const Contender *c = find_contender(cname);
    Workload wl;
    if (!c || !find_workload(wname, wl)) {
        std::fprintf(stderr, "unknown contender %s or workload %s\n", cname, wname);
        return 2;
    }
    if (probing) return probe(*c, wl);
    const Image im{std::atoi(argv[3]), std::atoi(argv[4])};
    if (im.w <= 0 || im.h <= 0) {
        std::fprintf(stderr, "bad size %sx%s\n", argv[3], argv[4]);
        return 2;
    }
    const int rc = count(*c, wl, im, std::atoi(argv[5]));
    write_modules();
    if (rc == 3) std::fprintf(stderr, "%s has no %s conversion\n", cname, wname);
    return rc;
}

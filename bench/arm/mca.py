#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""llvm-mca cycle models of the loops one conversion spends its instructions in.

  mca.py <arch> <pixels> <hist N=1> <hist N=2> <modules> <sysroot> <cpu>...

The histograms (bench/arm/tracecount.c) say how often each guest address ran
with one and with two conversions; their difference is one conversion. The
hot loops are found from it, not from symbol names, so the same code serves
this library's kernels of any family and the peers' (stripped) libraries:

- addresses that ran the same number of times and lie together in one file
  (gaps under 64 bytes) form one group: the body of a loop (or several
  bodies that run equally often), which llvm-mca models as one block;
- groups that hold at least 1% of the conversion's instructions are kept;
- each group's instructions are disassembled by llvm-objdump in the
  instruction set qemu ran them in (Thumb or A32 from the log; A64), the
  branches pointed at the block's own start, and given to llvm-mca for each
  CPU model: cycles per iteration = total cycles / iterations;
- cycles per image pixel = sum over groups of (cycles per iteration x
  executions in one conversion) / pixels. That counts each loop as often as
  it really ran (chroma rows of the forward direction, tails, rows of any
  width), but nothing outside the kept loops: the share of the instructions
  the groups cover is printed beside it.

Prints "<cpu> <cycles per pixel> <covered fraction>" per CPU, and the groups
on stderr with ARMBENCH_MCA_VERBOSE=1.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

ITERATIONS = 300
THUMB_BIT = 1 << 23  # of flags2 (qemu 7.2, AArch32)
BRANCH = re.compile(r"^(b|bl|blx|bx|cbz|cbnz|tbz|tbnz|b\.\w+|b(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)(\.[nw])?)$")


def read_hist(path):
    hist = {}
    with open(path) as f:
        for line in f:
            pc, count, flags = line.split()
            hist[int(pc, 16)] = (int(count), int(flags, 16))
    return hist


def read_modules(path, sysroot):
    modules = []
    with open(path) as f:
        for line in f:
            name, bias, start, end = line.split()
            if not os.path.exists(name) and os.path.exists(sysroot + name):
                name = sysroot + name
            modules.append((name, int(bias, 16), int(start, 16), int(end, 16)))
    return modules


def disassemble(arch, thumb, path, start, stop):
    triple = "aarch64-linux-gnu" if arch == "aarch64" else ("thumbv7a" if thumb else "armv7a") + "-linux-gnueabihf"
    out = subprocess.run(["llvm-objdump-14", "-d", "--no-show-raw-insn", f"--triple={triple}",
                          f"--start-address={start:#x}", f"--stop-address={stop:#x}", path],
                         check=True, capture_output=True, text=True).stdout
    insns = {}
    for line in out.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\s+(\S.*)$", line)
        if m:
            insns[int(m.group(1), 16)] = m.group(2)
    return insns


def for_mca(text):
    text = re.sub(r"\s*(//|@|;).*$", "", text)
    text = re.sub(r"\s*<[^>]*>", "", text)
    parts = text.split(None, 1)
    if parts and len(parts) > 1 and BRANCH.match(parts[0]):
        # a direct target (an address or an offset) becomes the block's start
        ops = parts[1].rsplit(",", 1)
        if re.match(r"^\s*(#?-?[0-9]|0x)", ops[-1]):
            ops[-1] = " .Lloop" if len(ops) > 1 else ".Lloop"
            text = parts[0] + " " + ",".join(ops)
    return text.strip()


def mca_cycles(arch, thumb, cpu, body):
    triple = "aarch64-linux-gnu" if arch == "aarch64" else ("thumbv7a" if thumb else "armv7a") + "-linux-gnueabihf"
    src = ".Lloop:\n" + "\n".join(body) + "\n"
    r = subprocess.run(["llvm-mca-14", f"-mtriple={triple}", f"-mcpu={cpu}", f"-iterations={ITERATIONS}",
                        "-summary-view", "-instruction-info=0", "-resource-pressure=0"],
                       input=src, capture_output=True, text=True)
    m = re.search(r"Total Cycles:\s+(\d+)", r.stdout)
    if r.returncode != 0 or not m:
        sys.exit(f"llvm-mca -mcpu={cpu} failed:\n{r.stderr}\n{src}")
    return int(m.group(1)) / ITERATIONS


def main():
    arch, pixels, hist1, hist2, modules, sysroot, *cpus = sys.argv[1:]
    pixels = int(pixels)
    one, two = read_hist(hist1), read_hist(hist2)
    mods = read_modules(modules, sysroot)
    delta = {}
    for pc, (count, flags) in two.items():
        d = count - one.get(pc, (0, 0))[0]
        if d > 0:
            delta[pc] = (d, flags)
    total = sum(d for d, _ in delta.values())

    # (module, count, thumb) -> sorted addresses, split where they are apart
    keyed = defaultdict(list)
    for pc, (d, flags) in delta.items():
        mod = next((m for m in mods if m[2] <= pc < m[3]), None)
        if mod:
            keyed[(mod, d, bool(flags & THUMB_BIT) and arch == "armv7")].append(pc)
    groups = []
    for (mod, d, thumb), pcs in keyed.items():
        pcs.sort()
        run = [pcs[0]]
        for pc in pcs[1:]:
            if pc - run[-1] >= 64:
                groups.append((mod, d, thumb, run))
                run = []
            run.append(pc)
        groups.append((mod, d, thumb, run))
    groups = [g for g in groups if len(g[3]) * g[1] >= 0.01 * total]

    verbose = os.environ.get("ARMBENCH_MCA_VERBOSE") == "1"
    cycles = defaultdict(float)
    covered = 0
    for (name, bias, _, _), d, thumb, pcs in sorted(groups, key=lambda g: -len(g[3]) * g[1]):
        insns = disassemble(arch, thumb, name, pcs[0] - bias, pcs[-1] - bias + 4)
        body = [for_mca(insns[pc - bias]) for pc in pcs if pc - bias in insns]
        if len(body) != len(pcs):
            sys.exit(f"{name}: {len(pcs) - len(body)} addresses of a loop not found in the disassembly")
        covered += len(pcs) * d
        per_iter = {cpu: mca_cycles(arch, thumb, cpu, body) for cpu in cpus}
        for cpu in cpus:
            cycles[cpu] += per_iter[cpu] * d
        if verbose:
            print(f"# {os.path.basename(name)} +{pcs[0] - bias:#x}: {len(pcs)} instructions x {d}, "
                  + ", ".join(f"{c} {per_iter[c]:.2f} cycles/iteration" for c in cpus), file=sys.stderr)
            for line in body:
                print(f"#   {line}", file=sys.stderr)
    for cpu in cpus:
        print(f"{cpu} {cycles[cpu] / pixels:.4f} {covered / total if total else 0:.4f}")


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The ARM benchmark: instructions executed per pixel by one conversion,
# counted under qemu user-mode emulation, for this library (ARMv7 with clang
# and GCC, each ARMv7 kernel family the tree has, AArch64 with GCC and clang)
# and its NEON peers (libyuv built from Debian's source package, libjpeg-turbo
# from Debian's armhf/arm64 packages), plus llvm-mca cycle models of the hot
# loops. See bench/arm/README.md.
#
#   bench/arm/run.sh                      everything (builds what it needs)
#   bench/arm/run.sh --ours-only --build-dir build-armv7
#                                         counts an existing cross build
#   bench/arm/run.sh --smoke --build-dir build-ci-armv7 ...
#                                         a quick check of the counting (CI)
set -euo pipefail
# The whole script is one brace group, read before it runs, so that editing
# the file during a long run cannot change what the run does.
{
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

usage() {
  cat <<'EOF'
usage: bench/arm/run.sh [options]
  --build-dir DIR   count this existing ARM cross build of the library (its
                    CMakeCache.txt tells the architecture, compiler and kernel
                    family); repeatable. Without it the script configures and
                    builds its own: ARMv7 clang and GCC (both kernel families
                    when CMake has WQCSC_ARMV7_KERNELS), AArch64 GCC and clang.
  --ours-only       no peers (no downloads, no peer builds)
  --sizes "WxH ..." image sizes (default "640x480 1920x1080")
  --workloads "..." only these of rgba_to_nv12 rgba_to_nv21 i420_to_rgba
                    nv12_to_rgba nv21_to_rgba bgra_to_nv12 rgb24_to_nv12
                    nv12_to_bgra i420_to_rgb24 bgra_to_i444 i444_to_bgra
                    (default: all)
  --colour          the colour workloads instead: rgba_to_nv12, rgba_to_i420,
                    bgra_to_i420, i420_to_rgba, i420_to_bgra, nv12_to_bgra and i420_to_rgb24
                    (bgra_to_i444 and i444_to_bgra: default, bt601l and
                    bt709l only) with each combination of colour options (default, bt601l,
                    bt709l, bt2020l, bt709f, and for the forward ones avg601l,
                    avg709l, left601l, left709l: matrix, l/f limited/full
                    range, avg averaged chroma, left chroma sited left;
                    i420_to_bgra and nv12_to_bgra also linear (centre, full
                    range) and linear709l (left, limited BT.709): linear
                    chroma), ours through wqcsc_convert, libyuv's
                    limited-range calls (its bilinear filter for linear)
                    beside them; no llvm-mca, one table
  --formats         the formats' rows instead (bench/formats_rows.h, the rows
                    of docs/formats.md's speed table: 4:2:2, 4:4:4, packed
                    4:2:2, grey, moves and linear chroma), ours through
                    wqcsc_convert with each row's options, libyuv's call for
                    the row where it has one; no llvm-mca, no probes, one
                    table; without --build-dir: ARMv7 clang (both kernel
                    families) and AArch64 clang
  --no-mca          no llvm-mca cycle models
  --jobs N          parallel qemu runs (default: number of cores)
  --work DIR        scratch folder for builds, peers and results
                    (default build-armbench/ in the source tree, and
                    build-armbench/smoke/ for --smoke)
  --smoke           quick check for CI: ours only, byte order probes of every
                    workload and build, a count of rgba_to_nv12 at 64x32 with
                    the first build of each architecture, no llvm-mca
  -h, --help        this text

Counting: each contender's conversion runs N = 1 and N = 2 times in
bench/arm/harness.cpp under qemu-arm/qemu-aarch64 -singlestep -d exec,nochain,
which logs one line per executed instruction; the lines are counted through a
pipe. One conversion = count(2) - count(1), divided by the pixels.
EOF
}

work=$root/build-armbench
sizes="640x480 1920x1080"
jobs=$(nproc)
ours_only=0
smoke=0
mca=1
colour=0
formats=0
count_one=0
work_given=""
only_workloads=()
build_dirs=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --build-dir) build_dirs+=("$(cd "$2" && pwd)"); shift 2 ;;
    --ours-only) ours_only=1; shift ;;
    --sizes) sizes=$2; shift 2 ;;
    --workloads) read -r -a only_workloads <<<"$2"; shift 2 ;;
    --no-mca) mca=0; shift ;;
    --colour) colour=1; mca=0; sizes=1920x1080; shift ;;
    --formats) formats=1; mca=0; sizes=1920x1080; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --work) mkdir -p "$2"; work=$(cd "$2" && pwd); work_given=1; shift 2 ;;
    --smoke) smoke=1; ours_only=1; mca=0; sizes=64x32; shift ;;
    -h|--help) usage; exit 0 ;;
    --count-one) count_one=1; shift; break ;;
    *) usage >&2; exit 2 ;;
  esac
done

triple_of() { [[ $1 == armv7 ]] && echo arm-linux-gnueabihf || echo aarch64-linux-gnu; }
qemu_of() { [[ $1 == armv7 ]] && echo qemu-arm || echo qemu-aarch64; }

# Internal: one count, run by xargs. Prints "<tag> <contender> <workload>
# <size> <runs> <instructions>" (NA when the contender has no such
# conversion); with <hist> = 1 it also keeps how often each address ran and
# where the code was loaded, for the llvm-mca step.
if [[ $count_one -eq 1 ]]; then
  read -r tag arch bin libs contender wl size runs hist <<<"$*"
  w=${size%x*} h=${size#*x}
  base=$work/runs/$tag.$contender.$wl.$size.$runs
  mkdir -p "$work/runs"
  histargs=()
  [[ $hist -eq 1 ]] && histargs=(--hist "$base.hist")
  set +e
  n=$(ARMBENCH_MODULES=$base.modules JSIMD_FORCENEON=1 "$(qemu_of "$arch")" -L "/usr/$(triple_of "$arch")" \
      -E "LD_LIBRARY_PATH=$libs" -singlestep -d exec,nochain -D /dev/stdout "$bin" "$contender" "$wl" "$w" "$h" "$runs" 2>"$base.err" \
      | "$work/tracecount" "${histargs[@]}"; exit "${PIPESTATUS[0]}")
  rc=$?
  set -e
  if [[ $rc -eq 3 ]]; then n=NA
  elif [[ $rc -ne 0 ]]; then echo "count failed: $tag $contender $wl $size $runs:" >&2; cat "$base.err" >&2; exit 1
  fi
  echo "$tag $contender $wl $size $runs $n"
  exit 0
fi

start=$(date +%s)
[[ $smoke -eq 1 && -z $work_given ]] && work=$work/smoke
mkdir -p "$work"
# one run per work folder: the runs share its files
exec 9>"$work/.lock"
flock -n 9 || { echo "another bench/arm/run.sh is using $work" >&2; exit 1; }
pkgs=(gcc binutils python3 qemu-user)
[[ $smoke -eq 0 ]] && pkgs+=(cmake clang g++-arm-linux-gnueabihf g++-aarch64-linux-gnu)
[[ $mca -eq 1 ]] && pkgs+=(llvm-14)
[[ $ours_only -eq 0 ]] && pkgs+=(dpkg-dev)
"$root/scripts/ci/need.sh" "${pkgs[@]}"
cc -O2 -Wall -Wextra -Werror -o "$work/tracecount" "$here/tracecount.c"

workloads=(rgba_to_nv12 rgba_to_nv21 i420_to_rgba nv12_to_rgba nv21_to_rgba
           bgra_to_nv12 rgb24_to_nv12 nv12_to_bgra i420_to_rgb24 bgra_to_i444 i444_to_bgra)
if [[ $colour -eq 1 ]]; then
  workloads=()
  for wl in rgba_to_nv12 rgba_to_i420 bgra_to_i420; do
    for c in default bt601l bt709l bt2020l bt709f avg601l avg709l left601l left709l; do workloads+=("$wl@$c"); done
  done
  for wl in i420_to_rgba i420_to_bgra nv12_to_bgra i420_to_rgb24; do
    for c in default bt601l bt709l bt2020l bt709f; do workloads+=("$wl@$c"); done
  done
  for wl in i420_to_bgra nv12_to_bgra; do
    for c in linear linear709l; do workloads+=("$wl@$c"); done
  done
  for wl in bgra_to_i444 i444_to_bgra; do
    for c in default bt601l bt709l; do workloads+=("$wl@$c"); done
  done
fi
# the formats' rows come from the first harness of ours (--formats-list)
[[ $formats -eq 1 ]] && workloads=()
if [[ ${#only_workloads[@]} -gt 0 && $formats -eq 0 ]]; then
  for wl in "${only_workloads[@]}"; do
    [[ " ${workloads[*]} " == *" $wl "* ]] || { echo "unknown workload $wl" >&2; exit 2; }
  done
  workloads=("${only_workloads[@]}")
fi

# --- this library -------------------------------------------------------
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
if [[ ${#build_dirs[@]} -eq 0 ]]; then
  families=("")
  grep -rqs WQCSC_ARMV7_KERNELS "$root/CMakeLists.txt" "$root/src" "$root/cmake" && families=("" fast)
  configs=()
  if [[ $formats -eq 1 ]]; then
    for f in "${families[@]}"; do configs+=("armv7 clang ${f:-classic}"); done
    configs+=("aarch64 clang")
  else
    for f in "${families[@]}"; do
      configs+=("armv7 clang $f" "armv7 gcc $f")
    done
    configs+=("aarch64 gcc" "aarch64 clang")
  fi
  for c in "${configs[@]}"; do
    read -r arch compiler family <<<"$c"
    dir=$work/ours-$arch-$compiler${family:+-$family}
    toolchain=$root/cmake/toolchain-$( [[ $arch == armv7 ]] && echo armv7-linux-gnueabihf || echo aarch64-linux-gnu ).cmake
    echo "--- building ours: $arch $compiler ${family:-default family}" >&2
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DWQCSC_ARM_COMPILER="$compiler" ${family:+-DWQCSC_ARMV7_KERNELS=$family} \
      -DWQCSC_BUILD_TESTS=OFF -DWQCSC_BUILD_BENCH=OFF -DWQCSC_BUILD_TOOLS=OFF -DWQCSC_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target wqcore_csc wqcsc_internal >/dev/null
    build_dirs+=("$dir")
  done
fi

# tag, architecture, label and library of each build of ours
ours=()
for dir in "${build_dirs[@]}"; do
  [[ -f $dir/CMakeCache.txt && -f $dir/src/libwqcore_csc.so ]] || { echo "$dir: not a build of the library (no src/libwqcore_csc.so)" >&2; exit 1; }
  [[ -f $dir/src/libwqcsc_internal.a ]] || { echo "$dir: no src/libwqcsc_internal.a (build its target wqcsc_internal)" >&2; exit 1; }
  machine=$(readelf -h "$dir/src/libwqcore_csc.so" | sed -n 's/^ *Machine: *//p')
  case $machine in
    ARM) arch=armv7 ;;
    AArch64) arch=aarch64 ;;
    *) echo "$dir: not an ARM build (machine $machine)" >&2; exit 1 ;;
  esac
  compiler=$(cache_value "$dir" WQCSC_ARM_COMPILER)
  family=$(cache_value "$dir" WQCSC_ARMV7_KERNELS)
  if [[ $arch == aarch64 ]]; then
    # one family on AArch64; named when the build has the fast kernels' objects
    family=""
    find "$dir/src" -name 'fast_forward*.o' | grep -q . && family=fast
  fi
  label="ours ${compiler:-?}${family:+ $family}"
  tag=$arch-${compiler:-cc}${family:+-$family}-$(basename "$dir")
  ours+=("$tag $arch $dir $label")
done

# The harness, cross-built with GCC (it only calls the contenders).
build_harness() {  # <arch> <output> <defines and link arguments...>
  local arch=$1 out=$2
  shift 2
  mkdir -p "$(dirname "$out")"
  "$(triple_of "$arch")-g++" -O2 -std=c++17 -Wall -Wextra -Werror -I"$root/include" -I"$root/src" \
    -I"$root/platform/tevimaging/include" "$here/harness.cpp" "$here/formats.cpp" "$@" -o "$out"
}

# count jobs: "<tag> <arch> <binary> <library path> <contender> <workload>
# <size> <runs> <hist>"; the first size is the one llvm-mca models.
mca_size=${sizes%% *}
jobfile=$work/jobs.txt
: >"$jobfile"
add_jobs() {  # <tag> <arch> <binary> <library path> <contender> <workloads...>
  local tag=$1 arch=$2 bin=$3 libs=$4 contender=$5 size wl runs
  shift 5
  for size in $sizes; do
    for wl in "$@"; do
      for runs in 2 1; do
        echo "$tag $arch $bin $libs $contender $wl $size $runs $([[ $mca -eq 1 && $size == "$mca_size" ]] && echo 1 || echo 0)" >>"$jobfile"
      done
    done
  done
}

probe_failed=0
probe() {  # <arch> <binary> <library path> <contender> <label>: checks every workload's byte order
  local arch=$1 bin=$2 libs=$3 contender=$4 label=$5 wl got want tol
  for wl in "${workloads[@]}"; do
    # colour workloads: the default combination only (the others' bytes are
    # the tests' business); libyuv has no default one
    [[ $wl == *@* && $wl != *@default ]] && continue
    case $wl in *_to_nv*|*_to_i420*|*_to_i444*) want="98 89 200" ;; *_to_rgb24*) want="179 103 53" ;; *) want="179 103 53 255" ;; esac
    tol=0
    [[ $contender != ours ]] && tol=2
    # libyuv's only RGB to I444 (ARGBToI444) is limited range: other bytes by design
    [[ $contender == libyuv && $wl == bgra_to_i444 ]] && continue
    set +e
    got=$("$(qemu_of "$arch")" -L "/usr/$(triple_of "$arch")" -E "LD_LIBRARY_PATH=$libs" "$bin" --probe "$contender" "$wl" 2>/dev/null)
    local rc=$?
    set -e
    [[ $rc -eq 3 ]] && continue
    if ! awk -v g="$got" -v w="$want" -v t="$tol" 'BEGIN { n = split(g, a); m = split(w, b); if (n != m) exit 1;
           for (i = 1; i <= n; ++i) if (a[i] - b[i] > t || b[i] - a[i] > t) exit 1 }'; then
      echo "probe: $arch $label $wl gives '$got', expected '$want' (±$tol)" >&2
      probe_failed=1
    fi
  done
}

declare -A smoke_counted
# One harness per build of ours, linked with its internal static archive
# (ours.cpp calls the kernel set's rows as well as the exported entry points).
for o in "${ours[@]}"; do
  read -r tag arch dir label <<<"$o"
  bin=$work/harness/ours-$tag/armbench_harness
  build_harness "$arch" "$bin" -DARMBENCH_OURS "$here/ours.cpp" "$dir/src/libwqcsc_internal.a" \
    -L"$dir/platform/tevimaging" -ltevimaging -pthread
  libs=$dir/platform/tevimaging
  if [[ $formats -eq 1 && ${#workloads[@]} -eq 0 ]]; then
    formats_list=$("$(qemu_of "$arch")" -L "/usr/$(triple_of "$arch")" -E "LD_LIBRARY_PATH=$libs" "$bin" --formats-list)
    if [[ ${#only_workloads[@]} -gt 0 ]]; then
      for wl in "${only_workloads[@]}"; do
        grep -q "^$wl " <<<"$formats_list" || { echo "unknown row $wl" >&2; exit 2; }
      done
      formats_list=$(grep -F -f <(printf '%s \n' "${only_workloads[@]}") <<<"$formats_list")
    fi
    read -r -a workloads <<<"$(cut -d' ' -f1 <<<"$formats_list" | tr '\n' ' ')"
    echo "$formats_list" >"$work/formats.txt"
    # libyuv only where the row has a call of its own
    read -r -a peer_workloads <<<"$(awk '$2 == 1 { printf "%s ", $1 }' <<<"$formats_list")"
  fi
  [[ $formats -eq 0 ]] && probe "$arch" "$bin" "$libs" ours "$label"
  if [[ $smoke -eq 1 ]]; then
    # the counting checked once per architecture, the byte order for every build
    [[ -n ${smoke_counted[$arch]:-} ]] || add_jobs "$tag" "$arch" "$bin" "$libs" ours rgba_to_nv12
    smoke_counted[$arch]=1
  else
    add_jobs "$tag" "$arch" "$bin" "$libs" ours "${workloads[@]}"
  fi
done

# --- peers ----------------------------------------------------------------
peers=()
if [[ $ours_only -eq 0 ]]; then
  source "$here/peers.sh"
  for arch in armv7 aarch64; do
    build_peers "$arch"
    bin=$work/harness/peers-$arch/armbench_harness
    build_harness "$arch" "$bin" $(peer_harness_args "$arch")
    if [[ $formats -eq 1 ]]; then
      [[ ${#peer_workloads[@]} -gt 0 ]] && add_jobs "peers-$arch" "$arch" "$bin" - libyuv "${peer_workloads[@]}"
      peers+=("peers-$arch $arch libyuv")
      continue
    fi
    for p in libyuv libjpeg-turbo; do
      probe "$arch" "$bin" - "$p" "$p"
      add_jobs "peers-$arch" "$arch" "$bin" - "$p" "${workloads[@]}"
      peers+=("peers-$arch $arch $p")
    done
  done
fi
[[ $probe_failed -eq 0 ]] || { echo "byte order probes failed" >&2; exit 1; }

# --- counting -------------------------------------------------------------
results=$work/counts.txt
echo "--- counting $(wc -l <"$jobfile") runs under qemu, $jobs at a time" >&2
# the largest images first, so that the parallel runs end together
awk '{ split($7, s, "x"); print s[1] * s[2], $0 }' "$jobfile" | sort -k1,1nr | cut -d' ' -f2- | xargs -P "$jobs" -L 1 "$0" --work "$work" --count-one >"$results"
rm -f "$work"/runs/*.err

# --- llvm-mca -------------------------------------------------------------
# Models, not measurements: see mca.py for how the loops are found.
mcafile=$work/mca.txt
: >"$mcafile"
if [[ $mca -eq 1 ]]; then
  echo "--- llvm-mca over the hot loops at $mca_size" >&2
  w=${mca_size%x*} h=${mca_size#*x}
  while read -r tag arch bin libs contender wl size runs hist; do
    [[ $hist -eq 1 && $runs -eq 2 && -f $work/runs/$tag.$contender.$wl.$size.2.hist ]] || continue
    grep -q "^$tag $contender $wl $size 2 NA$" "$results" && continue
    run=$work/runs/$tag.$contender.$wl.$size
    [[ $arch == armv7 ]] && cpus=(cortex-a57) || cpus=(cortex-a53 cortex-a55 cortex-a72)
    python3 "$here/mca.py" "$arch" $((w * h)) "$run.1.hist" "$run.2.hist" "$run.2.modules" \
      "/usr/$(triple_of "$arch")" "${cpus[@]}" | sed "s/^/$tag $contender $wl /" >>"$mcafile"
  done <"$jobfile"
fi

# --- the table --------------------------------------------------------------
contenders=$work/contenders.txt
: >"$contenders"
for o in "${ours[@]}"; do
  read -r tag arch dir label <<<"$o"
  echo "$tag $arch ours $label" >>"$contenders"
done
for p in "${peers[@]}"; do
  read -r tag arch name <<<"$p"
  echo "$tag $arch $name $name" >>"$contenders"
done
if [[ $formats -eq 1 ]]; then
  python3 "$here/table.py" --formats "$contenders" "$results" "$mcafile" $sizes
elif [[ $colour -eq 1 ]]; then
  python3 "$here/table.py" --colour "$contenders" "$results" "$mcafile" $sizes
else
  python3 "$here/table.py" "$contenders" "$results" "$mcafile" $sizes
fi
echo "bench/arm/run.sh: $(( $(date +%s) - start )) s" >&2
exit 0
}

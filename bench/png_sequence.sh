#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# PNG sequences from a 1080p Y4M stream (two clips): the wqcsc tool against FFmpeg's
# image2 muxer (`ffmpeg -i in.y4m f-%04d.png`), each pinned to the same
# cores, runs interleaved; prints a Markdown table of the median frame rate,
# the processor time and the bytes written. Raw timings stay in <out dir>.
#   bench/png_sequence.sh <wqcsc> <out dir> [frames] [runs] [core sets]
# frames: of each clip, FFmpeg's testsrc2 as it is (flat test colours, which
# compress well) and with film grain added (which compresses as camera video
# does) (60);
# runs: of each row (5); core sets: space-separated taskset lists
# ("2 2-5 2-9"). Needs ffmpeg (Debian's).
set -euo pipefail
wqcsc=$(realpath "${1:?path of the wqcsc tool}")
out=${2:?output directory}
frames=${3:-60}
runs=${4:-3}
core_sets=${5:-"2 2-5 2-9"}
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/png_sequence.XXXXXX")
trap 'rm -rf "$work"' EXIT
declare -A filters=([flat]="testsrc2=size=1920x1080:rate=25"
                     [grain]="testsrc2=size=1920x1080:rate=25,noise=alls=12:allf=t")
clips="flat grain"
for c in $clips; do
  ffmpeg -v error -f lavfi -i "${filters[$c]}" -frames:v "$frames" -pix_fmt yuv420p "$work/$c.y4m"
done
{
  echo "commit $(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  ffmpeg -version | head -1
  nproc; uptime
} >"$out/run.txt"

# One run: frames per second, processor seconds, megabytes written.
one() {
  local cores=$1; shift
  rm -rf "$work/seq" && mkdir "$work/seq"
  local t0 t1 cpu
  t0=$(date +%s.%N)
  /usr/bin/time -o "$work/time.txt" -f "%U %S" taskset -c "$cores" "$@" >/dev/null
  cpu=$(tail -1 "$work/time.txt")
  t1=$(date +%s.%N)
  local count bytes
  count=$(find "$work/seq" -name 'f-*.png' | wc -l)
  [ "$count" -eq "$frames" ] || { echo "png_sequence.sh: $count of $frames files from: $*" >&2; exit 1; }
  bytes=$(du -sb "$work/seq" | cut -f1)
  python3 -c "import sys; t=float(sys.argv[2])-float(sys.argv[1]); u,s=map(float,sys.argv[3:5]); \
print('%.1f %.2f %.1f' % (int(sys.argv[5])/t, u+s, int(sys.argv[6])/1e6))" "$t0" "$t1" $cpu "$frames" "$bytes"
}

declare -A rows
writers=("FFmpeg image2 (default)" "wqcsc (default, --png-level 1)" "wqcsc --png-level 6")
command_of() {
  local clip=$work/$2.y4m
  case "$1" in
    0) echo ffmpeg -v error -i "$clip" "$work/seq/f-%04d.png" ;;
    1) echo "$wqcsc" -q "$clip" "$work/seq/f-%04d.png" ;;
    2) echo "$wqcsc" -q --png-level 6 "$clip" "$work/seq/f-%04d.png" ;;
  esac
}
cat "$work"/*.y4m >/dev/null  # in the page cache for every run
for r in $(seq "$runs"); do
  for c in $clips; do
    for cores in $core_sets; do
      for w in 0 1 2; do
        # shellcheck disable=SC2046
        result=$(one "$cores" $(command_of "$w" "$c"))
        echo "$c|$cores|$w|$result" >>"$out/runs.txt"
        rows["$c|$cores|$w"]+="$result;"
      done
    done
  done
done

{
echo "| Clip | Writer | Cores | Frames per second (median of $runs) | Processor seconds | MB written |"
echo "|---|---|---|---|---|---|"
for c in $clips; do
for cores in $core_sets; do
  n=$(python3 -c "import sys; s=0
for p in sys.argv[1].split(','):
    a,_,b=p.partition('-'); s+=int(b or a)-int(a)+1
print(s)" "$cores")
  for w in 0 1 2; do
    python3 - "$c" "${writers[$w]}" "$n" "${rows[$c|$cores|$w]}" <<'PY'
import statistics, sys
clip, name, cores, data = sys.argv[1], sys.argv[2], sys.argv[3], [r.split() for r in sys.argv[4].split(';') if r]
fps = statistics.median(float(r[0]) for r in data)
cpu = statistics.median(float(r[1]) for r in data)
mb = statistics.median(float(r[2]) for r in data)
print("| %s | %s | %s | %.1f | %.1f | %.0f |" % (clip, name, cores, fps, cpu, mb))
PY
  done
done
done
} | tee "$out/table.md"

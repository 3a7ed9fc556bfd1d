#!/usr/bin/env bash
# Times wqcscconvert (threads=0 and 1) against videoconvert n-threads=1 and 4 in
# gst-launch-1.0 pipelines and prints a Markdown table (milliseconds a frame).
#
# Each pipeline converts FRAMES copies of one frame: videotestsrc makes a
# black frame once and imagefreeze pushes it FRAMES times, so the source
# costs next to nothing; the same pipeline without a converter is timed too
# and subtracted. The YCbCr side is pinned to full-range BT.601 (the
# library's default arithmetic), and one more row takes limited-range BT.709
# NV12 (an HD decoder's output) to RGBA. One run of each pipeline; with
# --reps N each figure is the median of N runs (the machine may be shared).
# Not a test: the numbers depend on the machine and its load.
#
#   bench/gst/run.sh [--build DIR] [--frames N] [--reps N] [--sizes "WxH ..."]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=build-bench-gst
frames=300
reps=1
sizes="1920x1080 3840x2160"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--frames N] [--reps N] [--sizes \"WxH ...\"]" >&2; exit 2 ;;
  esac
done

case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
if [ ! -f "$build/gst/libgstwqcsc.so" ]; then
  scripts/ci/need.sh build-essential cmake pkg-config libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWQCSC_BUILD_TESTS=OFF -DWQCSC_BUILD_BENCH=OFF -DWQCSC_BUILD_TOOLS=OFF \
    -DWQCSC_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target gstwqcsc >/dev/null
fi
export GST_PLUGIN_PATH="$build/gst"
export GST_REGISTRY="$build/gst/registry-bench.bin"

caps_of() {  # <format> <w> <h> <colorimetry of a YCbCr format>
  case "$1" in
    NV12|NV21|I420) echo "video/x-raw,format=$1,width=$2,height=$3,framerate=30/1,colorimetry=$4" ;;
    *) echo "video/x-raw,format=$1,width=$2,height=$3,framerate=30/1" ;;
  esac
}
out_caps() {  # <format> <colorimetry of a YCbCr format>
  case "$1" in
    NV12|NV21|I420) echo "video/x-raw,format=$1,colorimetry=$2" ;;
    *) echo "video/x-raw,format=$1" ;;
  esac
}
median_seconds() {  # <pipeline...>: the median of $reps runs
  local times=()
  for _ in $(seq "$reps"); do
    local t0 t1
    t0=$(date +%s.%N)
    # shellcheck disable=SC2068
    gst-launch-1.0 -q $@ >/dev/null
    t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (reps + 1) / 2 ))p"
}
command -v bc >/dev/null || scripts/ci/need.sh bc

kernels=$(gst-inspect-1.0 wqcscconvert >/dev/null && GST_DEBUG=wqcscconvert:4 gst-launch-1.0 -q videotestsrc num-buffers=1 \
  ! video/x-raw,format=RGBA,width=64,height=64 ! wqcscconvert ! video/x-raw,format=NV12 ! fakesink 2>&1 \
  | sed -n 's/.*kernels \([a-z0-9]*\).*/\1/p' | head -1)
echo "$(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)), $(gst-launch-1.0 --version | sed -n 's/.*GStreamer \([0-9.]*\).*/GStreamer \1/p'), wqcsc kernels ${kernels:-?}, $frames frames, $( [ "$reps" = 1 ] && echo "one run" || echo "median of $reps runs")"
echo
echo "| conversion | size | wqcscconvert threads=0 | wqcscconvert threads=1 | videoconvert n-threads=1 | videoconvert n-threads=4 |"
echo "| --- | --- | ---: | ---: | ---: | ---: |"
for size in $sizes; do
  w=${size%x*}
  h=${size#*x}
  for pair in RGBA:NV12:1:4:0:0 NV12:RGBA:1:4:0:0 I420:BGRx:1:4:0:0 NV12:RGBA:bt709; do
    in=${pair%%:*}
    rest=${pair#*:}
    out=${rest%%:*}
    colorimetry=${rest#*:}
    src="videotestsrc num-buffers=1 pattern=black ! $(caps_of "$in" "$w" "$h" "$colorimetry") ! imagefreeze num-buffers=$frames"
    base=$(median_seconds "$src ! fakesink")
    name="$in -> $out"
    [ "$colorimetry" = bt709 ] && name="$in bt709 (limited) -> $out"
    row="| $name | $size |"
    for conv in "wqcscconvert threads=0" "wqcscconvert threads=1" "videoconvert n-threads=1" "videoconvert n-threads=4"; do
      t=$(median_seconds "$src ! $conv ! $(out_caps "$out" "$colorimetry") ! fakesink")
      row="$row $(printf "%.2f" "$(echo "($t - $base) * 1000 / $frames" | bc -l)") |"
    done
    echo "$row"
  done
done

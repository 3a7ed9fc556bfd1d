#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Times wqcscconvert (n-threads=0 and 1) against videoconvert n-threads=1 and 4
# in gst-launch-1.0 pipelines and prints Markdown tables: the conversion alone
# (milliseconds a frame), and a decode pipeline (frames a second and CPU
# seconds).
#
# Conversion table:
# Each pipeline converts FRAMES copies of one frame: videotestsrc makes a
# black frame once and imagefreeze pushes it FRAMES times, so the source
# costs next to nothing; the same pipeline without a converter is timed too
# and subtracted. The YCbCr side is pinned to full-range BT.601 (the
# library's default arithmetic), and one more row takes limited-range BT.709
# NV12 (an HD decoder's output) to RGBA.
#
# Decode table: an H.264 stream made once with x264enc (gst-plugins-ugly)
# in Matroska, decoded by avdec_h264 (gstreamer1.0-libav) to I420 and
# converted to BGRx (what X11 sinks take) into fakesink, with and without a
# queue between decoder and converter (the queue gives the converter a
# thread of its own); the decoder alone to fakesink as the baseline. Each
# row: frames a second (frames over wall time) and CPU seconds (user + sys
# of the whole gst-launch-1.0, decoder included). Every pipeline runs under
# taskset on --cpus (default 4 cores), so that "as many threads as the
# machine has" means the same for every element on a shared machine.
#
# One run of each pipeline; with --reps N each figure is the median of N runs
# (the machine may be shared). Not a test: the numbers depend on the machine
# and its load.
#
#   bench/gst/run.sh [--build DIR] [--frames N] [--reps N] [--sizes "WxH ..."]
#                    [--tables "convert decode"] [--cpus LIST] [--decode-frames N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=build-bench-gst
frames=300
reps=1
sizes="1920x1080 3840x2160"
tables="convert decode"
cpus=4-7
decode_frames=480
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --tables) tables=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --decode-frames) decode_frames=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--frames N] [--reps N] [--sizes \"WxH ...\"] [--tables \"convert decode\"]" \
         "[--cpus LIST] [--decode-frames N]" >&2; exit 2 ;;
  esac
done

case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
source scripts/ci/gst-packages.sh
scripts/ci/need.sh build-essential cmake bc "${gst_packages[@]}"
if [ ! -f "$build/gst/libgstwqcsc.so" ]; then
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

kernels=$(gst-inspect-1.0 wqcscconvert >/dev/null && GST_DEBUG=wqcscconvert:4 gst-launch-1.0 -q videotestsrc num-buffers=1 \
  ! video/x-raw,format=RGBA,width=64,height=64 ! wqcscconvert ! video/x-raw,format=NV12 ! fakesink 2>&1 \
  | sed -n 's/.*kernels \([a-z0-9]*\).*/\1/p' | head -1)
echo "$(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)), $(gst-launch-1.0 --version | sed -n 's/.*GStreamer \([0-9.]*\).*/GStreamer \1/p'), wqcsc kernels ${kernels:-?}, $( [ "$reps" = 1 ] && echo "one run" || echo "median of $reps runs")"
if [[ " $tables " == *" convert "* ]]; then
  echo
  echo "The conversion alone, $frames frames, milliseconds a frame:"
  echo
  echo "| conversion | size | wqcscconvert n-threads=0 | wqcscconvert n-threads=1 | videoconvert n-threads=1 | videoconvert n-threads=4 |"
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
      for conv in "wqcscconvert n-threads=0" "wqcscconvert n-threads=1" "videoconvert n-threads=1" "videoconvert n-threads=4"; do
        t=$(median_seconds "$src ! $conv ! $(out_caps "$out" "$colorimetry") ! fakesink")
        row="$row $(printf "%.2f" "$(echo "($t - $base) * 1000 / $frames" | bc -l)") |"
      done
      echo "$row"
    done
  done
fi

# One run of a decode pipeline under taskset: "wall-seconds cpu-seconds".
decode_once() {
  local TIMEFORMAT='%R %U %S' t
  # shellcheck disable=SC2086
  t=$( { time taskset -c "$cpus" gst-launch-1.0 -q $1 >/dev/null 2>&1; } 2>&1 | tail -1)
  echo "$t" | awk '{ printf "%s %.2f\n", $1, $2 + $3 }'
}
decode_median() {  # <pipeline>: the run of median wall time
  local runs=()
  for _ in $(seq "$reps"); do runs+=("$(decode_once "$1")"); done
  printf '%s\n' "${runs[@]}" | sort -g -k1,1 | sed -n "$(( (reps + 1) / 2 ))p"
}

if [[ " $tables " == *" decode "* ]]; then
  streams="$build/bench-gst"
  mkdir -p "$streams"
  header="| pipeline (avdec_h264, I420 -> BGRx) | queue |"
  rule="| --- | --- |"
  for size in $sizes; do header="$header $size fps | $size CPU s |"; rule="$rule ---: | ---: |"; done
  declare -A cell
  for size in $sizes; do
    w=${size%x*}
    h=${size#*x}
    file="$streams/h264-${w}x${h}-${decode_frames}.mkv"
    if [ ! -s "$file" ]; then
      rate=$(( w * h / 256 ))  # kbit/s: 8 Mbit/s at 1080p, 32 at 2160p
      gst-launch-1.0 -q videotestsrc num-buffers="$decode_frames" pattern=smpte horizontal-speed=8 \
        ! "video/x-raw,format=I420,width=$w,height=$h,framerate=30/1" \
        ! x264enc speed-preset=superfast bitrate="$rate" key-int-max=60 ! h264parse ! matroskamux \
        ! filesink location="$file" >/dev/null
    fi
    dec="filesrc location=$file ! matroskademux ! h264parse ! avdec_h264"
    cell["decoder alone|no|$size"]=$(decode_median "$dec ! fakesink sync=false")
    for q in no yes; do
      link="!"
      [ "$q" = yes ] && link="! queue !"
      for conv in "wqcscconvert n-threads=1" "wqcscconvert n-threads=0" "videoconvert n-threads=1" "videoconvert n-threads=4"; do
        cell["$conv|$q|$size"]=$(decode_median "$dec $link $conv ! video/x-raw,format=BGRx ! fakesink sync=false")
      done
    done
  done
  echo
  echo "Decode pipelines, $decode_frames frames of H.264 each, taskset -c $cpus ($(taskset -c "$cpus" nproc) cores):"
  echo
  echo "$header"
  echo "$rule"
  for row in "decoder alone|no" "wqcscconvert n-threads=1|no" "wqcscconvert n-threads=0|no" "videoconvert n-threads=1|no" \
             "videoconvert n-threads=4|no" "wqcscconvert n-threads=1|yes" "wqcscconvert n-threads=0|yes" \
             "videoconvert n-threads=1|yes" "videoconvert n-threads=4|yes"; do
    line="| ${row%|*} | ${row#*|} |"
    for size in $sizes; do
      read -r wall cpu <<<"${cell["$row|$size"]}"
      line="$line $(printf "%.0f" "$(echo "$decode_frames / $wall" | bc -l)") | $cpu |"
    done
    echo "$line"
  done
  echo
  # what n-threads=0 costs and gives beside one thread
  for size in $sizes; do
    for q in no yes; do
      read -r w1 c1 <<<"${cell["wqcscconvert n-threads=1|$q|$size"]}"
      read -r w0 c0 <<<"${cell["wqcscconvert n-threads=0|$q|$size"]}"
      echo "$size, queue $q: wqcscconvert n-threads=0 against n-threads=1: $(printf "%.2f" "$(echo "$c0 / $c1" | bc -l)")x the CPU seconds, $(printf "%.2f" "$(echo "$w1 / $w0" | bc -l)")x the frames a second"
    done
  done
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Smooth chroma against peers (docs/colour.md): one sharp-edged 1920x1080
# I420 frame, BT.709 limited range, chroma sited left, decoded to RGB by
# this library, by swscale (inside wqcsc_chroma_psnr) and by GStreamer's
# videoconvert, each scored against the real-valued bilinear decode.
#   bench/chroma_psnr.sh <build dir> [out dir]
# Prints the Markdown table and its notes; keeps the frames and the table in
# <out dir> (a temporary directory if none is given). The figures involve no
# timing: every run prints the same bytes for the same libraries.
set -euo pipefail
build=${1:?build directory}
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$(mktemp -d)}
prog=$build/bench/wqcsc_chroma_psnr
[ -x "$prog" ] || { echo "no $prog: configure with libswscale-dev and libavutil-dev installed" >&2; exit 1; }
bash "$here/../scripts/ci/need.sh" gstreamer1.0-tools gstreamer1.0-plugins-base
source "$here/table_run.sh"
mkdir -p "$out"
record_run "$out"

"$prog" --write "$out"
vc_version=$(gst-inspect-1.0 videoconvert | sed -n 's/^ *Version *//p' | head -1)
vc="GStreamer $vc_version videoconvert"

# vconvert <format> <chroma-site> <rgb file> [videoconvert properties]: one
# frame of source.<format> to RGB. The queue makes rawvideoparse run in push
# mode, so that it takes the caps (and so chroma-site) from the caps
# filter; pulling from filesrc it would see none.
vconvert() {
  local lower
  lower=$(echo "$1" | tr 'A-Z' 'a-z')
  gst-launch-1.0 -q filesrc location="$out/source.$lower" blocksize=3110400 \
    ! "video/x-raw,format=$1,width=1920,height=1080,framerate=25/1,colorimetry=bt709,chroma-site=$2" \
    ! queue ! rawvideoparse use-sink-caps=true ! videoconvert "${@:4}" \
    ! video/x-raw,format=RGB ! filesink location="$3"
}
for fmt in I420 NV12; do
  for r in nearest linear cubic; do vconvert $fmt mpeg2 "$out/vc-$fmt-$r.rgb" chroma-resampler=$r; done
  vconvert $fmt mpeg2 "$out/vc-$fmt-default.rgb"
  vconvert $fmt jpeg "$out/vc-$fmt-jpeg.rgb" chroma-resampler=linear
done

"$prog" \
  --peer "$vc" "I420, \`chroma-resampler=linear\`, \`chroma-site=mpeg2\`" "$out/vc-I420-linear.rgb" \
  --peer "$vc" "I420, its default resampler, \`chroma-site=mpeg2\`" "$out/vc-I420-default.rgb" \
  --peer "$vc" "NV12 (the same planes), \`chroma-resampler=linear\`, \`chroma-site=mpeg2\`" "$out/vc-NV12-linear.rgb" \
  >"$out/table.md"

# Whether videoconvert's resampler and the siting it is told change any byte.
echo >>"$out/table.md"
for fmt in I420 NV12; do
  same=yes
  for r in nearest cubic default; do cmp -s "$out/vc-$fmt-linear.rgb" "$out/vc-$fmt-$r.rgb" || same=no; done
  if [ $same = yes ]; then
    resampler="the same bytes with \`chroma-resampler\` nearest, linear, cubic and unset"
  else
    resampler="other bytes with \`chroma-resampler\` nearest, linear, cubic or unset"
  fi
  if cmp -s "$out/vc-$fmt-linear.rgb" "$out/vc-$fmt-jpeg.rgb"; then site="the same"; else site="other"; fi
  echo "videoconvert gives $fmt $resampler, and $site bytes with \`chroma-site=jpeg\` in place of \`mpeg2\`."
done >>"$out/table.md"
cat "$out/table.md"

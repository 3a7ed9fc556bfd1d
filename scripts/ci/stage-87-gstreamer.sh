#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# GStreamer stage: builds the wqcscconvert element (plugin wqcsc, gst/)
# against Debian's GStreamer, runs its GstCheck tests (hermetic: the common
# plugin sets are installed beside them), installs it into a fresh prefix
# (<libdir>/gstreamer-1.0 beside the library) and runs gst-launch-1.0
# pipelines with the built and the installed plugin through GST_PLUGIN_PATH.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
start=$(date +%s)
source scripts/ci/gst-packages.sh
scripts/ci/need.sh build-essential cmake libgtest-dev "${gst_packages[@]}"

fail() { echo "stage-87-gstreamer: $*" >&2; exit 1; }
# The native stage's build (the same configuration: only what it lacks is built).
build=build-ci
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; fail "configure failed"; }
grep -q 'building the wqcscconvert element' "$build/configure.log" || fail "GStreamer not found by the build"
cmake --build "$build" -j "${WQCSC_JOBS:-2}" --target gstwqcsc wqcscconvert_test
built=$(date +%s)

# The tests skip (77) only without Debian's plugins, which are installed here.
ctest --test-dir "$build" -L gstreamer --output-on-failure --no-tests=error -j "${WQCSC_JOBS:-2}" | tee "$build/gst-tests.log"
! grep -q 'Not Run\|Skipped' "$build/gst-tests.log" || fail "a GStreamer test was skipped"

# A camera-like RGBx stream to NV12 and back to BGRx, 65x47 (odd, padded rows).
export GST_REGISTRY="$PWD/$build/gst/registry-launch.bin"
GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 -q videotestsrc num-buffers=20 pattern=smpte \
  ! video/x-raw,format=RGBx,width=65,height=47 ! wqcscconvert ! video/x-raw,format=NV12 \
  ! wqcscconvert threads=2 ! video/x-raw,format=BGRx ! fakesink
# A tagged HD stream: limited-range BT.709 NV12 to RGBA, and sRGB RGBA to an
# encoder's BT.709 NV12 with averaged chroma.
GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 -q videotestsrc num-buffers=5 \
  ! video/x-raw,format=NV12,width=1280,height=720,colorimetry=bt709 ! wqcscconvert ! video/x-raw,format=RGBA ! fakesink
GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 -q videotestsrc num-buffers=5 \
  ! video/x-raw,format=RGBA,width=1280,height=720,colorimetry=sRGB ! wqcscconvert chroma=average \
  ! video/x-raw,format=NV12,colorimetry=bt709,chroma-site=jpeg ! fakesink
# 1080i: interleaved fields converted one by one, videoconvert's properties.
GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 -q videotestsrc num-buffers=5 \
  ! video/x-raw,format=I420,width=1920,height=1080,interlace-mode=interleaved,colorimetry=bt709 \
  ! wqcscconvert n-threads=0 dither=none chroma-mode=none ! video/x-raw,format=BGRx,interlace-mode=interleaved \
  ! fakesink
# A 1080i transport stream (x264enc interlaced, mpegtsmux) behind decodebin.
GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 -q videotestsrc num-buffers=10 \
  ! video/x-raw,format=I420,width=1920,height=1080,framerate=25/1,interlace-mode=interleaved,field-order=top-field-first \
  ! x264enc interlaced=true speed-preset=superfast ! h264parse ! mpegtsmux ! filesink location="$build/gst/1080i.ts"
caps=$(GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 -v filesrc location="$build/gst/1080i.ts" ! decodebin \
  ! wqcscconvert n-threads=0 ! video/x-raw,format=BGRx ! fakesink 2>&1 | grep 'fakesink0.GstPad:sink: caps') \
  || fail "the 1080i stream did not reach fakesink"
grep -q 'interlace-mode=(string)interleaved' <<<"$caps" || fail "1080i output not interleaved: $caps"
# A value it does not implement stops the pipeline with its name.
out=$(GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 videotestsrc num-buffers=1 ! wqcscconvert dither=bayer \
  ! fakesink 2>&1) && fail "dither=bayer ran"
grep -q 'dither=bayer is not implemented' <<<"$out" || fail "dither=bayer refused without its name: $out"
# A webcam's YUYV to an encoder's NV12 (mpeg2 siting pinned, linear chroma on
# the way back), grey both ways, and a resampler it does not have.
GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 -q videotestsrc num-buffers=5 \
  ! video/x-raw,format=YUY2,width=641,height=481,colorimetry=bt601 ! wqcscconvert \
  ! video/x-raw,format=NV12,chroma-site=mpeg2 ! wqcscconvert ! video/x-raw,format=BGRx \
  ! wqcscconvert ! video/x-raw,format=GRAY8 ! wqcscconvert ! video/x-raw,format=Y444 ! fakesink
out=$(GST_PLUGIN_PATH="$PWD/$build/gst" gst-launch-1.0 videotestsrc num-buffers=1 \
  ! wqcscconvert chroma-resampler=cubic ! fakesink 2>&1) && fail "chroma-resampler=cubic ran"
grep -q 'chroma-resampler=cubic is not implemented.*(chroma-resampler=linear).*(chroma-resampler=nearest)' <<<"$out" \
  || fail "chroma-resampler=cubic refused without naming linear and nearest: $out"
# What gst_videoconvert_difference measured against videoconvert.
grep -h '^wqcscconvert vs' "$build/Testing/Temporary/LastTest.log" || fail "no difference to videoconvert printed"

# Installed: the plugin in <libdir>/gstreamer-1.0 beside the library, finding
# libwqcore_csc.so there by its rpath (the build tree's copy is not looked at).
prefix="$PWD/$build/prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
plugin="$prefix/$libdir/gstreamer-1.0/libgstwqcsc.so"
[ -f "$plugin" ] || fail "libgstwqcsc.so is not in $libdir/gstreamer-1.0 under the prefix: $(find "$prefix" -name libgstwqcsc.so)"
readelf -d "$plugin" | grep -q 'RUNPATH.*\[\$ORIGIN/\.\.\]' || fail "the installed plugin's rpath is not \$ORIGIN/..: $(readelf -d "$plugin" | grep -i path)"
loaded=$(ldd "$plugin" | sed -n 's/.*libwqcore_csc.so => \([^ ]*\).*/\1/p')
[ -n "$loaded" ] && [ "$(readlink -f "$loaded")" = "$(readlink -f "$prefix/$libdir/libwqcore_csc.so")" ] \
  || fail "the installed plugin does not load the prefix's libwqcore_csc.so: $(ldd "$plugin" | grep wqcore)"
echo "installed ${plugin#$PWD/}"
export GST_REGISTRY="$PWD/$build/gst/registry-installed.bin"
inspect=$(GST_PLUGIN_PATH="$prefix/$libdir/gstreamer-1.0" gst-inspect-1.0 wqcscconvert)
grep -q "Filename *$plugin\$" <<<"$inspect" || fail "gst-inspect-1.0 does not find the installed plugin: $inspect"
GST_PLUGIN_PATH="$prefix/$libdir/gstreamer-1.0" gst-launch-1.0 -q videotestsrc num-buffers=5 \
  ! video/x-raw,format=I420,colorimetry=1:4:0:0 ! wqcscconvert ! video/x-raw,format=RGBA ! fakesink

echo "stage-87-gstreamer: build $(( built - start )) s, all $(( $(date +%s) - start )) s"

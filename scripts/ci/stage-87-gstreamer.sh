#!/usr/bin/env bash
# GStreamer stage: builds the wqcscconvert element (plugin wqcsc, gst/)
# against Debian's GStreamer, runs its GstCheck tests, installs it into a
# fresh prefix (GStreamer's plugin directory under it) and runs gst-launch-1.0
# pipelines with the built and the installed plugin through GST_PLUGIN_PATH.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
start=$(date +%s)
scripts/ci/need.sh build-essential cmake pkg-config libgtest-dev libgstreamer1.0-dev \
  libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools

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
# What gst_videoconvert_difference measured against videoconvert.
grep -h '^wqcscconvert vs' "$build/Testing/Temporary/LastTest.log" || fail "no difference to videoconvert printed"

# Installed: the plugin under the prefix, finding libwqcore_csc.so by its rpath.
prefix="$PWD/$build/prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
plugin=$(find "$prefix" -name libgstwqcsc.so)
[ -n "$plugin" ] || fail "libgstwqcsc.so not installed"
pluginsdir=$(pkg-config --variable=pluginsdir gstreamer-1.0)
gst_prefix=$(pkg-config --variable=prefix gstreamer-1.0)
if [[ "$pluginsdir" == "$gst_prefix"/* ]]; then
  [ "$plugin" = "$prefix/${pluginsdir#"$gst_prefix"/}/libgstwqcsc.so" ] \
    || fail "installed as ${plugin#"$prefix"/}, not in GStreamer's plugin directory under the prefix"
fi
echo "installed ${plugin#$PWD/}"
GST_REGISTRY="$PWD/$build/gst/registry-installed.bin" GST_PLUGIN_PATH="$(dirname "$plugin")" \
  gst-launch-1.0 -q videotestsrc num-buffers=5 ! video/x-raw,format=I420,colorimetry=1:4:0:0 ! wqcscconvert \
  ! video/x-raw,format=RGBA ! fakesink

echo "stage-87-gstreamer: build $(( built - start )) s, all $(( $(date +%s) - start )) s"

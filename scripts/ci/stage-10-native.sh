#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Release build of the library, tests, tool, benchmarks and GStreamer element;
# every test but the element's (the GStreamer stage runs those); the demo.
# The benchmark smoke and GStreamer stages reuse this build.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/ci/need.sh build-essential cmake libgtest-dev libbenchmark-dev pkg-config libpng-dev libyuv-dev \
  libswscale-dev libavutil-dev libturbojpeg0-dev libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base \
  gstreamer1.0-plugins-good gstreamer1.0-tools
cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=Release
cmake --build build-ci -j "${WQCSC_JOBS:-2}"
ctest --test-dir build-ci --output-on-failure -j "${WQCSC_JOBS:-2}" -LE gstreamer
(cd build-ci && ./tools/wqcsc >/dev/null)

#!/usr/bin/env bash
# Release build of the library, tests, tool and benchmarks; every test; the demo.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/ci/need.sh build-essential cmake libgtest-dev libbenchmark-dev pkg-config libpng-dev libyuv-dev
cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=Release
cmake --build build-ci -j "${WQCSC_JOBS:-2}"
ctest --test-dir build-ci --output-on-failure -j "${WQCSC_JOBS:-2}"
(cd build-ci && ./tools/wqcsc >/dev/null)

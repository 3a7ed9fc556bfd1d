#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Python stage: builds the wqcsc module for Debian's python3 (numpy, pytest and
# OpenCV from Debian) in the native stage's tree, runs its pytest tests,
# checks that the build passes over a python3 without numpy ahead on PATH,
# installs into a fresh prefix and imports the installed package from there,
# and runs the OpenCV comparison once (that it runs; its figures are the
# docs' business).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
start=$(date +%s)
scripts/ci/need.sh build-essential cmake python3 python3-dev python3-numpy python3-pytest python3-opencv

fail() { echo "stage-88-python: $*" >&2; exit 1; }
python=/usr/bin/python3
build=build-ci
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE="$python" \
  >"$build/configure-python.log" 2>&1 || { cat "$build/configure-python.log"; fail "configure failed"; }
grep -q 'building the wqcsc module' "$build/configure-python.log" || fail "the build did not find $python with numpy"
# Everything, for the install below (after the native stage: only the module).
cmake --build "$build" -j "${WQCSC_JOBS:-2}"
built=$(date +%s)

# The tests, on the build tree's package (and so on its libwqcore_csc.so).
PYTHONPATH="$PWD/$build/python" "$python" -m pytest -p no:cacheprovider -q python/tests

# With an interpreter that cannot import numpy first on PATH (as a pyenv or
# venv python3 may be), the build takes the next one that can.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
printf '#!/bin/sh\nexec %s -S "$@"\n' "$python" >"$scratch/bin/python3"  # -S: no site-packages, no numpy
chmod +x "$scratch/bin/python3"
PATH="$scratch/bin:$PATH" cmake -S . -B "$scratch/build" -DWQCSC_BUILD_TESTS=OFF -DWQCSC_BUILD_BENCH=OFF \
  -DWQCSC_BUILD_TOOLS=OFF -DWQCSC_BUILD_EXAMPLES=OFF -DWQCSC_BUILD_GST=OFF >"$scratch/configure.log" 2>&1 \
  || { cat "$scratch/configure.log"; fail "configure with a numpy-less python3 first on PATH failed"; }
grep -q "($python), numpy .*: building the wqcsc module" "$scratch/configure.log" \
  || { grep -i python "$scratch/configure.log"; fail "the interpreter with numpy was not taken"; }

# Installed: the package in the interpreter's site-packages under the prefix,
# finding the prefix's libwqcore_csc.so by its rpath.
prefix="$PWD/$build/prefix-python"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
site=$(find "$prefix" -name __init__.py -path '*/wqcsc/*' -printf '%h\n' | head -n 1)
[ -n "$site" ] || fail "the wqcsc package was not installed"
site=$(dirname "$site")
echo "installed ${site#$PWD/}/wqcsc"
(cd "$scratch" && PYTHONPATH="$site" "$python" - "$prefix" <<'EOF'
import sys
import numpy as np
import wqcsc
prefix = sys.argv[1]
assert wqcsc.__file__.startswith(prefix), wqcsc.__file__
with open("/proc/self/maps") as maps:
    libs = {line.split()[-1] for line in maps if "libwqcore_csc.so" in line}
assert libs and all(l.startswith(prefix) for l in libs), libs
rgb = np.zeros((4, 6, 3), np.uint8)
assert wqcsc.convert(rgb, "rgb24", "nv12").shape == (6, 6)
print("installed wqcsc", wqcsc.version(), wqcsc.kernels(), " ".join(wqcsc.formats()))
EOF
)

# The comparison with OpenCV runs (a few calls; figures from it mean nothing).
PYTHONPATH="$PWD/$build/python" "$python" bench/python/opencv_compare.py --smoke --python-threads 2 >/dev/null

echo "stage-88-python: build $(( built - start )) s, all $(( $(date +%s) - start )) s"

#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Install stage: installs the library into a fresh prefix (chosen at install
# time, so the installed files must be relocatable), checks the soname, the
# installed files, the licence in the metadata and that the C interfaces'
# page names every installed header, then builds the C consumer in tests/consumer against
# that prefix twice, with pkg-config and with find_package, and runs both.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
start=$(date +%s)
scripts/ci/need.sh build-essential cmake pkg-config libpng-dev

# The native stage's tree when it is there (after it, nothing to build).
build=build-ci
prefix="$PWD/$build/prefix"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${WQCSC_JOBS:-2}"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "stage-85-install: $*" >&2; exit 1; }
lib="$prefix/lib/libwqcore_csc.so"
for f in "$lib" lib/libtevimaging.so include/wqcore/csc.h include/wqcore/frame.h include/wqcore/threadpool.h include/wqcore/export.h \
         include/tevimaging/wqimage.h lib/pkgconfig/wqcore_csc.pc lib/cmake/wqcore_csc/wqcore_cscConfig.cmake \
         lib/cmake/wqcore_csc/wqcore_cscConfigVersion.cmake share/doc/wqcore_csc/LICENSE bin/wqcsc; do
  [[ "$f" = /* ]] || f="$prefix/$f"
  [ -e "$f" ] || fail "not installed: ${f#$prefix/}"
done
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libwqcore_csc.so ] || fail "soname is '$soname', not libwqcore_csc.so"
readelf -d "$lib" | grep -q 'NEEDED.*\[libtevimaging.so\]' || fail "libwqcore_csc.so does not need libtevimaging.so"
grep -qx 'License: BSD-3-Clause' "$prefix/lib/pkgconfig/wqcore_csc.pc" || fail "wqcore_csc.pc names no BSD-3-Clause licence"
# Every installed header is on the C interfaces' page (its exported names are
# checked against the page by the exported_symbols test).
for h in "$prefix"/include/wqcore/*.h "$prefix"/include/tevimaging/*.h; do
  name="${h#"$prefix"/include/}"
  grep -qF "\`$name\`" docs/c-interfaces.md || fail "installed but not in docs/c-interfaces.md: $name"
done
echo "installed into $build/prefix; soname $soname"

# pkg-config and a plain Makefile.
mkdir -p "$build/consumer-pc"
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" make -s -B -C tests/consumer OUT="$PWD/$build/consumer-pc"
"$build/consumer-pc/consumer"

# find_package(wqcore_csc CONFIG REQUIRED) and wqcore::csc.
rm -rf "$build/consumer-cmake"
cmake -S tests/consumer -B "$build/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$build/consumer-cmake" >/dev/null
"$build/consumer-cmake/consumer"

# The installed tool runs from the prefix (its demo is exercised elsewhere).
"$prefix/bin/wqcsc" --help >/dev/null

echo "stage-85-install: $(( $(date +%s) - start )) s"

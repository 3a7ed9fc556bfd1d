# SPDX-License-Identifier: BSD-3-Clause
# The NEON peers as a user gets them, fetched and built into $work/peers
# (sourced by run.sh, which sets root, here, work and jobs):
# - libyuv from Debian's source package, cross-built with its own CMake
#   project by Debian's cross GCC with Debian's -O2, NEON on (ARMv7:
#   -mfpu=neon; Debian's armhf binary package is built without it);
# - libjpeg-turbo's TurboJPEG library from Debian's armhf/arm64
#   libturbojpeg0(-dev) packages, unpacked with dpkg -x, not installed.

deb_arch_of() { [[ $1 == armv7 ]] && echo armhf || echo arm64; }

# deb-src entries and the foreign architectures, once.
peer_sources() {
  local sudo_cmd=""
  [[ $(id -u) -ne 0 ]] && sudo_cmd=sudo
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    if grep -q '^Types: deb$' "$f"; then
      $sudo_cmd sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
      changed=1
    fi
  done
  for a in armhf arm64; do
    if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
      $sudo_cmd dpkg --add-architecture "$a"
      changed=1
    fi
  done
  if [[ $changed -eq 1 ]]; then
    $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  fi
}

libyuv_source() {
  local d=$work/peers/src
  if ! compgen -G "$d/libyuv-*/CMakeLists.txt" >/dev/null; then
    peer_sources
    mkdir -p "$d"
    (cd "$d" && apt-get source -qq libyuv >/dev/null 2>&1)
  fi
  compgen -G "$d/libyuv-*/CMakeLists.txt" | head -1 | xargs dirname
}

build_peers() {  # <arch>
  local arch=$1 deb
  deb=$(deb_arch_of "$arch")
  local out=$work/peers/$arch
  mkdir -p "$out"
  if [[ ! -f $out/libyuv/libyuv.a ]]; then
    local src
    src=$(libyuv_source)
    echo "--- building libyuv ($(basename "$src")) for $arch" >&2
    local toolchain=$root/cmake/toolchain-$([[ $arch == armv7 ]] && echo armv7-linux-gnueabihf || echo aarch64-linux-gnu).cmake
    CFLAGS=-O2 CXXFLAGS=-O2 cmake -S "$src" -B "$out/libyuv" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DWQCSC_ARM_COMPILER=gcc \
      -DCMAKE_BUILD_TYPE=None >/dev/null
    cmake --build "$out/libyuv" -j "$jobs" --target yuv >/dev/null
  fi
  if [[ ! -f $out/turbojpeg/usr/include/turbojpeg.h ]]; then
    peer_sources
    echo "--- fetching libturbojpeg0:$deb" >&2
    mkdir -p "$out/debs" "$out/turbojpeg"
    (cd "$out/debs" && apt-get download -qq "libturbojpeg0:$deb" "libturbojpeg0-dev:$deb" >/dev/null 2>&1)
    for p in "$out"/debs/*.deb; do dpkg -x "$p" "$out/turbojpeg"; done
  fi
}

# Defines, sources and link arguments of the peers' harness.
peer_harness_args() {  # <arch>
  local out=$work/peers/$1 src
  src=$(libyuv_source)
  local lib=$out/turbojpeg/usr/lib/$(triple_of "$1")
  echo "-DARMBENCH_LIBYUV -DARMBENCH_TURBOJPEG -isystem $src/include -isystem $out/turbojpeg/usr/include" \
    "$here/libyuv.cpp $here/turbojpeg.cpp $out/libyuv/libyuv.a $lib/libturbojpeg.so -Wl,-rpath,$lib"
}

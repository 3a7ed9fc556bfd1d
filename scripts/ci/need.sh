#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# need.sh <debian packages...>: installs the packages that are not installed yet.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need.sh: installing ${missing[*]} needs root or sudo" >&2; exit 1; }
  sudo_cmd="sudo"
fi
stamp=/tmp/wqcsc-apt-updated
# A fresh machine or container may come with empty package lists.
if [ ! -e "$stamp" ] || ! ls /var/lib/apt/lists/*_Packages* >/dev/null 2>&1; then
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq && touch "$stamp"
fi
echo "installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

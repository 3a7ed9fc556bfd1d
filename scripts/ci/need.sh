#!/usr/bin/env bash
# need.sh <debian packages...>: installs the packages that are not installed yet.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
stamp=/tmp/wqcsc-apt-updated
if [ ! -e "$stamp" ]; then
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq && touch "$stamp"
fi
echo "installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

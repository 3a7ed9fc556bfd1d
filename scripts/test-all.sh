#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs every test stage in scripts/ci/stage-*.sh in name order, timing each.
# Each stage installs what it needs (Debian packages) itself.
#   scripts/test-all.sh            all stages
#   scripts/test-all.sh native     only the stages whose name contains "native"
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-}"
export WQCSC_JOBS="${WQCSC_JOBS:-$(nproc)}"
summary=()
total_start=$(date +%s)
for stage in scripts/ci/stage-*.sh; do
  name=$(basename "$stage" .sh)
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  echo "=== $name"
  start=$(date +%s)
  if ! bash "$stage"; then
    echo "=== $name FAILED after $(( $(date +%s) - start )) s"
    exit 1
  fi
  took=$(( $(date +%s) - start ))
  summary+=("$(printf '%-28s %5d s' "$name" "$took")")
  echo "=== $name passed in $took s"
done
echo "=== all stages passed in $(( $(date +%s) - total_start )) s"
printf '  %s\n' "${summary[@]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# build.sh DIR TARGETS [cmake options...]: configure when needed (or when
# options are given), then build the targets ("all" for everything)
# incrementally, quiet unless something fails.
set -euo pipefail
dir=$1; targets=$2; shift 2
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
# shellcheck disable=SC2086
cmake --build "$dir" --target $targets -- -j"$(nproc)" | grep -v -E '^\[[0-9]+/[0-9]+\] |GLOB mismatch' || true
test "${PIPESTATUS[0]}" -eq 0

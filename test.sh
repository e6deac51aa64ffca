#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and runs every test.
# LUMARET_BUILD_DIR and LUMARET_CMAKE_ARGS choose another build (for example the
# sanitizer build that CI runs as well).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
dir=${LUMARET_BUILD_DIR:-build}
# shellcheck disable=SC2086
scripts/build.sh "$dir" all -DLUMARET_TESTS=ON ${LUMARET_CMAKE_ARGS:-}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure --timeout 600

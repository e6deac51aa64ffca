#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds incrementally and runs lumaret.
# ./run.sh --demo runs it against the built-in simulated router.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build "lumaret routersim"
exec build/bin/lumaret "$@"

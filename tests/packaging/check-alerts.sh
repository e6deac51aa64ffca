#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Prometheus files: the alert rules load, fire as alerts-test.yml says,
# and the scrape snippet is a valid configuration. Exits 77 (skipped)
# without promtool (Debian's prometheus package).
# Usage: check-alerts.sh (the files are found from the script's place)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$here/../../packaging/prometheus
command -v promtool >/dev/null || { echo "promtool not found: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

promtool check rules "$dir/lumaret-alerts.yml" || fail "the alert rules do not load"
promtool test rules "$here/alerts-test.yml" || fail "the alert rules do not behave as alerts-test.yml says"
promtool check config "$dir/scrape.yml" || fail "scrape.yml is not a valid configuration"
echo "alerts OK"

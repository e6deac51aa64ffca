#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Grafana dashboard passes check-dashboard.py, and the check itself
# notices the faults it is there for: each broken copy below must fail it
# with its own message. Exits 77 (skipped) without python3.
# Usage: check-dashboard.sh DASHBOARD.json
set -euo pipefail
dash=$1
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 77; }
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$here/check-dashboard.py" "$dash"

# Each case: the text to replace (once), its replacement, and a piece of
# the message the check must give. The JSON holds \" for each " in a query.
cases=(
  'dsl_max_datarate{|dsl_max_data_rate{|dsl_max_data_rate is not a metric'
  '{{line}} {{direction}} max|{{line}} {{dir}} max|names dir'
  'lumaret_resyncs_total{line=~\"$line\"}[$__range]|lumaret_resyncs_total[$__range]|does not follow the line selection'
  'increase(lumaret_resyncs_total|increse(lumaret_resyncs_total|unknown function increse'
  'lumaret_recording{line=~\"$line\"}|lumaret_recording{line=~\"$line\", direction=\"down\"}|lumaret_recording has no label direction'
  'dsl_datarate{line=~\"$line\"}|dsl_datarate{line=~\"$line\", direction=\"downstream\"}|direction="downstream" never occurs'
  '"uid": "${datasource}"|"uid": "P1809F7CD0C75ACF3"|is not the dashboard'"'"'s variable'
  '"query": "label_values(dsl_up, line)"|"query": "label_values(dsl_upp, line)"|not label_values(dsl_up, line)'
  '"multi": true|"multi": false|multi-select'
  '"panels": [|"panels": [,|not valid JSON'
)
for case in "${cases[@]}"; do
  IFS='|' read -r from to message <<<"$case"
  python3 - "$dash" "$work/broken.json" "$from" "$to" <<'PY'
import sys
src, dst, old, new = sys.argv[1:]
text = open(src, encoding="utf-8").read()
if old not in text:
    sys.exit(f"the dashboard no longer holds {old!r}: update this case")
open(dst, "w", encoding="utf-8").write(text.replace(old, new, 1))
PY
  if out=$(python3 "$here/check-dashboard.py" "$work/broken.json" 2>&1); then
    fail "the check passed a dashboard with '$to' for '$from'"
  fi
  grep -qF -- "$message" <<<"$out" || fail "for '$to' the check said: $out"
done
echo "dashboard check OK"

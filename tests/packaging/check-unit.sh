#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks lumaretd.service the way systemd would load it. Exits 77 (skipped)
# without systemd-analyze.
# Usage: check-unit.sh UNIT_FILE
set -euo pipefail
unit=$1
command -v systemd-analyze >/dev/null || { echo "systemd-analyze not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# verify refuses a unit whose program is missing, and lumaretd is not
# installed where the tests run: the copy starts /bin/true instead, with
# the same arguments. The manual page is not installed either (--man=no).
sed 's|^ExecStart=/usr/bin/lumaretd |ExecStart=/bin/true |' "$unit" > "$work/lumaretd.service"
grep -q '^ExecStart=/bin/true ' "$work/lumaretd.service" || fail "no ExecStart=/usr/bin/lumaretd line"
# verify exits 0 on an unknown key or a value it cannot parse and only says
# so: anything it prints is a fault.
out=$(cd "$work" && systemd-analyze verify --man=no "$work/lumaretd.service" 2>&1) \
  || fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify: $out"

# What the service must keep: its own throwaway user, a read-only system,
# a stop that systemd can wait for, and metrics on loopback only.
for line in Type=simple DynamicUser=yes StateDirectory=lumaretd ProtectSystem=strict ProtectHome=yes \
            NoNewPrivileges=yes PrivateTmp=yes Restart=on-failure TimeoutStopSec=10 \
            'ExecReload=/bin/kill -HUP $MAINPID'; do
  grep -qxF "$line" "$unit" || fail "the unit lacks '$line'"
done
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
grep -q -- '--metrics 127\.0\.0\.1:[0-9]' <<<"$exec_start" || fail "metrics are not bound to loopback: $exec_start"
grep -q -- '--config-dir \${STATE_DIRECTORY}/' <<<"$exec_start" || fail "no line below the state directory: $exec_start"
echo "unit OK"

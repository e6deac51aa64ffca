#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks the tree a package
# would carry: programs, menu entry, metainfo, icons, data files; then runs
# the installed program the way a user would, with its settings in a
# temporary per-user configuration folder.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'kill "${sim_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/lumaret bin/lumaret-routersim; do
  [ -x "$prefix/$f" ] || fail "$f is not installed"
done
desktop=$prefix/share/applications/org.lumaret.lumaret.desktop
metainfo=$prefix/share/metainfo/org.lumaret.lumaret.metainfo.xml
[ -f "$desktop" ] || fail "no desktop file"
[ -f "$metainfo" ] || fail "no metainfo file"
desktop-file-validate "$desktop" || fail "desktop file does not validate"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo does not validate"
project_version=$(sed -n 's/^project(lumaret VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
grep -q "version=\"$project_version\"" "$metainfo" || fail "metainfo release is not the project version"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "metainfo names no licence"
[ -f "$prefix/share/icons/hicolor/scalable/apps/lumaret.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/lumaret.png
  [ -f "$png" ] || fail "no ${size}px icon"
  # PNG width and height are the big-endian words at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "${size}px icon is $dims"
done
if [ -d "$(dirname "$0")/../../data" ]; then
  [ -n "$(ls -A "$prefix/share/lumaret" 2>/dev/null)" ] || fail "no data files in share/lumaret"
fi

version=$("$prefix/bin/lumaret" --version)
[ "$version" = "lumaret $project_version" ] || fail "--version printed '$version'"

# An installed copy keeps its settings in the user's folder, never beside itself.
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen LUMARET_NO_KEYRING=1
"$prefix/bin/lumaret-routersim" --port 0 > "$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do grep -q listening "$work/sim.out" && break; sleep 0.1; done
port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.out")
[ -n "$port" ] || fail "the installed routersim did not start"
mkdir -p "$XDG_CONFIG_HOME/lumaret"
printf '[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\nTelnetPort=%s\n[stats]\nCommandindex=6\n' \
  "$port" > "$XDG_CONFIG_HOME/lumaret/lumaret.ini"
timeout 120 "$prefix/bin/lumaret" --headless --samples 1 > "$work/run.out" || fail "headless run failed: $(cat "$work/run.out")"
grep -q "Showtime" "$work/run.out" || fail "no sample taken: $(cat "$work/run.out")"
grep -q '^\[graphs\]' "$XDG_CONFIG_HOME/lumaret/lumaret.ini" || fail "settings were not written to XDG_CONFIG_HOME"
[ ! -e "$prefix/bin/lumaret.ini" ] || fail "settings were written beside the installed program"
echo "install tree OK"

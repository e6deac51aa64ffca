#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from a build tree and checks it as Debian's archive would:
# lintian finds no error, and the package carries its copyright, changelog,
# manual pages and stripped programs.
# Usage: check-deb.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
  || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(find "$work" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || fail "no .deb was built"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/share/doc/lumaret/copyright ./usr/share/doc/lumaret/changelog.gz \
         ./usr/share/man/man1/lumaret.1.gz ./usr/share/man/man1/lumaret-routersim.1.gz; do
  grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
dpkg-deb -x "$deb" "$work/root"
for p in lumaret lumaret-routersim; do
  file "$work/root/usr/bin/$p" | grep -q ', stripped' || fail "usr/bin/$p is not stripped"
done

# Warnings are advice; an error would keep the package out of Debian.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
echo "package OK"

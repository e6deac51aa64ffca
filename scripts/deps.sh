#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and testing need, and nothing when it is all present.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev python3
      qt6-base-dev qt6-base-dev-tools qtkeychain-qt6-dev libtelnet-dev libsqlite3-dev zlib1g-dev libpng-dev fonts-dejavu-core xvfb xauth
      desktop-file-utils appstream dpkg-dev lintian file qt6-httpserver-dev qt6-websockets-dev prometheus
      libssh-dev openssh-client openssh-server chromium poppler-utils)
# openssh-server is here for the tests, which run their own sshd on a loopback
# port. Its postinst asks invoke-rc.d to start the system sshd; without
# systemd (a container) the runlevel is unknown and ssh has no rcS link, so
# nothing starts and port 22 stays free, whether or not a policy-rc.d forbids
# it. On a host booted with systemd the package enables ssh.service as usual.
# chromium is for the tests too: lumaretd's web view is loaded and drawn by a
# real browser, headless. poppler-utils (pdftotext, pdftoppm) reads the line
# report's PDF back in its tests.
if [ "${LUMARET_WANT_CLANG:-0}" = 1 ]; then
  pkgs+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

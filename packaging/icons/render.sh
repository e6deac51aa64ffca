#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the PNG sizes of the icon from lumaret.svg. The PNGs are kept in
# the repository, so building needs no SVG renderer; run this (it needs
# rsvg-convert, Debian package librsvg2-bin) after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" lumaret.svg -o "lumaret-$size.png"
done

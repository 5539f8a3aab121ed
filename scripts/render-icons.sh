#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders data/tevarro.svg into the PNG sizes of the hicolor icon theme under data/icons/. Run by
# hand after changing the SVG, and commit the PNGs: the build only copies them, so it needs no
# SVG renderer. Needs rsvg-convert (apt-get install librsvg2-bin); optipng shrinks them when
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  dir=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio --output "$dir/tevarro.png" data/tevarro.svg
  if command -v optipng >/dev/null; then optipng -quiet -o7 -strip all "$dir/tevarro.png"; fi
done
echo "Rendered data/icons/hicolor/*/apps/tevarro.png"

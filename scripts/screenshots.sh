#!/usr/bin/env bash
# Screenshots of the window at its default size, of every page, the tuning page with the
# simulated decoder's channel list and the channel and transponder dialogs, made with the
# offscreen platform (no display needed).
#   scripts/screenshots.sh OUTDIR [BUILD_DIR] [-- options of tevarro-screenshots: --language INDEX,
#   --demonstration, --data-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screenshots.sh OUTDIR [BUILD_DIR] [-- options]}
shift
build=build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
if [ "${1:-}" = "--" ]; then shift; fi
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target tevarro-screenshots tevarro -j 6
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/bin/tevarro-screenshots" "$out" "$@"

#!/usr/bin/env bash
# Pictures of the window at work on the simulated decoder and of the questions it asks, in Spanish
# and English, made with the offscreen platform (no display needed):
#   scripts/progress-screenshots.sh OUTDIR [BUILD_DIR]
# writes OUTDIR/progress-*-es.png and OUTDIR/progress-*-en.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/progress-screenshots.sh OUTDIR [BUILD_DIR]}
build=${2:-build}
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target tevarro-progress-screenshots -j 3
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/bin/tevarro-progress-screenshots" "$out" --language 0 --suffix -es
QT_QPA_PLATFORM=offscreen "$build/bin/tevarro-progress-screenshots" "$out" --language 1 --suffix -en

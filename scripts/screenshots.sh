#!/usr/bin/env bash
# Screenshots of the window at its first-run size (736 x 657) on the demonstration decoder, every
# page in use (after an EEPROM read, a JTAG receive, a terminal command) and the dialogs, in
# Spanish and in English. Builds nothing: it takes the programs of an existing build.
#   scripts/screenshots.sh [OUTDIR [BUILD_DIR]]
#   OUTDIR defaults to docs/screenshots-new (one folder per language, es/ and en/); BUILD_DIR to
#   build. Uses xvfb-run when it is installed, else the offscreen platform (a grab of the window).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots-new}
build=${2:-build}
tool="$build/bin/tevarro-screenshots"
if [ ! -x "$tool" ]; then
  echo "screenshots.sh: $tool is missing; build the target tevarro-screenshots first" >&2
  exit 1
fi
for language in es en; do
  mkdir -p "$out/$language"
  if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$tool" "$out/$language" --language "$language"
  else
    QT_QPA_PLATFORM=offscreen "$tool" "$out/$language" --language "$language"
  fi
done

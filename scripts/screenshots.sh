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

# The dialogs of long operations (a send under way, stuck Busy, a failing block, the format
# question, the verify summary), both languages, in OUTDIR/operations.
progress_tool="$build/bin/tevarro-progress-screenshots"
if [ -x "$progress_tool" ]; then
  mkdir -p "$out/operations"
  QT_QPA_PLATFORM=offscreen "$progress_tool" "$out/operations" --language 0 --suffix -es
  QT_QPA_PLATFORM=offscreen "$progress_tool" "$out/operations" --language 1 --suffix -en
fi

# The bench doctor's dialog, healthy and with faults, as its window test draws it.
doctor_test="$build/tests/ui_test_doctor_dialog"
if [ -x "$doctor_test" ]; then
  mkdir -p "$out/doctor"
  TEVARRO_SHOTS="$(cd "$out/doctor" && pwd)" QT_QPA_PLATFORM=offscreen "$doctor_test" >/dev/null
fi

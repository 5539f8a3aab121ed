#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build needs, builds, and starts the windowed program on the simulated decoder
# (demonstration mode). With --hardware it starts on the serial and parallel ports configured on
# the "Configuración" page instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DTEVARRO_BUILD_BENCH=OFF
cmake --build build
if [ "${1:-}" = "--hardware" ]; then
  shift
  exec build/bin/tevarro "$@"
fi
exec build/bin/tevarro --simulate "$@"

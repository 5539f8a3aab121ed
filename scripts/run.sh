#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the windowed program. With no serial port
# configured, it runs on the simulated decoder (demonstration mode).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVARRO_BUILD_TESTS=OFF -DTEVARRO_BUILD_BENCH=OFF
cmake --build build
exec build/bin/tevarro --simulate "$@"

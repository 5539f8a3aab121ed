#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package: a release build configured for /usr, without tests or benchmarks,
# packed by "cpack -G DEB" with the dependencies dpkg-shlibdeps finds. Prints the package's path.
#
# Usage: scripts/build-deb.sh [BUILD_DIR]   (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${1:-build-deb}
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DTEVARRO_BUILD_BENCH=OFF -DTEVARRO_SANITIZE=OFF -DTEVARRO_FUZZ=OFF
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G DEB)
package=$(ls -t "$build"/tevarro_*.deb | head -n 1)
dpkg-deb --info "$package" | sed -n '/Package:/,$p'
echo "$package"

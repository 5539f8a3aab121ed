#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages tevarro-cli and tevarro: a build configured for /usr with Debian's
# own compiler and linker flags (dpkg-buildflags, with every hardening feature: fortified
# functions, stack protector, full RELRO with immediate binding), without tests or benchmarks,
# packed by "cpack -G DEB" with the dependencies dpkg-shlibdeps finds. Prints the packages' paths.
#
# Usage: scripts/build-deb.sh [BUILD_DIR]   (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${1:-build-deb}
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

# The flags a Debian package is built with. CMake reads CXXFLAGS and LDFLAGS from the
# environment when it first configures a build folder; the preprocessor's (_FORTIFY_SOURCE) go
# with the compiler's, and the build type "None" adds nothing of its own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
rm -f "$build/CMakeCache.txt"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_STRIP="$PWD/scripts/strip-like-debhelper.sh" \
  -DBUILD_TESTING=OFF -DTEVARRO_BUILD_BENCH=OFF -DTEVARRO_SANITIZE=OFF -DTEVARRO_FUZZ=OFF
cmake --build "$build" -j "$jobs"
rm -f "$build"/tevarro_*.deb "$build"/tevarro-cli_*.deb
(cd "$build" && cpack -G DEB)
for package in "$build"/tevarro-cli_*.deb "$build"/tevarro_*.deb; do
  dpkg-deb --info "$package" | sed -n '/Package:/,$p'
done
ls "$build"/tevarro-cli_*.deb "$build"/tevarro_*.deb

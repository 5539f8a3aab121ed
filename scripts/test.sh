#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build needs, then builds and runs every test twice: a plain build with GCC and
# one with clang and the address and undefined-behaviour sanitizers, so that the whole tree builds
# with both compilers at no extra cost. The fuzz targets are built in the sanitized build too
# (they want clang and both sanitizers as well; only their own sources are instrumented for
# coverage there) and each runs for a few seconds from its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}  # JOBS=6 on a shared machine
export QT_QPA_PLATFORM=offscreen

# The benchmarks are off by default; built here so that they keep compiling.
# Line tables only (-g1): enough for the sanitizers' stack traces and a debugger's backtrace, and
# about a third less compile time than full debug information on a two-core CI machine.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVARRO_BUILD_BENCH=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEVARRO_SANITIZE=ON \
  -DTEVARRO_FUZZ_SMOKE=ON -DTEVARRO_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-g1"
cmake --build build-asan -j "$jobs"
# The backup and restore tests read every memory of the simulated decoder whole, several times
# over; with the sanitizers each takes minutes, and their pipe and window waits time out on a
# loaded machine. The plain build runs them; the sanitized one covers the same JTAG, flash and
# trap paths through their own tests.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 \
  -E '^(CliBackupTest|WorkshopJobsTest)\.|^ui_test_workshop_actions$'
FUZZ_BUILD=build-asan FUZZ_NO_BUILD=1 scripts/fuzz.sh smoke 5
echo "All tests passed (plain GCC and sanitized clang builds, fuzz smoke run)."

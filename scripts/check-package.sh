#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian packages as a packager would: builds them (scripts/build-deb.sh), then runs
# lintian (every tag, pedantic ones included), appstreamcli and appstream-util on the metainfo and
# desktop-file-validate on the desktop entry, as the packages install them. With --clean-root, then
# installs and starts both in a clean Debian 12 root (scripts/check-deb-clean-root.sh, a few
# minutes). Installs the checking tools it needs. Exits non-zero when any check complains.
#
# The metainfo's addresses are under the reserved domain "invalid", which never resolves: the
# AppStream checks run without the network, so that they judge the file and not the addresses.
#
# Usage: scripts/check-package.sh [--clean-root] [BUILD_DIR]   (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
clean_root=0
if [ "${1:-}" = --clean-root ]; then
  clean_root=1
  shift
fi
build=${1:-build-deb}

tools=(lintian appstream appstream-util desktop-file-utils)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$build"
scripts/build-deb.sh "$build" >"$build/package-build.log" 2>&1 || { cat "$build/package-build.log" >&2; exit 1; }
cli=$(ls "$build"/tevarro-cli_*.deb)
gui=$(ls "$build"/tevarro_*.deb)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$gui" "$tree"

status=0
run() {
  echo "\$ $*"
  "$@" || status=1
}
run lintian -I -E --pedantic --fail-on error,warning,info,pedantic "$cli" "$gui"
run appstreamcli validate --pedantic --no-net "$tree"/usr/share/metainfo/*.metainfo.xml
run appstream-util validate --nonet "$tree"/usr/share/metainfo/*.metainfo.xml
run desktop-file-validate "$tree"/usr/share/applications/tevarro.desktop
if [ "$clean_root" -eq 1 ]; then
  run scripts/check-deb-clean-root.sh "$cli" "$gui"
fi
if [ "$status" -ne 0 ]; then
  echo "A packaging check failed." >&2
  exit 1
fi
echo "The packages pass every check."

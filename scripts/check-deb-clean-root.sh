#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages in a clean Debian 12 root and starts both programs there as a new
# user with an empty home: first tevarro-cli alone (a workshop machine without the window stack),
# then tevarro beside it. Needs root and debootstrap (installed here when missing); the root is
# made with debootstrap when ROOT does not exist yet, from the Debian archive. Exits non-zero at
# the first check that fails.
#
# Usage: scripts/check-deb-clean-root.sh TEVARRO-CLI.deb TEVARRO.deb [ROOT]
#        (default ROOT: /tmp/tevarro-deb12-root)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 TEVARRO-CLI.deb TEVARRO.deb [ROOT]" >&2; exit 2; }
cli_package=$(realpath "$1")
gui_package=$(realpath "$2")
root=${3:-/tmp/tevarro-deb12-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
fi
if [ ! -d "$root" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$cli_package" "$gui_package" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
as_user() { in_root su technician -c "$1"; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# apt-get's own lines only when it fails.
install_in_root() {
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$1")" \
    >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log" >&2; fail "apt-get install $(basename "$1")"; }
}

mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
# A root used before starts without either package, nor what they pulled in.
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tevarro tevarro-cli >/dev/null 2>&1 || true
in_root env DEBIAN_FRONTEND=noninteractive apt-get autoremove --purge -y -qq >/dev/null 2>&1 || true
in_root apt-get update -qq

echo "--- tevarro-cli alone"
install_in_root "$cli_package"
in_root dpkg -s tevarro-cli | sed -n 's/^\(Status\|Version\|Depends\): /\1: /p'
if in_root dpkg -s libqt6widgets6 >/dev/null 2>&1; then fail "tevarro-cli pulled in the window toolkit (libqt6widgets6)"; fi

in_root sh -c 'id technician >/dev/null 2>&1 || useradd --create-home technician'
in_root sh -c 'rm -rf /home/technician/.config'
echo "--- tevarro-cli --version; settings show (lists) as a new user, which writes nothing"
as_user 'tevarro-cli --version' || fail "tevarro-cli --version"
as_user 'tevarro-cli settings show | sed -n "/^--/,/^SymbolRate\t3/p"' || fail "tevarro-cli settings show"
as_user 'tevarro-cli settings show | grep -q "^Idioma	1	English$"' || fail "the shipped languages are not listed"
as_user 'tevarro-cli settings show | grep -q "^SymbolRate	0	[1-9]"' || fail "the shipped symbol rates are not read"
as_user 'test ! -e ~/.config/tevarro' || fail "settings show wrote into the home"
echo "--- a command on the shipped data: the shipped model's chips, on the simulated decoder"
as_user 'tevarro-cli jtag idcode --lpt sim' || fail "tevarro-cli jtag idcode --lpt sim"
as_user 'test ! -e ~/.config/tevarro' || fail "jtag idcode wrote into the home"

echo "--- tevarro beside it"
install_in_root "$gui_package"
in_root dpkg -s tevarro | sed -n 's/^\(Status\|Version\|Depends\): /\1: /p'
as_user 'QT_QPA_PLATFORM=offscreen tevarro --version' || fail "tevarro --version"
echo "--- tevarro started on the offscreen platform for 3 s (demonstration mode)"
status=0
as_user 'QT_QPA_PLATFORM=offscreen timeout 3 tevarro --simulate' || status=$?
echo "exit status $status (124: still running when stopped)"
[ "$status" -eq 124 ] || fail "tevarro --simulate ended by itself"
echo "--- the new user's data directory, made by the window at its start"
as_user 'ls -la ~/.config/tevarro/INIs'
echo "--- installed files"
in_root sh -c 'for p in tevarro-cli tevarro; do dpkg -L $p | while read -r f; do [ -f "$f" ] && echo "$f"; done; done'
echo "The packages install and run in a clean Debian 12 root."

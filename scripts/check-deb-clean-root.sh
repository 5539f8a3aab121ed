#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package in a clean Debian 12 root and starts both programs there as a new
# user with an empty home. Needs root and debootstrap (apt-get install debootstrap); the root is
# made with debootstrap when ROOT does not exist yet, from the Debian archive.
#
# Usage: scripts/check-deb-clean-root.sh PACKAGE.deb [ROOT]   (default ROOT: /tmp/tevarro-deb12-root)
set -euo pipefail
package=$(realpath "$1")
root=${2:-/tmp/tevarro-deb12-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ ! -d "$root" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$package" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "/tmp/$(basename "$package")"
in_root dpkg -s tevarro | sed -n 's/^\(Status\|Version\|Depends\): /\1: /p'

in_root sh -c 'id technician >/dev/null 2>&1 || useradd --create-home technician'
in_root sh -c 'rm -rf /home/technician/.config'
echo "--- tevarro-cli --version; settings show (lists), as a new user"
in_root su technician -c 'tevarro-cli --version && tevarro-cli settings show | sed -n "/^--/,/^SymbolRate\t3/p"'
echo "--- the new user's data directory"
in_root su technician -c 'ls -l ~/.config/tevarro/INIs'
echo "--- tevarro started on the offscreen platform for 3 s (demonstration mode)"
in_root su technician -c 'QT_QPA_PLATFORM=offscreen timeout 3 tevarro --simulate; status=$?; echo "exit status $status (124: still running when stopped)"'
echo "--- installed files"
in_root sh -c 'dpkg -L tevarro | while read -r f; do [ -f "$f" ] && echo "$f"; done'

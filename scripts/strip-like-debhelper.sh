#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The strip that scripts/build-deb.sh gives CMake for the packages: what dh_strip does to a
# program, which also drops the compiler's identification (.comment) and the old .note section.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The packaging files agree with the build: the Debian changelog's newest entry and the metainfo's
# newest release are the project's version, of the same day; the desktop entry has the Spanish
# strings and the keywords. (lintian, appstreamcli and desktop-file-validate judge the rest:
# scripts/check-package.sh.)
#
# Usage: test_package_data.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1
version=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

changelog=$source/data/debian/changelog
metainfo=$source/data/invalid.tevarro.Tevarro.metainfo.xml
desktop=$source/data/tevarro.desktop

changelog_version=$(sed -n '1s/^tevarro (\([^)]*\)).*/\1/p' "$changelog")
[ "$changelog_version" = "$version" ] || fail "data/debian/changelog starts at ${changelog_version:-?}, the project is $version"
release=$(grep -m1 -o '<release version="[^"]*" date="[^"]*"' "$metainfo" || true)
release_version=$(sed 's/.*version="\([^"]*\)".*/\1/' <<<"$release")
release_date=$(sed 's/.*date="\([^"]*\)".*/\1/' <<<"$release")
[ "$release_version" = "$version" ] || fail "the metainfo's newest release is ${release_version:-?}, the project is $version"
changelog_date=$(grep -m1 '^ -- ' "$changelog" | sed 's/.*>  //')
if ! [ "$(date -u -d "$changelog_date" +%F 2>/dev/null)" = "$release_date" ]; then
  fail "the changelog's entry ($changelog_date) and the metainfo's release ($release_date) are not of the same day"
fi

for key in 'Name[es]' GenericName 'GenericName[es]' Comment 'Comment[es]' Keywords 'Keywords[es]'; do
  grep -qF "$key=" "$desktop" || fail "the desktop entry has no $key"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "the packaging files agree with version $version"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build under two temporary prefixes, neither of them the configured one, and starts
# each installed tevarro-cli as a new user with an empty home: the user's data directory must get
# every shipped file of data/INIs, and "settings show" must list every shipped language,
# symbol-rate, flash-chip and model file, with the symbol rates loaded.
# A second start must bring back a deleted shipped file and keep the user's settings.
#
# Usage: test_install.sh CMAKE BUILD_DIR SHIPPED_INIS
set -euo pipefail

cmake=$1
build=$2
shipped=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The shipped settings file's list keys, as "List<TAB>Name" for each name whose file is shipped.
expected_entries() {
  tr -d '\r' <"$shipped/Tevarro.ini" | sed -nE 's/^(Idioma|FlashIC|Model|SR)[0-9A-Fa-f]+=[[:space:]]*(.*[^[:space:]])[[:space:]]*$/\1\t\2/p' |
    while IFS=$'\t' read -r list name; do
      [ -f "$shipped/$name.ini" ] && printf '%s\t%s\n' "$list" "$name"
    done
}

check_user() {
  local label=$1 prefix=$2 data=$3
  shift 3
  local out err
  out=$work/$label.out
  err=$work/$label.err
  if ! env -i PATH=/usr/bin:/bin "$@" "$prefix/bin/tevarro-cli" settings show >"$out" 2>"$err"; then
    fail "$label: settings show failed: $(cat "$err")"
    return
  fi
  [ -s "$err" ] && fail "$label: unexpected message on standard error: $(cat "$err")"
  [ -d "$data" ] || { fail "$label: no data directory $data"; return; }

  for f in "$shipped"/*; do
    [ -f "$f" ] || continue
    # The settings file is the user's once they changed it.
    if [ "$(basename "$f")" = "${edited:-}" ]; then
      [ -f "$data/$edited" ] || fail "$label: $edited is gone"
      continue
    fi
    cmp -s "$f" "$data/$(basename "$f")" || fail "$label: $(basename "$f") not copied into $data"
  done
  while IFS=$'\t' read -r list name; do
    grep -qP "^$list\t[0-9]+\t\Q$name\E\$" "$out" || fail "$label: settings show does not list $list $name"
  done < <(expected_entries)

  # Every shipped auxiliary file is offered in one of the lists (an example chip or model file
  # that the shipped settings file forgot to name would never be seen).
  for f in "$shipped"/*.ini; do
    name=$(basename "$f" .ini)
    [ "$name" = Tevarro ] && continue
    grep -qP "^(Idioma|FlashIC|Model|SR)\t[0-9]+\t\Q$name\E\$" "$out" || fail "$label: $name.ini is in no list"
  done
  for language in Castellano English; do
    grep -qP "^Idioma\t[0-9]+\t$language\$" "$out" || fail "$label: language $language not listed"
  done
  [ "$(grep -cP '^SR\t' "$out")" -eq 3 ] || fail "$label: not three symbol-rate tables: $(grep -P '^SR\t' "$out" | tr '\n' ' ')"
  [ "$(grep -cP '^SymbolRate\t[0-9]+\t[1-9]' "$out")" -gt 0 ] || fail "$label: the symbol-rate table reads all 0"
}

for label in home xdg; do
  prefix=$work/$label-prefix
  "$cmake" --install "$build" --prefix "$prefix" >"$work/$label-install.log" ||
    { fail "cmake --install into $prefix: $(cat "$work/$label-install.log")"; continue; }
  [ -x "$prefix/bin/tevarro-cli" ] || { fail "$label: tevarro-cli not installed"; continue; }
  mkdir -p "$work/$label-user"
  if [ "$label" = home ]; then
    # A user with an empty home and no XDG_CONFIG_HOME.
    env=(HOME="$work/$label-user")
    data=$work/$label-user/.config/tevarro/INIs
  else
    # A user whose XDG_CONFIG_HOME is an empty folder.
    env=(HOME="$work/$label-user" XDG_CONFIG_HOME="$work/$label-user/config")
    data=$work/$label-user/config/tevarro/INIs
  fi
  check_user "$label" "$prefix" "$data" "${env[@]}"

  # The next start brings back a deleted shipped file and leaves the user's settings alone.
  env -i PATH=/usr/bin:/bin "${env[@]}" "$prefix/bin/tevarro-cli" settings set SR=1 >/dev/null
  rm -f "$data/English.ini"
  edited=Tevarro.ini check_user "$label-again" "$prefix" "$data" "${env[@]}"
  grep -q '^SR=1$' "$work/$label-again.out" || fail "$label: the user's SR=1 was not kept"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "installed copies under two prefixes seed the user's data directory"

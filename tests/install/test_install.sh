#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build under two temporary prefixes, neither of them the configured one, and starts
# each installed tevarro-cli as a new user with an empty home: "settings show" must list every
# shipped language, symbol-rate, flash-chip and model file, with the symbol rates loaded, and write
# nothing. A setting the user changes lands alone in the user's folder; a shipped file the
# installation replaces (an upgrade) reaches the user, until the user has a file of that name.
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

# Runs the installed tevarro-cli as the user; its output in $work/$label.out.
cli() {
  local label=$1
  shift
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "${env[@]}" "$prefix/bin/tevarro-cli" "$@" >"$work/$label.out" 2>"$work/$label.err"
}

check_lists() {
  local label=$1 out=$work/$1.out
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

# The symbol rate at index 0 of the table "settings show" loaded.
first_rate() { sed -n 's/^SymbolRate\t0\t//p' "$work/$1.out"; }

for label in home xdg; do
  prefix=$work/$label-prefix
  "$cmake" --install "$build" --prefix "$prefix" >"$work/$label-install.log" ||
    { fail "cmake --install into $prefix: $(cat "$work/$label-install.log")"; continue; }
  [ -x "$prefix/bin/tevarro-cli" ] || { fail "$label: tevarro-cli not installed"; continue; }
  installed=$prefix/share/tevarro/INIs
  mkdir -p "$work/$label-user"
  if [ "$label" = home ]; then
    # A user with an empty home and no XDG_CONFIG_HOME.
    env=(HOME="$work/$label-user")
    data=$work/$label-user/.config/tevarro/INIs
  else
    # A user whose XDG_CONFIG_HOME is an empty folder.
    mkdir -p "$work/$label-user/config"
    env=(HOME="$work/$label-user" XDG_CONFIG_HOME="$work/$label-user/config")
    data=$work/$label-user/config/tevarro/INIs
  fi

  before=$(cd "$work/$label-user" && find . | sort)
  cli "$label" settings show || fail "$label: settings show failed: $(cat "$work/$label.err")"
  [ -s "$work/$label.err" ] && fail "$label: unexpected message on standard error: $(cat "$work/$label.err")"
  check_lists "$label"
  [ "$(cd "$work/$label-user" && find . | sort)" = "$before" ] || fail "$label: settings show wrote into the home"

  # A changed setting is the one file in the user's folder; the shipped lists still apply.
  cli "$label-set" settings set SR=1 || fail "$label: settings set failed: $(cat "$work/$label-set.err")"
  [ "$(ls -A "$data")" = Tevarro.ini ] || fail "$label: the user's folder holds $(ls -A "$data" | tr '\n' ' ')"
  cli "$label-again" settings show || fail "$label: settings show failed: $(cat "$work/$label-again.err")"
  grep -q '^SR=1$' "$work/$label-again.out" || fail "$label: the user's SR=1 was not kept"
  check_lists "$label-again"

  # An upgrade replaces a shipped table: the user sees it. A copy of the user's own then wins.
  rate=$(sed -n 's/^value00=\([0-9]*\).*/\1/p' "$installed/SR_Hispasat.ini")
  sed -i "s/^value00=[0-9]*/value00=4242/" "$installed/SR_Hispasat.ini"
  cli "$label-upgraded" settings show
  [ "$(first_rate "$label-upgraded")" = 4242 ] || fail "$label: the upgraded SR_Hispasat.ini did not reach the user"
  printf '[SR_Hispasat]\r\nvalue00=%s\r\n' "$rate" >"$data/SR_Hispasat.ini"
  sed -i "s/^value00=[0-9]*/value00=4343/" "$installed/SR_Hispasat.ini"
  cli "$label-own" settings show
  [ "$(first_rate "$label-own")" = "$rate" ] || fail "$label: the user's own SR_Hispasat.ini did not win"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "installed copies under two prefixes read their shipped data beneath the user's"

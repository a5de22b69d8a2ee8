#!/usr/bin/env bash
# Builds the .deb the way a release does (cpack in the build folder), checks
# what Debian asks of it (licence, changelog, manual pages, section, the
# help's library and the recommended viewer) and, when lintian is installed,
# fails on any error or warning it reports, or a missing hardening flag.
# Usage: package_test.sh CPACK BUILD_DIR
set -euo pipefail

cpack_bin=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ovlanta-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack_bin" --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"

field() { dpkg-deb -f "$deb" "$1"; }
section=$(field Section)
[ -n "$section" ] && [ "$section" != games ] || fail "Section: '$section'"
field Depends | grep -qE '(^|, )libchm1( |,|$)' || fail "Depends lacks libchm1: $(field Depends)"
field Depends | grep -qE '(^|, )fonts-liberation( |,|$)' \
  || fail "Depends lacks the layout's font: $(field Depends)"
field Recommends | grep -q qt6-translations-l10n || fail "Recommends lacks Qt's Russian words"
field Recommends | grep -q xchm || fail "Recommends lacks a CHM viewer: $(field Recommends)"
field Recommends | grep -qE '(^|, )xdg-utils( |,|$)' || fail "Recommends lacks xdg-utils: $(field Recommends)"
field Description | awk 'NR > 1 && length($0) > 80 { bad = 1 } END { exit bad }' \
  || fail "an extended description line is longer than 80 columns"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
for f in /usr/share/doc/ovlanta/copyright /usr/share/doc/ovlanta/changelog.Debian.gz \
         /usr/bin/ovlanta /usr/bin/ovlanta-help /usr/bin/ovlanta-check-deck \
         /usr/share/man/man1/ovlanta.1.gz /usr/share/man/man1/ovlanta-check-deck.1.gz \
         /usr/share/man/man1/ovlanta-help.1.gz /usr/share/man/ru/man1/ovlanta-help.1.gz \
         /usr/share/man/ru/man1/ovlanta.1.gz /usr/share/man/ru/man1/ovlanta-check-deck.1.gz; do
  grep -qxF "$f" "$work/files" || fail "$f is not in the package"
done

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
copyright=$work/root/usr/share/doc/ovlanta/copyright
grep -q '^License: GPL-3.0-or-later' "$copyright" || fail "no GPL-3.0-or-later paragraph"
grep -q '^License: CC-BY-SA-4.0' "$copyright" || fail "no CC-BY-SA-4.0 paragraph"
# The work began in 2026; no made-up earlier years, no placeholder addresses.
grep '^Copyright:' "$copyright" | grep -qv '^Copyright: 2026 ' && fail "a copyright year other than 2026"
grep -qiE 'example\.(org|com|net)' "$copyright" && fail "a placeholder address in the copyright file"
grep -q 'Attribution-ShareAlike 4.0 International Public License' "$copyright" \
  || fail "the CC BY-SA legal text is missing from the copyright file"
zcat "$work/root/usr/share/doc/ovlanta/changelog.Debian.gz" | head -n 1 \
  | grep -qF "ovlanta ($(field Version))" || fail "the changelog does not start at $(field Version)"

if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: package built and checked, lintian not run"
  exit 0
fi
# Pedantic notes may stay; errors, warnings and the informational
# hardening tags (the release flags must carry fortify, relro and bindnow)
# may not.
lintian -I "$deb" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
if grep -E '^[EW]: ' "$work/lintian.txt" >/dev/null; then
  fail "lintian reports errors or warnings"
fi
if grep -E '^I: .*hardening-' "$work/lintian.txt" >/dev/null; then
  fail "lintian finds the binaries built without hardening flags"
fi
echo "package test passed: $(basename "$deb")"

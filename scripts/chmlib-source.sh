#!/usr/bin/env bash
# Fetches and unpacks Debian's source of chmlib (with Debian's patches, as
# dpkg-source applies them) into the given directory, so the fuzz build can
# compile chmlib with the sanitizers and coverage instead of linking the
# system's uninstrumented copy. The version is the installed libchm1's, so
# the fuzzer reads the code the program runs.
#
# apt works on private copies of its sources, lists and cache under the
# directory: the machine's own apt state is neither read for lists nor
# written. A second run finds the unpacked tree and fetches nothing.
# Prints the path of the unpacked tree (holding src/chm_lib.c).
# Usage: scripts/chmlib-source.sh <cache-dir>
set -euo pipefail

if [ "$#" -ne 1 ]; then
  echo "usage: $0 <cache-dir>" >&2
  exit 2
fi
mkdir -p "$1"
cache="$(cd "$1" && pwd)"

fail() {
  echo "chmlib-source: $*" >&2
  echo "chmlib-source: the fuzz build needs chmlib's Debian source (apt-get source chmlib);" \
    "it does not fall back to the system's uninstrumented library" >&2
  exit 1
}

version="$(dpkg-query -W -f='${source:Version}' libchm1 2>/dev/null || true)"
[ -n "$version" ] || fail "libchm1 is not installed (scripts/install-deps.sh installs it)"
tree="$cache/chmlib-${version//:/_}"
if [ -f "$tree/src/chm_lib.c" ] && [ -f "$tree/src/lzx.c" ]; then
  echo "$tree"
  exit 0
fi
command -v dpkg-source >/dev/null || fail "dpkg-source is missing (package dpkg-dev)"

# The machine's own sources as deb-src only: apt-get source needs nothing
# else, and the binary indexes would be most of the download.
etc="$cache/apt/sources"
rm -rf "$cache/apt"
mkdir -p "$etc" "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  sed -E 's/^Types:[[:space:]]*deb([[:space:]].*)?$/Types: deb-src/' "$f" >"$etc/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^[[:space:]]*deb[[:space:]]+(.*)$/deb-src \1/p' "$f" >"$etc/$(basename "$f" .list)-src.list"
done
shopt -u nullglob
ls "$etc" | grep -q . || fail "no apt sources found under /etc/apt"

apt_opts=(
  -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$etc"
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root"
)
# A source of the machine's without deb-src (a third party's) may fail here;
# what matters is whether Debian's source of chmlib can be fetched next.
apt-get "${apt_opts[@]}" -qq update >"$cache/apt/update.log" 2>&1 || true

work="$cache/fetch"
rm -rf "$work"
mkdir -p "$work"
if ! (cd "$work" && apt-get "${apt_opts[@]}" -qq source "chmlib=$version") >"$cache/apt/source.log" 2>&1; then
  cat "$cache/apt/update.log" "$cache/apt/source.log" >&2
  fail "could not fetch chmlib $version's source"
fi
unpacked="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'chmlib-*' | head -1)"
[ -n "$unpacked" ] && [ -f "$unpacked/src/chm_lib.c" ] || fail "the fetched source has no src/chm_lib.c"
rm -rf "$tree"
mv "$unpacked" "$tree"
rm -rf "$work" "$cache/apt"
echo "$tree"

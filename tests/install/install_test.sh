#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and uses it the way a desktop
# does: the entry's Path= as working directory, the installed program started
# there, the installed checker run on it.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail

cmake_bin=$1
build_dir=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ovlanta-install-XXXXXX")
program_pid=""

cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$prefix"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake_bin" --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1 || {
  cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

desktop=$prefix/share/applications/ovlanta.desktop
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"

entry() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
data_dir=$(entry Path)
exec_name=$(entry Exec)
icon=$(entry Icon)
[ "$data_dir" = "$prefix/share/ovlanta" ] || fail "Path=$data_dir, expected $prefix/share/ovlanta"
[ "$exec_name" = ovlanta ] || fail "Exec=$exec_name"
program=$prefix/bin/$exec_name
checker=$prefix/bin/ovlanta-check-deck
[ -x "$program" ] || fail "$program is not installed"
[ -x "$checker" ] || fail "$checker is not installed"
for f in "scalable/apps/$icon.svg" "64x64/apps/$icon.png" "128x128/apps/$icon.png"; do
  [ -s "$prefix/share/icons/hicolor/$f" ] || fail "icon $f is not installed"
done
[ ! -e "$data_dir/.deck-stamp" ] || fail "the build stamp was installed with the deck"

metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $(basename "$desktop")"

# The installed deck must be complete as the program sees it.
"$checker" "$data_dir" || fail "the installed deck is incomplete"

# Start the program as the desktop would: in Path=, by the Exec= name found on PATH.
cd "$data_dir"
PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen "$exec_name" >"$prefix/program.log" 2>&1 &
program_pid=$!
sleep 2
if ! kill -0 "$program_pid" 2>/dev/null; then
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  cat "$prefix/program.log" >&2
  fail "the program ended within 2 s (exit status $status)"
fi
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
# 143: ended by the SIGTERM we sent (0 if it handles it), not by a crash of its own.
[ "$status" -eq 143 ] || [ "$status" -eq 0 ] || { cat "$prefix/program.log" >&2; fail "the program ended with status $status after SIGTERM"; }

echo "install test passed: $prefix"

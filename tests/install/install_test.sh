#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and uses it the way a desktop
# does: the entry's Path= as working directory, the installed program started
# there (on a private Xvfb) and asked to print, the installed checker run on it.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail

cmake_bin=$1
build_dir=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ovlanta-install-XXXXXX")
program_pid=""
xvfb_pid=""

cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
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
viewer=$prefix/bin/ovlanta-help
[ -x "$program" ] || fail "$program is not installed"
[ -x "$viewer" ] || fail "$viewer is not installed: the program looks for its help viewer beside itself"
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

# The program runs on a private X server so its windows can be told apart: the
# main window means the deck was found; a start-up error box ("Application
# Error", or an error report for a picture) would also keep the process alive.
command -v Xvfb >/dev/null || fail "Xvfb is needed (package xvfb)"
command -v xwininfo >/dev/null || fail "xwininfo is needed (package x11-utils)"
command -v xdotool >/dev/null || fail "xdotool is needed (package xdotool)"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$prefix/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$prefix/display" ] && break; sleep 0.1; done
[ -s "$prefix/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$prefix/display")"
export QT_QPA_PLATFORM=xcb

# Shown top-level windows of the program (Qt gives them the class "ovlanta";
# the help viewer's are ("ovlanta-help" "ovlanta")).
program_windows() {
  xwininfo -root -tree | grep -F "${1:-(\"ovlanta\" }" | while read -r id rest; do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then printf '%s %s\n' "$id" "$rest"; fi
  done || true
}

# Starts the program by the Exec= name in folder $1 and leaves its pid; returns
# 2 s after its first window is shown (or after 10 s without one).
start_program() {
  (cd "$1" && PATH="$prefix/bin:$PATH" exec "$exec_name") >"$prefix/program.log" 2>&1 &
  program_pid=$!
  for _ in $(seq 100); do
    [ -n "$(program_windows)" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 2
}

stop_program() {
  kill -TERM "$program_pid"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  # 143: ended by our SIGTERM (0 if it handles it), not by a crash of its own.
  [ "$status" -eq 143 ] || [ "$status" -eq 0 ] \
    || { cat "$prefix/program.log" >&2; fail "the program ended with status $status after SIGTERM"; }
}

# First without a deck, to see that a failed start is told apart at all.
mkdir "$prefix/no-deck"
start_program "$prefix/no-deck"
kill -0 "$program_pid" 2>/dev/null || fail "the program did not wait on its start-up error"
program_windows | grep -q '"Application Error"' \
  || { program_windows >&2; fail "no start-up error box without a deck"; }
stop_program

# Then as the desktop starts it: in Path=.
start_program "$data_dir"
if ! kill -0 "$program_pid" 2>/dev/null; then
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  cat "$prefix/program.log" >&2
  fail "the program ended within 2 s (exit status $status)"
fi
windows=$(program_windows)
[ "$(printf '%s\n' "$windows" | grep -c .)" -eq 1 ] \
  || { printf '%s\n' "$windows" >&2; fail "expected the main window alone, found the windows above"; }
printf '%s\n' "$windows" | grep -q '"Application Error"' && fail "the program reports a start-up error"

# Printing: the installed program finds its print module (Qt Print Support
# comes with it, not at start). Space on «Начать», then on «Остановить»,
# which takes the focus, lays a card; Ctrl+P opens the preview.
grep -q libQt6PrintSupport "/proc/$program_pid/maps" && fail "Qt Print Support is loaded at start"
xdotool key space
sleep 1
xdotool key space
sleep 1
xdotool key ctrl+p
for _ in $(seq 300); do
  [ -n "$(program_windows '"Печать": ("ovlanta" ')" ] && break
  sleep 0.1
done
[ -n "$(program_windows '"Печать": ("ovlanta" ')" ] \
  || { program_windows >&2; fail "Ctrl+P brought up no print preview"; }
grep -qF "$prefix/" <(grep ovlanta-print.so "/proc/$program_pid/maps") \
  || fail "the preview did not come from the installed print module"
xdotool key Escape
stop_program

# The installed help viewer shows the installed guide and closes on SIGTERM.
"$viewer" "$data_dir/Help/help.chm" >"$prefix/viewer.log" 2>&1 &
program_pid=$!
viewer_class='("ovlanta-help" "ovlanta")'
for _ in $(seq 100); do
  [ -n "$(program_windows "$viewer_class")" ] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$(program_windows "$viewer_class")" ] \
  || { cat "$prefix/viewer.log" >&2; fail "ovlanta-help showed no window"; }
stop_program

echo "install test passed: $prefix"

#!/usr/bin/env bash
# Runs the real program on a private X server: without the candle clip it must
# report "Cannot open AVI" and exit with 1 before any main window appears; with
# a deck it must come up, known to the desktop as ovlanta, without Qt Print
# Support loaded, and exit with 0
# when closed while shuffling, or when a session's end (SIGTERM), Ctrl+C
# (SIGINT) or a closed terminal (SIGHUP) asks it to.
# Usage: startup_test.sh PROGRAM DECK_WRITER
set -u
program=$(realpath "$1")
writer=$(realpath "$2")

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
for tool in xdotool xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing"; exit 1; }
done

. "$(dirname "$0")/private_x.sh"
start_private_x
export DISPLAY=$display QT_QPA_PLATFORM=xcb

main_title='^Ovlanta .* \(22\) 00\.1$'
fail() { echo "FAIL: $*"; exit 1; }
# Waits up to 60 s (a loaded machine is slow) for a visible window whose
# title matches; prints its id.
wait_window() {
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits up to 60 s for the child to end (a loaded machine is slow); sets rc.
wait_child() {
  for _ in $(seq 600); do
    kill -0 "$child" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$child" 2>/dev/null && fail "the program did not end"
  wait "$child"; rc=$?; child=""
}

# 1. No candle clip.
mkdir "$work/no_clip"
"$writer" "$work/no_clip" --without-clip || fail "could not write the deck"
(cd "$work/no_clip" && exec "$program") &
child=$!
box=$(wait_window '^Application Error$') || fail "no start-up error box"
if xdotool search --onlyvisible --name "$main_title" >/dev/null 2>&1; then
  fail "the main window came up although the clip is missing"
fi
xdotool windowfocus --sync "$box" && xdotool key Return
wait_child
[ "$rc" -eq 1 ] || fail "exit code $rc without the clip, expected 1"
echo "ok: no clip -> error box, no main window, exit code 1"

# 2. A whole deck: the window comes up; closed while shuffling it exits with 0.
mkdir "$work/deck"
"$writer" "$work/deck" || fail "could not write the deck"
(cd "$work/deck" && exec "$program") &
child=$!
win=$(wait_window "$main_title") || fail "the main window did not come up"
# The desktop ties the window to ovlanta.desktop by its class.
wm_class=$(xprop -id "$win" WM_CLASS)
[ "$wm_class" = 'WM_CLASS(STRING) = "ovlanta", "ovlanta"' ] || fail "window class: $wm_class"
xprop -id "$win" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = ' || fail "the window has no icon"
echo "ok: WM_CLASS ovlanta, with an icon"
# Qt Print Support comes with the print module, once someone prints.
grep -q libQt6PrintSupport "/proc/$child/maps" && fail "Qt Print Support is loaded at start"
echo "ok: no Qt Print Support at start"
eval "$(xdotool getwindowgeometry --shell "$win")"
# Start sits at 16+16, 8+448 in the client area, below a menu bar of about 20-30 px.
xdotool mousemove $((X + 16 + 16 + 37)) $((Y + 25 + 8 + 448 + 68)) click 1
sleep 0.5
# "Расклад" is the first menu; Up wraps to its last item, "Карта дня", and
# once more to "Выход" before it.
xdotool mousemove $((X + 20)) $((Y + 8)) click 1
sleep 0.5
xdotool key Up Up Return
wait_child
[ "$rc" -eq 0 ] || fail "exit code $rc after closing, expected 0"
echo "ok: deck -> main window, closed while shuffling, exit code 0"

# 3. The signals that ask a program to end close the window as "Выход" does.
for sig in HUP TERM INT; do
  (cd "$work/deck" && exec "$program") &
  child=$!
  wait_window "$main_title" >/dev/null || fail "the main window did not come up"
  kill -s "$sig" "$child"
  wait_child
  [ "$rc" -eq 0 ] || fail "exit code $rc after SIG$sig, expected 0"
  echo "ok: SIG$sig -> closed, exit code 0"
done

# 4. An unsaved card on the table: «Выход» (Ctrl+Q) asks first, and a session
#    that ends while the question is up still ends the program with 0.
(cd "$work/deck" && XDG_DATA_HOME="$work/data" exec "$program") &
child=$!
win=$(wait_window "$main_title") || fail "the main window did not come up"
eval "$(xdotool getwindowgeometry --shell "$win")"
# Start, then Stop (at 416+16, 447+8 in the client area): one card drawn.
xdotool mousemove $((X + 16 + 16 + 37)) $((Y + 25 + 8 + 448 + 68)) click 1
sleep 0.5
xdotool mousemove $((X + 416 + 16 + 37)) $((Y + 25 + 8 + 447 + 68)) click 1
sleep 1
# Asked again while nothing answers: a loaded machine may take the key
# before the window has the focus. The question is a second window of the
# program's title; the program ending instead means it did not ask.
asked=""
for _ in $(seq 10); do
  kill -0 "$child" 2>/dev/null || break
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key ctrl+q
  for _ in $(seq 20); do
    [ "$(xdotool search --onlyvisible --name "$main_title" 2>/dev/null | wc -l)" -ge 2 ] && { asked=1; break; }
    sleep 0.1
  done
  [ -n "$asked" ] && break
done
[ -n "$asked" ] || fail "Ctrl+Q with an unsaved card did not ask"
kill -s TERM "$child"
wait_child
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM with the question up, expected 0"
[ -e "$work/data/ovlanta/journal.sqlite" ] && fail "a journal was written although nothing was saved"
echo "ok: unsaved card -> Ctrl+Q asks; SIGTERM then -> exit code 0, nothing written"

#!/usr/bin/env bash
# Runs the program under Orca on a private X server with the accessibility
# bus, draws cards with Space as a keyboard user would, and prints what Orca
# said after each draw, from Orca's own debug log (no speech synthesiser is
# needed: Orca logs every utterance it sends). Orca is not part of the build
# dependencies; install it with `apt-get install orca` first.
# Usage: scripts/orca-speech.sh [--save] [--journal] [--import BACKUP] [DRAWS [PROGRAM [DECK]]]
#   --save           after the draws, Ctrl+S and Enter in the save dialog,
#                    then Ctrl+S again and a click on «Сохранить»
#   --journal        then a second reading saved, the journal window (Ctrl+J),
#                    Down and Up in its list, Delete on the entry and Ctrl+Z
#                    (with --save, or the list has one entry only)
#   --import BACKUP  then the journal window (Ctrl+J), «Восстановить из
#                    копии…» and BACKUP typed into the file dialog
#   DRAWS    cards to draw (default 3; 22 for the whole spread)
#   PROGRAM  the program (default build/dev/ui/ovlanta)
#   DECK     a deck folder (default build/dev/deck, made by the deck target)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
save=""
journal=""
import=""
while [ "$#" -gt 0 ]; do
  case "$1" in
    --save) save=1; shift ;;
    --journal) journal=1; shift ;;
    --import) import=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
draws=${1:-3}
program=$(realpath "${2:-$root/build/dev/ui/ovlanta}")
deck=$(realpath "${3:-$root/build/dev/deck}")

for tool in orca Xvfb openbox xdotool dbus-run-session; do
  command -v "$tool" >/dev/null 2>&1 || { echo "orca-speech: $tool is not installed" >&2; exit 1; }
done
[ -x "$program" ] || { echo "orca-speech: no program at $program" >&2; exit 1; }
[ -f "$deck/svecha.avi" ] || { echo "orca-speech: no deck at $deck" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  if [ -n "${ORCA_SPEECH_KEEP:-}" ]; then echo "orca-speech: logs kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "orca-speech: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# Everything else inside one session bus, ended with it.
export ORCA_SPEECH_WORK=$work ORCA_SPEECH_DRAWS=$draws ORCA_SPEECH_PROGRAM=$program
export ORCA_SPEECH_DECK=$deck ORCA_SPEECH_SAVE=$save ORCA_SPEECH_IMPORT=$import
export ORCA_SPEECH_JOURNAL=$journal
dbus-run-session -- bash -s <<'SESSION'
set -u
work=$ORCA_SPEECH_WORK
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A speech server that does not exist: Orca finds no synthesiser to wait on
# (a machine without sound may have none that answers) and still logs every
# phrase it would have sent.
mkdir -p "$XDG_DATA_HOME/orca"
cat >"$XDG_DATA_HOME/orca/user-settings.conf" <<'SETTINGS'
{"general": {"speechServerFactory": "no_speech_server", "speechFactoryModules": []},
 "profiles": {"default": {"profile": ["Default", "default"],
                          "speechServerFactory": "no_speech_server",
                          "speechFactoryModules": []}},
 "pronunciations": {}, "keybindings": {}}
SETTINGS
export NO_AT_BRIDGE=0 GTK_MODULES=gail:atk-bridge QT_ACCESSIBILITY=1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
orca --replace --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "SPEECH OUTPUT" "$work/orca.log" 2>/dev/null && break; sleep 0.2; done
(cd "$ORCA_SPEECH_DECK" && exec "$ORCA_SPEECH_PROGRAM") >"$work/program.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Ovlanta .* \(22\) 00\.1$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "orca-speech: the program's window did not come up" >&2; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 3
now() { date +%H:%M:%S.%N | cut -c1-15; }
# A mark starts a stretch of Orca's log: "show" ones are printed under their
# label, "quiet" ones (typing, waiting) are not.
mark() { echo "$1 $(now) $2" >>"$work/keys"; }
# Waits for a visible window whose title matches.
window_named() {
  local found=""
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
# Where AT-SPI says the program's showing control of that accessible name
# (and role, a pyatspi ROLE_ name, when given) is on the screen: "x y" at
# its middle, or at 40,40 into it with --corner.
where_is() {
  local corner=""
  [ "$1" = "--corner" ] && { corner=1; shift; }
  /usr/bin/python3 - "$1" "${2:-}" "$corner" <<'PY'
import sys
import pyatspi
name, role, corner = sys.argv[1], sys.argv[2], sys.argv[3]
def find(node, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if (node.name == name and node.getState().contains(pyatspi.STATE_SHOWING)
                and (not role or node.getRole() == getattr(pyatspi, role))):
            return node
        for child in node:
            hit = find(child, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        pass
    return None
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name and "ovlanta" in app.name.lower():
        hit = find(app)
        if hit is not None:
            box = hit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if corner:
                print(box.x + 40, box.y + 40)
            else:
                print(box.x + box.width // 2, box.y + box.height // 2)
            break
PY
}
# Clicks the program's showing push button of that accessible name with the
# mouse.
click_button() {
  local at
  at=$(where_is "$1" ROLE_PUSH_BUTTON)
  [ -n "$at" ] || { echo "orca-speech: no button «$1» on the screen" >&2; return 1; }
  xdotool mousemove $at click 1
}
for draw in $(seq "$ORCA_SPEECH_DRAWS"); do
  xdotool key --window "$window" space   # Начать
  sleep 1.5
  mark show "draw $draw"
  xdotool key --window "$window" space   # Остановить
  sleep 3
  mark quiet -
done
# Chords go to the focused window as typed (XTest): sent to the window
# itself, the letter of Ctrl+S went on into the dialog the chord opened.
if [ -n "$ORCA_SPEECH_SAVE" ]; then
  mark show "Ctrl+S"
  xdotool key ctrl+s
  dialog=$(window_named '^Сохранить в дневник$')
  [ -n "$dialog" ] || echo "orca-speech: no save dialog" >&2
  sleep 2
  mark show "Enter in the save dialog"
  xdotool key Return
  sleep 4
  # One card more, so that the saved entry has something to update.
  mark quiet -
  xdotool key space
  sleep 1.5
  xdotool key space
  sleep 3
  mark show "Ctrl+S again"
  xdotool key ctrl+s
  dialog=$(window_named '^Обновить запись в дневнике$')
  [ -n "$dialog" ] || echo "orca-speech: no second save dialog" >&2
  sleep 2
  mark show "click on «Сохранить»"
  click_button "Сохранить"
  sleep 4
  mark quiet -
fi
if [ -n "$ORCA_SPEECH_JOURNAL" ]; then
  # A second entry, so that the list has rows to move over.
  mark quiet -
  xdotool key ctrl+n
  sleep 1
  xdotool key space
  sleep 1.5
  xdotool key space
  sleep 3
  xdotool key ctrl+s
  window_named '^Сохранить в дневник$' >/dev/null
  sleep 1
  xdotool key Return
  sleep 3
  mark show "Ctrl+J"
  xdotool key ctrl+j
  window_named '^Дневник$' >/dev/null
  sleep 3
  # Into the list: the window opens with the search field; Tab goes on to
  # the filters, so the list is reached with Shift+Tab from the buttons.
  mark quiet -
  list_at=$(where_is --corner "Записи дневника, новые сверху")
  [ -n "$list_at" ] && xdotool mousemove $list_at click 1 || echo "orca-speech: no journal list" >&2
  sleep 3
  mark show "Down in the journal list"
  xdotool key Down
  sleep 3
  mark show "Up in the journal list"
  xdotool key Up
  sleep 3
  mark show "Delete in the journal list"
  xdotool key Delete
  sleep 4
  mark show "Ctrl+Z in the journal window"
  xdotool key ctrl+z
  sleep 4
  mark quiet -
fi
if [ -n "$ORCA_SPEECH_IMPORT" ]; then
  mark show "Ctrl+J"
  xdotool key ctrl+j
  sleep 3
  mark show "click on «Восстановить из копии…»"
  click_button "Восстановить из копии…"
  sleep 3
  mark quiet -
  xdotool type --delay 20 "$ORCA_SPEECH_IMPORT"
  sleep 1
  mark show "Enter in the file dialog (import)"
  xdotool key Return
  sleep 5
  mark quiet -
fi
# Orca writes its log in blocks: let it end before reading it. The program
# goes first: with one of its dialogs open Orca hung on its way out, its
# last block unwritten. Orca then gets a while, not for ever.
kill -9 "${pids[3]}" 2>/dev/null
sleep 1
kill "${pids[2]}" 2>/dev/null
for _ in $(seq 50); do kill -0 "${pids[2]}" 2>/dev/null || break; sleep 0.2; done
kill -9 "${pids[2]}" 2>/dev/null
wait "${pids[2]}" 2>/dev/null
# What Orca said after each shown mark until the next mark, by the times in
# its log; its echo of keys is left out.
seconds() { awk -F: '{ printf "%.6f\n", $1 * 3600 + $2 * 60 + $3 }'; }
{
  while read -r kind at label; do echo "KEY $kind $(echo "$at" | seconds) $label"; done <"$work/keys"
  grep -a "SPEECH OUTPUT:" "$work/orca.log" | while IFS= read -r line; do
    at=$(echo "${line%% *}" | seconds)
    said=$(echo "$line" | sed -n -e "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*$/\1/p" \
                                 -e "s/^.*SPEECH OUTPUT: '\(.*\)'$/\1/p")
    echo "SAID $at $said"
  done
} | awk '$1 == "KEY" { kind[++k] = $2; key[k] = $3; text = $0; sub(/^KEY [^ ]* [^ ]* /, "", text)
                       label[k] = text; next }
         { said[++n] = $0; at[n] = $2 }
         END {
           for (i = 1; i <= k; i++) {
             if (kind[i] != "show") continue
             printf "--- %s: Orca said\n", label[i]
             for (j = 1; j <= n; j++) {
               if (at[j] < key[i] || (i < k && at[j] >= key[i + 1])) continue
               text = said[j]; sub(/^SAID [^ ]* /, "", text)
               if (text ~ /^(space|return|left control|left shift|left alt) *$/ || text ~ /^ *$/ ||
                   text ~ /^Screen reader off/) continue
               print "  " text
             }
           }
         }'
SESSION

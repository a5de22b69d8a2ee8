#!/usr/bin/env bash
# Runs the program under Orca on a private X server with the accessibility
# bus, draws cards with Space as a keyboard user would, and prints what Orca
# said after each draw, from Orca's own debug log (no speech synthesiser is
# needed: Orca logs every utterance it sends). Orca is not part of the build
# dependencies; install it with `apt-get install orca` first.
# Usage: scripts/orca-speech.sh [DRAWS [PROGRAM [DECK]]]
#   DRAWS    cards to draw (default 3; 22 for the whole spread)
#   PROGRAM  the program (default build/dev/ui/ovlanta)
#   DECK     a deck folder (default build/dev/deck, made by the deck target)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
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
export ORCA_SPEECH_DECK=$deck
dbus-run-session -- bash -s <<'SESSION'
set -u
work=$ORCA_SPEECH_WORK
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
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
for draw in $(seq "$ORCA_SPEECH_DRAWS"); do
  xdotool key --window "$window" space   # Начать
  sleep 1.5
  echo "stop $draw $(now)" >>"$work/keys"
  xdotool key --window "$window" space   # Остановить
  sleep 3
  echo "start $((draw + 1)) $(now)" >>"$work/keys"
done
# Orca writes its log in blocks: let it end before reading it.
kill "${pids[2]}" 2>/dev/null
wait "${pids[2]}" 2>/dev/null
# What Orca said between the n-th Stop and the next Start, by the times in
# its log, is what the n-th draw made it say; its echo of keys is left out.
seconds() { awk -F: '{ printf "%.6f\n", $1 * 3600 + $2 * 60 + $3 }'; }
{
  while read -r what draw at; do echo "KEY $what $draw $(echo "$at" | seconds)"; done <"$work/keys"
  grep -a "SPEECH OUTPUT:" "$work/orca.log" | while IFS= read -r line; do
    at=$(echo "${line%% *}" | seconds)
    said=$(echo "$line" | sed -n -e "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*$/\1/p" \
                                 -e "s/^.*SPEECH OUTPUT: '\(.*\)'$/\1/p")
    echo "SAID $at $said"
  done
} | awk '$1 == "KEY" { key[++k] = $4; kind[k] = $2; nth[k] = $3; next }
         { said[++n] = $0; at[n] = $2 }
         END {
           for (i = 1; i <= k; i++) {
             if (kind[i] != "stop") continue
             printf "--- draw %d: Orca said\n", nth[i]
             for (j = 1; j <= n; j++) {
               if (at[j] < key[i] || (i < k && at[j] >= key[i + 1])) continue
               text = said[j]; sub(/^SAID [^ ]* /, "", text)
               if (text ~ /^space *$/ || text ~ /^ *$/ || text ~ /^Screen reader off/) continue
               print "  " text
             }
           }
         }'
SESSION

#!/usr/bin/env bash
# Start-up, memory and idle-CPU figures of the program against a bare Qt
# window with the same controls, measured in the same run under Xvfb.
#   usage: scripts/bench-ui.sh [runs]    (needs the dev build and its deck)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build/dev
deck=$build/deck
program=$PWD/$build/ui/ovlanta
baseline=$PWD/$build/bench/ui/ovlanta_minimal_window
for f in "$program" "$baseline" "$deck/svecha.avi"; do
  [ -e "$f" ] || { echo "bench-ui: $f missing (build the dev preset and its deck target)"; exit 2; }
done

# -displayfd picks a free display, so parallel runs don't share a server.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$dfile"' EXIT
for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$dfile")
unset QT_QPA_PLATFORM

now_ms() { date +%s%3N; }

# Milliseconds from exec until the process has a mapped window.
time_to_window() {
  local start pid end
  start=$(now_ms)
  "$1" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "bench-ui: $1 exited early" >&2; return 1; }
    sleep 0.002
  done
  end=$(now_ms)
  echo "$pid $(( end - start ))"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

measure() {  # name binary -> "startup_ms peak_kb idle_cpu_percent"
  local times=() pid ms peak=0 cpu=0
  for i in $(seq "$runs"); do
    read -r pid ms < <(time_to_window "$2")
    times+=("$ms")
    if [ "$i" -eq "$runs" ]; then
      sleep 3  # let the start-up settle before the idle sample
      local hz t0 t1
      hz=$(getconf CLK_TCK)
      t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
      sleep 10
      t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
      cpu=$(awk -v d=$(( t1 - t0 )) -v hz="$hz" 'BEGIN {printf "%.2f", 100 * d / hz / 10}')
      peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    fi
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $peak $cpu"
}

cd "$deck"
read -r base_ms base_kb base_cpu < <(measure baseline "$baseline")
read -r prog_ms prog_kb prog_cpu < <(measure ovlanta "$program")

awk -v bm="$base_ms" -v pm="$prog_ms" -v bk="$base_kb" -v pk="$prog_kb" \
    -v bc="$base_cpu" -v pc="$prog_cpu" -v runs="$runs" 'BEGIN {
  printf "start-up to window (median of %d): baseline %d ms, ovlanta %d ms, ratio %.2f (limit 1.20)\n", runs, bm, pm, pm / bm
  printf "peak memory: baseline %.1f MB, ovlanta %.1f MB, difference %.1f MB (limit 8)\n", bk / 1024, pk / 1024, (pk - bk) / 1024
  printf "idle CPU over 10 s: baseline %s %%, ovlanta %s %% (limit 1)\n", bc, pc
  ok = (pm <= 1.2 * bm) && (pk - bk <= 8 * 1024) && (pc < 1)
  print ok ? "bench-ui: within limits" : "bench-ui: OUTSIDE limits"
  exit ok ? 0 : 1
}'

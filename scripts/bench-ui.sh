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
# A loaded machine can take seconds to start it: wait up to 30 s for the
# display number rather than run the programs against no display at all.
dfile=$(mktemp)
logs=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$dfile" "$logs"' EXIT
for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.05; done
display=$(head -1 "$dfile")
[ -n "$display" ] || { echo "bench-ui: Xvfb gave no display within 30 s"; exit 2; }
export DISPLAY=:$display
until xdotool getmouselocation >/dev/null 2>&1; do
  kill -0 $xvfb 2>/dev/null || { echo "bench-ui: Xvfb ended"; exit 2; }
  sleep 0.05
done
unset QT_QPA_PLATFORM

# Microseconds, without forking a process per reading.
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo $(( 10#$t )); }

# "pid ms": milliseconds from exec until the process has a mapped window.
# The program's output goes to a log, shown if it ends before its window.
time_to_window() {
  local name=$1 binary=$2 start pid end status
  start=$(now_us)
  "$binary" >"$logs/$name.log" 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0; wait "$pid" || status=$?
      echo "bench-ui: $name exited early with status $status:" >&2
      grep -v "^$" "$logs/$name.log" | head -5 >&2
      return 1
    fi
    sleep 0.002  # leave the cores to the program being timed
  done
  end=$(now_us)
  echo "$pid $(( (end - start + 500) / 1000 ))"
}

stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# One start-up time in ms; a run that ends before its window is retried twice.
one_start() {
  local name=$1 binary=$2 out pid ms
  for _ in 1 2 3; do
    if out=$(time_to_window "$name" "$binary"); then
      read -r pid ms <<<"$out"
      stop "$pid"
      echo "$ms"
      return 0
    fi
  done
  echo "bench-ui: $name never showed its window" >&2
  return 1
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# "peak_kb idle_cpu_percent" of one run left idle for 10 s after start-up.
idle_sample() {
  local out="" pid ms hz t0 t1 cpu peak
  for _ in 1 2 3; do out=$(time_to_window "$1" "$2") && break; done
  [ -n "$out" ] || { echo "bench-ui: $1 never showed its window" >&2; return 1; }
  read -r pid ms <<<"$out"
  sleep 3  # let the start-up settle before the idle sample
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  cpu=$(awk -v d=$(( t1 - t0 )) -v hz="$hz" 'BEGIN {printf "%.2f", 100 * d / hz / 10}')
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  stop "$pid"
  echo "$peak $cpu"
}

cd "$deck"
# One unmeasured start of each fills the page cache for both alike; then the
# runs alternate, so a change in the machine's load falls on both.
one_start baseline "$baseline" >/dev/null
one_start ovlanta "$program" >/dev/null
base_times=() prog_times=()
for _ in $(seq "$runs"); do
  base_times+=("$(one_start baseline "$baseline")")
  prog_times+=("$(one_start ovlanta "$program")")
done
base_ms=$(printf '%s\n' "${base_times[@]}" | median)
prog_ms=$(printf '%s\n' "${prog_times[@]}" | median)
echo "start-up runs (ms): baseline ${base_times[*]}; ovlanta ${prog_times[*]}"
read -r base_kb base_cpu < <(idle_sample baseline "$baseline")
read -r prog_kb prog_cpu < <(idle_sample ovlanta "$program")

awk -v bm="$base_ms" -v pm="$prog_ms" -v bk="$base_kb" -v pk="$prog_kb" \
    -v bc="$base_cpu" -v pc="$prog_cpu" -v runs="$runs" 'BEGIN {
  printf "start-up to window (median of %d): baseline %d ms, ovlanta %d ms, ratio %.2f (limit 1.20)\n", runs, bm, pm, pm / bm
  printf "peak memory: baseline %.1f MB, ovlanta %.1f MB, difference %.1f MB (limit 8)\n", bk / 1024, pk / 1024, (pk - bk) / 1024
  printf "idle CPU over 10 s: baseline %s %%, ovlanta %s %% (limit 1)\n", bc, pc
  ok = (pm <= 1.2 * bm) && (pk - bk <= 8 * 1024) && (pc < 1)
  print ok ? "bench-ui: within limits" : "bench-ui: OUTSIDE limits"
  exit ok ? 0 : 1
}'

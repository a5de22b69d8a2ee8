#!/usr/bin/env bash
# Start-up, memory and idle-CPU figures of the program against a bare Qt
# window with the same controls, measured in the same run under Xvfb, at
# device pixel ratio 1 and at ratio 2 (QT_SCALE_FACTOR=2, a desktop at 200 %).
# Start-up is the time to the first painted frame, taken by
# ovlanta_first_frame, which waits on X events instead of polling.
#   usage: scripts/bench-ui.sh [runs [deck]]
#   (needs the dev build; the deck defaults to the dev build's sample deck)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build/dev
deck=${2:-$build/deck}
program=$PWD/$build/ui/ovlanta
baseline=$PWD/$build/bench/ui/ovlanta_minimal_window
timer=$PWD/$build/bench/ui/ovlanta_first_frame
for f in "$program" "$baseline" "$timer" "$deck/svecha.avi"; do
  [ -e "$f" ] || { echo "bench-ui: $f missing (build the dev preset and its deck target)"; exit 2; }
done

# -displayfd picks a free display, so parallel runs don't share a server.
# A loaded machine can take seconds to start it: wait up to 30 s for the
# display number rather than run the programs against no display at all.
dfile=$(mktemp)
logs=$(mktemp -d)
# The screen holds the window at ratio 2 (1724 x 1260).
Xvfb -displayfd 3 -screen 0 2000x1400x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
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

# "pid map_ms paint_ms": from exec until the process's window is mapped and
# until it first shows painted content. The program's output goes to a log,
# shown if it ends before its first frame.
time_to_window() {
  local name=$1 binary=$2 start pid out
  start=${EPOCHREALTIME/[.,]/}
  "$binary" >"$logs/$name.log" 2>&1 &
  pid=$!
  if ! out=$("$timer" "$pid" "$start" 2>>"$logs/$name.log"); then
    stop "$pid"
    echo "bench-ui: $name ended or hung before its first frame:" >&2
    grep -v "^$" "$logs/$name.log" | head -5 >&2
    return 1
  fi
  echo "$pid $out"
}

# The program is started inside $(...), so this shell is not its parent:
# after the kill, wait until it is gone (or a zombie) before the next start.
stop() {
  local state
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  for _ in $(seq 100); do
    read -r state <"/proc/$1/stat" 2>/dev/null || break
    [[ $state == *") Z "* ]] && break
    sleep 0.05
  done
}

# One "map_ms paint_ms"; a run that ends before its window is retried twice.
one_start() {
  local name=$1 binary=$2 out pid map paint
  for _ in 1 2 3; do
    if out=$(time_to_window "$name" "$binary"); then
      read -r pid map paint <<<"$out"
      stop "$pid"
      echo "$map $paint"
      return 0
    fi
  done
  echo "bench-ui: $name never showed its window" >&2
  return 1
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Column $1 of the lines on standard input.
column() { awk -v c="$1" '{print $c}'; }

# "peak_kb idle_cpu_percent" of one run left idle for 10 s after start-up.
idle_sample() {
  local out="" pid map paint hz t0 t1 cpu peak
  for _ in 1 2 3; do out=$(time_to_window "$1" "$2") && break; done
  [ -n "$out" ] || { echo "bench-ui: $1 never showed its window" >&2; return 1; }
  read -r pid map paint <<<"$out"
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
# The load of the machine while measuring, for reading the figures.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
# One unmeasured start of each fills the page cache for both alike; then the
# runs alternate, so a change in the machine's load falls on both.
one_start baseline "$baseline" >/dev/null
one_start ovlanta "$program" >/dev/null
declare -A paint_ms map_ms peak_kb
ok=1
for ratio in 1 2; do
  export QT_SCALE_FACTOR=$ratio
  base_runs=() prog_runs=()
  for _ in $(seq "$runs"); do
    base_runs+=("$(one_start baseline "$baseline")")
    prog_runs+=("$(one_start ovlanta "$program")")
  done
  for who in baseline ovlanta; do
    if [ "$who" = baseline ]; then list=("${base_runs[@]}"); else list=("${prog_runs[@]}"); fi
    map_ms[$who,$ratio]=$(printf '%s\n' "${list[@]}" | column 1 | median)
    paint_ms[$who,$ratio]=$(printf '%s\n' "${list[@]}" | column 2 | median)
    echo "ratio $ratio, $who runs (map/first frame ms): $(printf '%s\n' "${list[@]}" | tr ' ' / | tr '\n' ' ')"
  done
  read -r peak_kb[baseline,$ratio] base_cpu < <(idle_sample baseline "$baseline")
  read -r peak_kb[ovlanta,$ratio] prog_cpu < <(idle_sample ovlanta "$program")
  echo "ratio $ratio: start-up to first frame (median of $runs): baseline ${paint_ms[baseline,$ratio]} ms, ovlanta ${paint_ms[ovlanta,$ratio]} ms (mapped at ${map_ms[baseline,$ratio]} / ${map_ms[ovlanta,$ratio]} ms)"
  awk -v b="${peak_kb[baseline,$ratio]}" -v p="${peak_kb[ovlanta,$ratio]}" -v r="$ratio" 'BEGIN {
    printf "ratio %s: peak memory baseline %.1f MB, ovlanta %.1f MB, difference %.1f MB\n", r, b / 1024, p / 1024, (p - b) / 1024 }'
  echo "ratio $ratio: idle CPU over 10 s: baseline $base_cpu %, ovlanta $prog_cpu %"
  # The limits hold at every ratio: start-up within 1.2 times the bare window,
  # at most 8 MB more memory, under 1 % CPU when idle.
  awk -v bm="${paint_ms[baseline,$ratio]}" -v pm="${paint_ms[ovlanta,$ratio]}" \
      -v bk="${peak_kb[baseline,$ratio]}" -v pk="${peak_kb[ovlanta,$ratio]}" -v pc="$prog_cpu" \
      'BEGIN { exit !((pm <= 1.2 * bm) && (pk - bk <= 8 * 1024) && (pc < 1)) }' || ok=0
done
unset QT_SCALE_FACTOR

if [ "$ok" -eq 1 ]; then
  echo "bench-ui: within limits (start-up ratio 1.20, memory +8 MB, idle CPU 1 %)"
else
  echo "bench-ui: OUTSIDE limits (start-up ratio 1.20, memory +8 MB, idle CPU 1 %)"
  exit 1
fi

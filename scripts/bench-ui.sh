#!/usr/bin/env bash
# Start-up, memory and idle-CPU figures of the program as scripts/run.sh
# builds and starts it (the release preset), against a bare Qt window with
# the same controls built with the same flags, measured in the same run under
# Xvfb, at device pixel ratio 1 and at ratio 2 (QT_SCALE_FACTOR=2).
#
# Start-up is the time from exec to the first complete frame: the moment the
# program's drawing has covered its whole window, taken from X DAMAGE events
# by ovlanta_first_frame, which never reads the window back. Beside the wall
# time stands the CPU time the process had used by then. The runs alternate
# program and baseline, so a change in the machine's load falls on both, and
# each pair gives a ratio; the limits are judged on the medians of many runs,
# with their spread printed. Idle CPU is sampled several times for each, and
# the program is judged against the baseline measured in the same run.
#   usage: scripts/bench-ui.sh [runs [deck]]
#   runs: start-ups of each per ratio (default 9); IDLE_SAMPLES (default 5)
#   idle samples of IDLE_SECONDS (default 5) each; the deck defaults to the
#   release build's sample deck.
set -euo pipefail
. "$(dirname "$0")/xvfb.sh"
cd "$(dirname "$0")/.."
runs=${1:-9}
samples=${IDLE_SAMPLES:-5}
idle_seconds=${IDLE_SECONDS:-5}
release=build/release
tools=build/release-bench
deck=${2:-$release/deck}

# The program exactly as scripts/run.sh builds it; the timer and the baseline
# in a tree of their own with the same preset, so the release tree stays as
# scripts/run.sh leaves it.
echo "bench-ui: building the release preset"
cmake --preset release >/dev/null
cmake --build --preset release --target ovlanta deck >/dev/null
cmake --preset release -B "$tools" -DOVLANTA_BUILD_BENCH=ON >/dev/null
cmake --build "$tools" --target ovlanta_minimal_window ovlanta_first_frame >/dev/null
program=$PWD/$release/ui/ovlanta
baseline=$PWD/$tools/bench/ui/ovlanta_minimal_window
timer=$PWD/$tools/bench/ui/ovlanta_first_frame
for f in "$program" "$baseline" "$timer" "$deck/svecha.avi"; do
  [ -e "$f" ] || { echo "bench-ui: $f missing"; exit 2; }
done

logs=$(mktemp -d)
xvfb=
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$logs"' EXIT
# The screen holds the window at ratio 2 (1724 x 1260).
start_xvfb bench-ui 2000x1400
unset QT_QPA_PLATFORM

# "pid map_ms frame_ms cpu_ms": from exec until the process's window is
# mapped, until its first complete frame, and the CPU time used by then. The
# program's output goes to a log, shown if it ends before its first frame.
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

# One "map_ms frame_ms cpu_ms"; a run that ends before its frame is retried twice.
one_start() {
  local name=$1 binary=$2 out pid rest
  for _ in 1 2 3; do
    if out=$(time_to_window "$name" "$binary"); then
      read -r pid rest <<<"$out"
      stop "$pid"
      echo "$rest"
      return 0
    fi
  done
  echo "bench-ui: $name never showed a complete frame" >&2
  return 1
}

# CPU time of all of pid's threads in nanoseconds (the scheduler's count; the
# clock ticks of /proc/PID/stat are too coarse for a fraction of a percent).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'; }

# "peak_kb idle_cpu_percent" of one start left idle for idle_seconds once
# start-up has settled.
idle_sample() {
  local out="" pid rest t0 t1 w0 w1 cpu peak
  for _ in 1 2 3; do out=$(time_to_window "$1" "$2") && break; done
  [ -n "$out" ] || { echo "bench-ui: $1 never showed its window" >&2; return 1; }
  read -r pid rest <<<"$out"
  sleep 3
  w0=${EPOCHREALTIME/[.,]/}
  t0=$(cpu_ns "$pid")
  sleep "$idle_seconds"
  t1=$(cpu_ns "$pid")
  w1=${EPOCHREALTIME/[.,]/}
  cpu=$(awk -v d=$((t1 - t0)) -v w=$((w1 - w0)) 'BEGIN {printf "%.2f", 100 * d / (w * 1000)}')
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  stop "$pid"
  echo "$peak $cpu"
}

# Resident memory in kB (smaps_rollup's Rss) of one start, idle and after a
# full spread: 22 draws by keyboard, Space on Start and Space on Stop (the
# focus goes from one to the other), the same 44 keys for the bare window.
rss() { awk '/^Rss:/ {print $2}' "/proc/$1/smaps_rollup"; }
spread_sample() {
  local out="" pid rest win idle
  for _ in 1 2 3; do out=$(time_to_window "$1" "$2") && break; done
  [ -n "$out" ] || { echo "bench-ui: $1 never showed its window" >&2; return 1; }
  read -r pid rest <<<"$out"
  sleep 3
  idle=$(rss "$pid")
  win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
  for _ in $(seq 44); do xdotool key space; sleep 0.3; done
  sleep 3
  echo "$idle $(rss "$pid")"
  stop "$pid"
}

# Order statistics of the numbers on standard input: "median min max".
stats() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)], a[1], a[NR]}'; }
median() { stats | cut -d' ' -f1; }
column() { awk -v c="$1" '{print $c}'; }
# "median (min–max)" of column $1 of the lines on standard input.
spread() { column "$1" | stats | awk '{printf "%s (%s-%s)", $1, $2, $3}'; }

cd "$deck"
# The load of the machine while measuring, for reading the figures.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "program: $program"
# One unmeasured start of each fills the page cache for both alike.
one_start baseline "$baseline" >/dev/null
one_start ovlanta "$program" >/dev/null
ok=1
for ratio in 1 2; do
  export QT_SCALE_FACTOR=$ratio
  pairs=$(mktemp -p "$logs")
  for _ in $(seq "$runs"); do
    b=$(one_start baseline "$baseline")
    p=$(one_start ovlanta "$program")
    echo "$b $p" >>"$pairs"
  done
  # Columns: baseline map frame cpu, ovlanta map frame cpu.
  echo "ratio $ratio, start-up over $runs runs each, median (min-max):"
  echo "  baseline: mapped $(spread 1 <"$pairs") ms, first complete frame $(spread 2 <"$pairs") ms, CPU by then $(spread 3 <"$pairs") ms"
  echo "  ovlanta:  mapped $(spread 4 <"$pairs") ms, first complete frame $(spread 5 <"$pairs") ms, CPU by then $(spread 6 <"$pairs") ms"
  frame_ratio=$(awk '{printf "%.3f\n", $5 / $2}' "$pairs" | stats)
  cpu_ratio=$(awk '{printf "%.3f\n", ($3 > 0 ? $6 / $3 : 0)}' "$pairs" | stats)
  echo "  ovlanta/baseline per pair, median (min-max): frame $(awk '{printf "%s (%s-%s)", $1, $2, $3}' <<<"$frame_ratio"), CPU $(awk '{printf "%s (%s-%s)", $1, $2, $3}' <<<"$cpu_ratio")"

  idle=$(mktemp -p "$logs")
  for _ in $(seq "$samples"); do
    echo "$(idle_sample baseline "$baseline") $(idle_sample ovlanta "$program")" >>"$idle"
  done
  # Columns: baseline peak cpu, ovlanta peak cpu.
  base_kb=$(column 1 <"$idle" | median)
  prog_kb=$(column 3 <"$idle" | median)
  base_cpu=$(column 2 <"$idle" | median)
  prog_cpu=$(column 4 <"$idle" | median)
  awk -v b="$base_kb" -v p="$prog_kb" -v r="$ratio" -v n="$samples" 'BEGIN {
    printf "ratio %s: peak memory (median of %s): baseline %.1f MB, ovlanta %.1f MB, difference %.1f MB\n", r, n, b / 1024, p / 1024, (p - b) / 1024 }'
  spread=$(mktemp -p "$logs")
  for _ in $(seq "$samples"); do
    echo "$(spread_sample baseline "$baseline") $(spread_sample ovlanta "$program")" >>"$spread"
  done
  # Columns: baseline idle, after; ovlanta idle, after (kB).
  awk -v r="$ratio" -v n="$samples" -v bi="$(column 1 <"$spread" | median)" \
      -v ba="$(column 2 <"$spread" | median)" -v pi="$(column 3 <"$spread" | median)" \
      -v pa="$(column 4 <"$spread" | median)" 'BEGIN {
    printf "ratio %s: resident memory (median of %s), idle: baseline %.1f MB, ovlanta %.1f MB, difference %.1f MB\n", r, n, bi / 1024, pi / 1024, (pi - bi) / 1024
    printf "ratio %s: resident memory after 22 draws: baseline %.1f MB, ovlanta %.1f MB, difference %.1f MB\n", r, ba / 1024, pa / 1024, (pa - ba) / 1024 }'
  echo "ratio $ratio: idle CPU over ${idle_seconds} s, $samples samples, median (min-max): baseline $(spread 2 <"$idle") %, ovlanta $(spread 4 <"$idle") %"
  # The limits, at every ratio: start-up within 1.2 times the bare window's
  # (the median of the paired ratios), at most 8 MB more memory, and idle
  # CPU less than 1 % above what the bare window with the same playing
  # candle costs on the same server.
  awk -v fr="${frame_ratio%% *}" -v bk="$base_kb" -v pk="$prog_kb" -v bc="$base_cpu" -v pc="$prog_cpu" \
      'BEGIN { exit !((fr <= 1.2) && (pk - bk <= 8 * 1024) && (pc - bc < 1)) }' || ok=0
done
unset QT_SCALE_FACTOR

limits="start-up ratio 1.20, memory +8 MB, idle CPU +1 % over the bare window"
if [ "$ok" -eq 1 ]; then
  echo "bench-ui: within limits ($limits)"
else
  echo "bench-ui: OUTSIDE limits ($limits)"
  exit 1
fi

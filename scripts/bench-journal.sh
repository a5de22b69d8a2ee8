#!/usr/bin/env bash
# The journal's figures on a big journal (100,000 entries and 1,000 photos
# unless told otherwise), in one command:
#  - in one process (ovlanta_journal_window_bench, offscreen): each key of a
#    search, «Статистика» for a year and its calendar's months, a photo added
#    (apart from SQLite's file syncs, and the syncs);
#  - as a user meets it, under Xvfb: the program started afresh, and Ctrl+J
#    pressed once its window shows, timed from the key to the journal
#    window's first complete frame (ovlanta_first_frame --key: X DAMAGE
#    events, nothing read back from the window);
#  - the resident memory (smaps_rollup's Rss) of the program once the
#    journal window shows, a search has found the newest entry and it shows
#    with its photos, against a bare Qt window (ovlanta_minimal_window) idle.
# The journal is made once into the cache folder and reused; the page cache
# is warm by the time the program opens it (the first step reads it).
#   usage: scripts/bench-journal.sh [runs [entries [photos]]]
#   runs: of each measure (default 5); OVLANTA_BENCH_CACHE: the cache folder
#   (default build/dev/bench-journal).
set -euo pipefail
. "$(dirname "$0")/xvfb.sh"
cd "$(dirname "$0")/.."
runs=${1:-5}
entries=${2:-100000}
photos=${3:-1000}
build=build/dev
cache=${OVLANTA_BENCH_CACHE:-$PWD/$build/bench-journal}

echo "bench-journal: building the dev preset with the benchmarks"
cmake --preset dev -DOVLANTA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target ovlanta deck ovlanta_minimal_window ovlanta_first_frame \
  ovlanta_journal_window_bench >/dev/null
program=$PWD/$build/ui/ovlanta
baseline=$PWD/$build/bench/ui/ovlanta_minimal_window
timer=$PWD/$build/bench/ui/ovlanta_first_frame
bench=$PWD/$build/bench/ui/ovlanta_journal_window_bench
deck=$PWD/$build/deck
for f in "$program" "$baseline" "$timer" "$bench" "$deck/svecha.avi"; do
  [ -e "$f" ] || { echo "bench-journal: $f missing"; exit 2; }
done

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "== in one process (offscreen)"
OVLANTA_BENCH_CACHE=$cache "$bench" "$runs" "$entries" "$photos"

echo "== as a user meets it (Xvfb)"
# The newest entry has photos; the search that finds it keeps it open.
find=$(printf 'номер %d' $((entries - 1)))
logs=$(mktemp -d)
xvfb=
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$logs"' EXIT
start_xvfb bench-journal 1600x1200
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

# Starts a program in the background and waits for its first complete frame;
# its pid in $started (0 when it never showed). A fresh settings folder each
# time, so no window place is remembered from a run before.
started=0
start() {
  local name=$1 binary=$2 begin
  started=0
  rm -rf "$logs/config"
  begin=${EPOCHREALTIME/[.,]/}
  XDG_CONFIG_HOME=$logs/config XDG_DATA_HOME=$cache "$binary" >"$logs/$name.log" 2>&1 &
  local pid=$!
  if ! "$timer" "$pid" "$begin" >/dev/null 2>>"$logs/$name.log"; then
    stop "$pid"
    echo "bench-journal: $name never showed its window:" >&2
    grep -v "^$" "$logs/$name.log" | head -5 >&2
    return 1
  fi
  started=$pid
}

rss() { awk '/^Rss:/ {print $2}' "/proc/$1/smaps_rollup"; }

cd "$deck"
samples=$(mktemp -p "$logs")
for run in $(seq "$runs"); do
  start baseline "$baseline" || exit 1
  sleep 2
  base_kb=$(rss "$started")
  stop "$started"

  start ovlanta "$program" || exit 1
  pid=$started
  sleep 2
  # "map_ms frame_ms cpu_ms" from Ctrl+J.
  if ! opened=$("$timer" --key ctrl+j "$pid" 2>>"$logs/ovlanta.log"); then
    echo "bench-journal: the journal window never showed:" >&2
    tail -5 "$logs/ovlanta.log" >&2
    stop "$pid"
    exit 1
  fi
  sleep 1
  # The search field has the keyboard as the window opens.
  xdotool type --delay 50 "$find"
  sleep 3
  if [ "$run" -eq 1 ] && [ -n "${OVLANTA_BENCH_SHOT:-}" ]; then
    import -window root "$OVLANTA_BENCH_SHOT"
  fi
  echo "$opened $base_kb $(rss "$pid")" >>"$samples"
  stop "$pid"
done

# Order statistics of the numbers on standard input: "median min max".
stats() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)], a[1], a[NR]}'; }
spread() { awk -v c="$1" '{print $c}' "$samples" | stats | awk '{printf "%s (%s-%s)", $1, $2, $3}'; }
# Columns: map frame cpu (ms), baseline kB, ovlanta kB.
echo "Ctrl+J to the journal window, first open in a new process, over $runs runs, median (min-max):"
echo "  mapped $(spread 1) ms, first complete frame $(spread 2) ms (target 150 ms), CPU by then $(spread 3) ms"
awk '{print ($5 - $4) / 1024}' "$samples" | stats | awk -v b="$(awk '{print $4}' "$samples" | stats | cut -d' ' -f1)" \
  -v p="$(awk '{print $5}' "$samples" | stats | cut -d' ' -f1)" '{
  printf "resident memory after the search shows the entry with its photos: baseline %.1f MB, ovlanta %.1f MB\n", b / 1024, p / 1024
  printf "  ovlanta above the baseline, median (min-max): %.1f (%.1f-%.1f) MB (target under 60 MB)\n", $1, $2, $3 }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

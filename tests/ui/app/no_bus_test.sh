#!/usr/bin/env bash
# Runs the real program on a private X server with no session bus (no bus
# address, no runtime folder): it must not autolaunch one (the bus library
# would run dbus-launch, which writes under HOME and /tmp and stays running). After it has been
# closed, its home and temporary folders are still empty, no dbus-* entry has
# appeared in /tmp and no process it started (dbus-launch, dbus-daemon) runs.
# Usage: no_bus_test.sh PROGRAM DECK_WRITER
set -u
program=$(realpath "$1")
writer=$(realpath "$2")

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is missing"; exit 1; }

. "$(dirname "$0")/private_x.sh"
start_private_x
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/deck" "$work/home" "$work/tmp"
"$writer" "$work/deck" || fail "could not write the deck"
ls -a /tmp | grep '^dbus-' | sort >"$work/tmp_before"

# The processes still running with the program's home folder: its own
# children and anything they started.
left_behind() {
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}; pid=${pid%/environ}
    [ "$pid" = "$child" ] && continue
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "HOME=$work/home"; then
      echo "$pid $(cat /proc/"$pid"/comm 2>/dev/null)"
    fi
  done
}

(cd "$work/deck" && exec env -i PATH="$PATH" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
  HOME="$work/home" TMPDIR="$work/tmp" "$program") &
child=$!
win=""
for _ in $(seq 200); do
  win=$(DISPLAY=$display xdotool search --onlyvisible --name '^Ovlanta .* \(22\) 00\.1$' 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the main window did not come up"
# Give the accessibility bridge and the platform time to look for a bus.
sleep 2
kill -TERM "$child"
for _ in $(seq 200); do kill -0 "$child" 2>/dev/null || break; sleep 0.1; done
kill -0 "$child" 2>/dev/null && fail "the program did not end"
wait "$child"; rc=$?; child=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM, expected 0"
sleep 0.5

status=0
# Any Qt program makes an empty runtime folder in TMPDIR when XDG_RUNTIME_DIR
# is unset; that is Qt's own start-up, not a bus. Anything in it counts.
runtime="tmp/runtime-$(id -un)"
files=$(cd "$work" && find home tmp -mindepth 1 ! -path "$runtime")
[ -z "$files" ] || { echo "FAIL: files written: $files"; status=1; }
ls -a /tmp | grep '^dbus-' | sort | comm -13 "$work/tmp_before" - >"$work/tmp_new"
[ -s "$work/tmp_new" ] && { echo "FAIL: new in /tmp: $(cat "$work/tmp_new")"; status=1; }
procs=$(left_behind)
if [ -n "$procs" ]; then
  echo "FAIL: processes left running: $procs"
  for pid in $(echo "$procs" | cut -d' ' -f1); do kill "$pid" 2>/dev/null; done
  status=1
fi
[ "$status" -eq 0 ] && echo "ok: no session bus -> none launched, nothing written or left running"
exit "$status"

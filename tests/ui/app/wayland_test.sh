#!/usr/bin/env bash
# The program on a Wayland compositor: a headless weston with its own runtime
# folder, nothing of X11 in the environment.
#  1. The windows driven by clicks (SESSION, linked against the windows
#     library): a card drawn, the boxes shown, the candle playing, exit 0.
#  2. The real program on a deck: it must put up its titled window with a fixed
#     size and a painted buffer, and end with exit code 0 on SIGTERM.
# Neither may print Qt platform warnings. Skips (77) only when weston is
# missing or cannot start here.
# Usage: wayland_test.sh PROGRAM DECK_WRITER SESSION
set -u
program=$(realpath "$1")
writer=$(realpath "$2")
session=$(realpath "$3")

command -v weston >/dev/null 2>&1 || { echo "SKIP: weston is not installed"; exit 77; }

work=$(mktemp -d)
runtime="$work/runtime"
mkdir -m 700 "$runtime"
socket=wayland-ovlanta-test
weston_pid="" child=""
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" \
  --width=1280 --height=1024 --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "SKIP: weston could not start a headless compositor here:"
  tail -n 5 "$work/weston.log"
  exit 77
fi

unset DISPLAY
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland

# Qt's own complaints about the platform (positions, activation, protocols).
no_platform_warnings() {
  if grep -E '^(qt\.qpa|QWayland|Wayland does not)' "$1"; then
    fail "$2 printed platform warnings (above)"
  fi
}

# 1. The windows, clicked through.
timeout 120 "$session" >"$work/session.log" 2>&1
rc=$?
cat "$work/session.log"
[ "$rc" -eq 0 ] || fail "the window session ended with $rc"
no_platform_warnings "$work/session.log" "the window session"
echo "ok: window session on wayland"

# 2. The real program. WAYLAND_DEBUG shows what it asks of the compositor.
mkdir "$work/deck"
"$writer" "$work/deck" || fail "could not write the deck"
(cd "$work/deck" && WAYLAND_DEBUG=client exec "$program") >"$work/program.out" 2>"$work/program.log" &
child=$!
painted=""
for _ in $(seq 200); do
  kill -0 "$child" 2>/dev/null || break
  # A committed buffer on a surface after the titled toplevel exists.
  if grep -q 'xdg_toplevel@[0-9]*\.set_title("Ovlanta – (22) 00\.1")' "$work/program.log" &&
     grep -A3 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/program.log" | grep -q '\.commit()'; then
    painted=yes; break
  fi
  sleep 0.1
done
[ -n "$painted" ] || { tail -n 20 "$work/program.log"; fail "no titled window with a painted buffer"; }
min=$(grep -o 'xdg_toplevel@[0-9]*\.set_min_size([0-9]*, [0-9]*)' "$work/program.log" | tail -n1)
max=$(grep -o 'xdg_toplevel@[0-9]*\.set_max_size([0-9]*, [0-9]*)' "$work/program.log" | tail -n1)
[ -n "$min" ] && [ "${min#*set_min_size}" = "${max#*set_max_size}" ] ||
  fail "the window is not of fixed size (${min:-no minimum}, ${max:-no maximum})"
echo "ok: the program's window is up, painted, fixed at ${min#*set_min_size}"
sleep 1
kill -TERM "$child"
for _ in $(seq 200); do kill -0 "$child" 2>/dev/null || break; sleep 0.1; done
kill -0 "$child" 2>/dev/null && fail "the program did not end after SIGTERM"
wait "$child"; rc=$?; child=""
grep -v '^\[' "$work/program.log" >"$work/program.messages"
cat "$work/program.out" "$work/program.messages"
[ "$rc" -eq 0 ] || fail "the program ended with $rc after SIGTERM, expected 0"
no_platform_warnings "$work/program.messages" "the program"
echo "ok: the program ended with exit code 0"

# Sourced by the benchmark scripts.
#
# start_xvfb WHO GEOMETRY starts an X server of that screen size on a free
# display and exports DISPLAY once it answers; its pid is left in $xvfb for
# the caller's EXIT trap.
# -displayfd picks a free display, so parallel runs don't share a server.
# A loaded machine can take seconds to start it: wait up to 30 s for the
# display number rather than run the programs against no display at all.
start_xvfb() {
  local who=$1 geometry=$2 dfile display
  dfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.05; done
  display=$(head -1 "$dfile")
  rm -f "$dfile"
  [ -n "$display" ] || { echo "$who: Xvfb gave no display within 30 s"; exit 2; }
  export DISPLAY=:$display
  until xdotool getmouselocation >/dev/null 2>&1; do
    kill -0 "$xvfb" 2>/dev/null || { echo "$who: Xvfb ended"; exit 2; }
    sleep 0.05
  done
}

# stop PID ends a program the script started. It may have been started inside
# $(...), so this shell is not its parent: after the kill, wait until it is
# gone (or a zombie) before the next start.
stop() {
  local state
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  for _ in $(seq 100); do
    read -r state 2>/dev/null <"/proc/$1/stat" || break
    [[ $state == *") Z "* ]] && break
    sleep 0.05
  done
}

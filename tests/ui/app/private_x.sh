# Sourced by the tests that run the real program on an X server of their own.
# start_private_x starts Xvfb on a display it picks itself (-displayfd, so
# tests running side by side cannot race for one), waits until it answers,
# makes a work folder, and cleans both up on exit, with the program the test
# started as $child. Sets display, work, xvfb and child.
start_private_x() {
  work=$(mktemp -d)
  child=""
  # -noreset: the server would otherwise reset when the program, its last
  # client, quits, and the next start could meet it in the middle of that.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  trap private_x_cleanup EXIT
  for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb gave no display within 30 s"; exit 1; }
  display=":$(head -1 "$work/display")"
  for _ in $(seq 100); do DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

private_x_cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}

# Waits of the shell tests, each with a deadline well under ctest's, after which it says what it
# waited for and what it saw instead, so that a hang is a failure that says why.
#
#   with_display WxHxD COMMAND...       COMMAND under a virtual X server of its own
#   wait_for_file FILE PID WHAT [LOG]   until FILE has a line (a port file), PID still running
#   within SECONDS WHAT COMMAND...      COMMAND, ended after SECONDS
#
# Set VORN_WAIT_SCALE (a whole number, default 1) to stretch every deadline on a slow machine.

wait_scale="${VORN_WAIT_SCALE:-1}"

# Seconds of a deadline, stretched by VORN_WAIT_SCALE.
deadline_of() { echo $(($1 * wait_scale)); }

# A virtual display picked by the X server itself (-displayfd): parallel tests never race for a
# display number, as `xvfb-run -a` does, nor end up on another test's server.
with_display() {
  local screen="$1" dir xpid number="" status=0
  shift
  dir="$(mktemp -d)"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  local end=$((SECONDS + $(deadline_of 20)))
  while :; do
    # The server writes its number and a line feed once it accepts clients.
    if [ -s "$dir/display" ] && [ "$(tail -c 1 "$dir/display" | od -An -c | tr -d ' ')" = '\n' ]; then
      number="$(head -n 1 "$dir/display")"
      break
    fi
    if ! kill -0 "$xpid" 2>/dev/null; then
      echo "the virtual display did not start; Xvfb said: $(tail -n 5 "$dir/xvfb.log")" >&2
      rm -rf "$dir"
      return 125
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "the virtual display did not start within $(deadline_of 20) s; Xvfb said:" \
        "$(tail -n 5 "$dir/xvfb.log")" >&2
      kill "$xpid" 2>/dev/null || true
      rm -rf "$dir"
      return 125
    fi
    sleep 0.05
  done
  DISPLAY=":$number" XAUTHORITY=/dev/null "$@" || status=$?
  kill "$xpid" 2>/dev/null || true
  wait "$xpid" 2>/dev/null || true
  rm -rf "$dir"
  return "$status"
}

# Prints the first line of FILE once it is there; fails, saying so, when PID ends first or the
# deadline passes, with the last lines of LOG (what the process printed).
wait_for_file() {
  local file="$1" pid="$2" what="$3" log="${4:-}"
  local end=$((SECONDS + $(deadline_of 15)))
  while ! [ -s "$file" ]; do
    local why=""
    if ! kill -0 "$pid" 2>/dev/null; then
      why="$what ended before it wrote $file"
    elif [ "$SECONDS" -ge "$end" ]; then
      why="$what did not write $file within $(deadline_of 15) s"
    fi
    if [ -n "$why" ]; then
      echo "$why; it printed:" >&2
      [ -n "$log" ] && [ -f "$log" ] && tail -n 10 "$log" | sed 's/^/  | /' >&2
      return 1
    fi
    sleep 0.05
  done
  head -n 1 "$file"
}

# Runs COMMAND; one that has not ended after SECONDS is stopped (status 124) with a line saying
# what did not end.
within() {
  local seconds what status=0
  seconds="$(deadline_of "$1")"
  what="$2"
  shift 2
  timeout --kill-after=5 "$seconds" "$@" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "$what did not end within $seconds s and was stopped." >&2
  fi
  return "$status"
}

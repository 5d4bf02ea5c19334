# Checks on a CAD host's transcript for the shell tests. The sourcing script sets $work and
# $transcript; failures are counted in $failures and reported by finish.
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A failure after which the test cannot go on: ends it at once.
fail_now() {
  fail "$*"
  finish
}

expect_text() { grep -qF -- "$1" "$transcript" || fail "transcript lacks: $1"; }
expect_no_text() { if grep -qF -- "$1" "$transcript"; then fail "transcript holds: $1"; fi; }

# expect_in_order TEXT... : each text appears, after the one before it.
expect_in_order() {
  local rest
  rest="$(cat "$transcript")"
  for t in "$@"; do
    case "$rest" in
      *"$t"*) rest="${rest#*"$t"}" ;;
      *) fail "transcript lacks, in order: $t"; return ;;
    esac
  done
}

# Ends the test: "ok", or the transcript and the host's error output and status 1.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "--- transcript ---"
    cat "$transcript" 2>/dev/null || true
    echo "--- stderr ---"
    cat "$work/stderr.txt" 2>/dev/null || true
    exit 1
  fi
  echo "ok"
}

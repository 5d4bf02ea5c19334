# The newcomer's scripts with the programs they call replaced: scripts_test.sh CASE SOURCE_DIR
set -euo pipefail

case_name="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_in() { grep -qF -- "$2" "$1" || fail "$(basename "$1") lacks: $2"; }
expect_not_in() { if grep -qF -- "$2" "$1"; then fail "$(basename "$1") holds: $2"; fi; }

# fake NAME BODY: a program on $work/bin, which comes first on the PATH.
mkdir -p "$work/bin"
fake() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
export PATH="$work/bin:$PATH"

case "$case_name" in
  build_without_packages)
    # A fresh machine: the package manager knows none of the packages.
    fake dpkg-query 'exit 1'
    fake apt-get 'exit 1'
    fake cmake 'echo "cmake $*" >>"'"$work"'/cmake-calls"'
    status=0
    bash "$source_dir/scripts/build" debug >"$work/out.txt" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "scripts/build succeeded without its packages"
    expect_in "$work/out.txt" "Run scripts/deps first"
    expect_in "$work/out.txt" "cmake"
    [ ! -e "$work/cmake-calls" ] || fail "scripts/build ran cmake: $(cat "$work/cmake-calls")"
    ;;
  test_summary)
    # scripts/test in a tree of its own whose builds, tests and fuzzers are stand-ins.
    mkdir -p "$work/tree/scripts"
    cp "$source_dir/scripts/test" "$work/tree/scripts/test"
    printf '#!/usr/bin/env bash\nexit 0\n' >"$work/tree/scripts/deps"
    printf '#!/usr/bin/env bash\necho "building $1"\n[ "$1" != "${BROKEN_BUILD:-}" ]\n' \
      >"$work/tree/scripts/build"
    printf '#!/usr/bin/env bash\necho "--- fuzzing one"\necho "--- fuzzing two"\n' \
      >"$work/tree/scripts/fuzz"
    printf '#!/usr/bin/env bash\necho "cross-compiled"\n' >"$work/tree/scripts/wincheck"
    printf '#!/usr/bin/env bash\necho "under Wine"\necho "3 passed, 0 failed"\n' >"$work/tree/scripts/wintest"
    chmod +x "$work/tree/scripts/"*
    fake nproc 'echo 2'
    fake ctest 'cat <<OUT
Test project /tree/build/$2
      Start 1: a.one
      Start 2: a.two
1/3 Test #1: a.one ............   Passed    0.01 sec
      Start 3: a.three
2/3 Test #2: a.two ............***Failed    0.02 sec
FAIL: the second case went wrong
3/3 Test #3: a.three ..........   Passed    0.01 sec

67% tests passed, 1 tests failed out of 3

The following tests FAILED:
	  2 - a.two (Failed)
Errors while running CTest
OUT
exit 8'
    # Every suite counted; the failed test shown with its output, the passed ones only in the log.
    status=0
    BROKEN_BUILD=asan "$work/tree/scripts/test" >"$work/out.txt" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "scripts/test succeeded with failures"
    [ "$(tail -n 1 "$work/out.txt")" = "8 passed, 2 failed" ] ||
      fail "the last line is: $(tail -n 1 "$work/out.txt")"
    expect_in "$work/out.txt" "a.two ............***Failed"
    expect_in "$work/out.txt" "FAIL: the second case went wrong"
    expect_in "$work/out.txt" "sanitizer build ... FAILED"
    expect_not_in "$work/out.txt" "a.one"
    expect_not_in "$work/out.txt" "sanitizer tests"
    expect_in "$work/tree/build/test.log" "1/3 Test #1: a.one"
    expect_in "$work/tree/build/test.log" "building asan"
    # All passing.
    fake ctest 'printf "1/2 Test #1: a.one ...   Passed 0.01 sec\n2/2 Test #2: a.two ...   Passed 0.01 sec\n\n100%% tests passed, 0 tests failed out of 2\n"'
    status=0
    "$work/tree/scripts/test" >"$work/out.txt" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "scripts/test failed with everything passing: $(cat "$work/out.txt")"
    [ "$(tail -n 1 "$work/out.txt")" = "10 passed, 0 failed" ] ||
      fail "the last line is: $(tail -n 1 "$work/out.txt")"
    # A fuzzer that fails, a run that ctest cannot even start, and Windows tests that end without
    # their counts.
    printf '#!/usr/bin/env bash\necho "--- fuzzing one"\necho "fuzzer one failed"\nexit 1\n' \
      >"$work/tree/scripts/fuzz"
    printf '#!/usr/bin/env bash\necho "wine is missing"\nexit 1\n' >"$work/tree/scripts/wintest"
    fake ctest 'echo "No tests were found!!!"; exit 8'
    status=0
    "$work/tree/scripts/test" >"$work/out.txt" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "scripts/test succeeded with failures"
    [ "$(tail -n 1 "$work/out.txt")" = "1 passed, 4 failed" ] ||
      fail "the last line is: $(tail -n 1 "$work/out.txt")"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "--- output ---"
  cat "$work/out.txt"
  exit 1
fi
echo "ok"

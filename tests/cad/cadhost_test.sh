# cadhost driven by a script: cadhost_test.sh CASE CADHOST FIXTURE_FOLDER
set -euo pipefail

case_name="$1"
cadhost="$2"
fixtures="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WIN32_PREFIX="$work/prefix"
unset TMP TEMP
transcript="$work/transcript.txt"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run SCRIPT_TEXT [cadhost arguments...]: runs with the script and no terminal; keeps the exit code.
run() {
  local script="$1"
  shift
  printf '%s\n' "$script" >"$work/run.scr"
  set +e
  "$cadhost" "$@" --script "$work/run.scr" --transcript "$transcript" </dev/null \
    >"$work/stdout.txt" 2>"$work/stderr.txt"
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "cadhost exited with $status"
}

expect_transcript() {
  if ! diff -u <(printf '%s' "$1") "$transcript" >"$work/diff.txt"; then
    fail "transcript differs:"
    cat "$work/diff.txt"
  fi
}

expect_text() { grep -qF -- "$1" "$transcript" || fail "transcript lacks: $1"; }
expect_no_text() { if grep -qF -- "$1" "$transcript"; then fail "transcript holds: $1"; fi; }

windows() { printf 'Z:%s' "$1" | tr '/' '\\'; }

case "$case_name" in
  unknown_command)
    run $'foo\n_Bar.x\n\nQUIT\nfoo'
    expect_transcript $'Command: foo\nUnknown command "FOO".\nCommand: _Bar.x\nUnknown command "_BAR.X".\nCommand: \nCommand: QUIT\n'
    # Script answers are echoed on the terminal too, so both read the same.
    diff -u "$transcript" "$work/stdout.txt" || fail "terminal and transcript differ"
    ;;
  arx_load_unload)
    win="$(windows "$fixtures/ArxCmdFixture.arx")"
    run "ARX
load
$win
fixhello
arx
?
ARX
U
arxcmdfixture
FIXHELLO"
    expect_transcript "Command: ARX
Enter an option [?/Load/Unload]: load
Runtime extension file: $win
ArxCmdFixture: loaded.
ArxCmdFixture.arx successfully loaded.
Command: fixhello
Hello from the fixture.
Command: arx
Enter an option [?/Load/Unload]: ?
Loaded runtime extension programs:
  ArxCmdFixture.arx
Command: ARX
Enter an option [?/Load/Unload]: U
Enter ARX file name to unload: arxcmdfixture
ArxCmdFixture: unloading.
ArxCmdFixture.arx successfully unloaded.
Command: FIXHELLO
Unknown command \"FIXHELLO\".
Command: 
"
    ;;
  locked_unload)
    run $'ARX\nUnload\nArxLockedFixture.ARX\nFIXLOCKED' --load "$fixtures/ArxLockedFixture.arx"
    expect_transcript "ArxLockedFixture: loaded.
Command: ARX
Enter an option [?/Load/Unload]: Unload
Enter ARX file name to unload: ArxLockedFixture.ARX
Unable to unload ArxLockedFixture.arx: the application is locked.
Command: FIXLOCKED
The locked fixture runs.
Command: 
ArxLockedFixture: unloading.
"
    ;;
  load_failures)
    printf 'not a module' >"$work/Junk.arx"
    run "ARX
L
$(windows "$work/Junk.arx")
ARX
L
$fixtures/ArxNoVersion.arx
ARX
Frobnicate
L
$fixtures/ArxFailInit.arx" --load "$fixtures/Missing.arx" --load "$fixtures/ArxCmdFixture.arx"
    expect_text "Unable to load $(windows "$fixtures/Missing.arx"): the file was not found."
    expect_text "ArxCmdFixture: loaded."
    expect_text "Unable to load $(windows "$work/Junk.arx"): it is not a loadable module"
    expect_text "Unable to load $(windows "$fixtures/ArxNoVersion.arx"): it does not export acrxGetApiVersion."
    expect_text $'Enter an option [?/Load/Unload]: Frobnicate\nInvalid option keyword.\nEnter an option [?/Load/Unload]: L\n'
    expect_text $'ArxFailInit: refusing to start.\nUnable to load '"$(windows "$fixtures/ArxFailInit.arx")"': its initialisation failed.'
    expect_no_text "successfully loaded"
    ;;
  message_box_answer)
    run $'FIXASK\nn\nFIXASK\nYES\nFIXASK' --load "$fixtures/ArxCmdFixture.arx"
    expect_text "Continue with the fixture?"
    grep -c "The answer was No." "$transcript" | grep -qx 2 || fail "two boxes answered No"
    grep -c "The answer was Yes." "$transcript" | grep -qx 1 || fail "one box answered Yes"
    # The last box met the end of the script and took its Escape answer.
    expect_text $'The answer was Yes.\nCommand: FIXASK\n'
    ;;
  queued_input)
    run $'FIXQUEUE\nFIXHELLO' --load "$fixtures/ArxCmdFixture.arx"
    expect_text $'Command: FIXQUEUE\nCommand: FIXHELLO\nHello from the fixture.\nCommand: FIXNAME\nYour name: Queued Person\nHello, Queued Person.\nCommand: FIXHELLO\nHello from the fixture.\n'
    ;;
  startup_load)
    # A module that loads another while it starts; Windows path with back slashes; shutdown
    # unloads in reverse load order.
    run 'ARX
?' --load "$(windows "$fixtures/ArxChainFixture.arx")"
    expect_transcript "ArxCmdFixture: loaded.
ArxChainFixture: neighbour loaded.
Command: ARX
Enter an option [?/Load/Unload]: ?
Loaded runtime extension programs:
  ArxChainFixture.arx
  ArxCmdFixture.arx
Command: 
ArxCmdFixture: unloading.
ArxChainFixture: unloading.
"
    ;;
  options)
    "$cadhost" --help >"$work/help.txt" || fail "--help failed"
    grep -q "^Usage: cadhost" "$work/help.txt" || fail "--help shows no usage"
    check_refusal() {
      local expected="$1"
      shift
      set +e
      "$cadhost" "$@" </dev/null >/dev/null 2>"$work/err.txt"
      local s=$?
      set -e
      [ "$s" -eq 2 ] || fail "$* exited with $s, not 2"
      grep -qF -- "$expected" "$work/err.txt" || fail "$* said: $(cat "$work/err.txt")"
    }
    check_refusal "the gtk user interface is not available yet" --ui gtk
    check_refusal "drawing files are not supported yet" plan.dxf
    check_refusal "drawing files are not supported yet" --save out.dxf
    check_refusal "unknown option --bogus" --bogus
    check_refusal "the option --load needs a value" --load
    check_refusal "cannot read the script" --script "$work/none.scr"
    check_refusal "cannot write the transcript" --transcript "$work/no/such/folder/t.txt"
    # Without a script, standard input is the input.
    out="$(printf 'bogus\nQUIT\n' | "$cadhost")" || fail "piped input failed"
    [ "$out" = $'Command: bogus\nUnknown command "BOGUS".\nCommand: QUIT' ] || fail "piped input gave: $out"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "--- transcript ---"
  cat "$transcript" 2>/dev/null || true
  echo "--- stderr ---"
  cat "$work/stderr.txt" 2>/dev/null || true
  exit 1
fi
echo "ok"

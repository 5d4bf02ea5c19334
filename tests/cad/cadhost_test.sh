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
# shellcheck source=../support/transcript_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/transcript_checks.sh"

# [want=STATUS] run SCRIPT_TEXT [cadhost arguments...]: runs with the script and no terminal;
# keeps the exit code, which must be STATUS (default 0).
run() {
  local script="$1"
  shift
  printf '%s\n' "$script" >"$work/run.scr"
  set +e
  "$cadhost" "$@" --script "$work/run.scr" --transcript "$transcript" </dev/null \
    >"$work/stdout.txt" 2>"$work/stderr.txt"
  status=$?
  set -e
  [ "$status" -eq "${want:-0}" ] || fail "cadhost exited with $status, not ${want:-0}"
}

expect_transcript() {
  if ! diff -u <(printf '%s' "$1") "$transcript" >"$work/diff.txt"; then
    fail "transcript differs:"
    cat "$work/diff.txt"
  fi
}


windows() { printf 'Z:%s' "$1" | tr '/' '\\'; }

case "$case_name" in
  unknown_command)
    # Escape (or *Cancel*) at an idle prompt cancels nothing and says so.
    run $'foo\n_Bar.x\n\n*Cancel*\nQUIT\nfoo'
    expect_transcript $'Command: foo\nUnknown command "FOO".\nCommand: _Bar.x\nUnknown command "_BAR.X".\nCommand: \nCommand: *Cancel*\n*Cancel*\nCommand: QUIT\n'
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
    want=5 run "ARX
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
      local status="$1" expected="$2"
      shift 2
      set +e
      "$cadhost" "$@" </dev/null >/dev/null 2>"$work/err.txt"
      local s=$?
      set -e
      [ "$s" -eq "$status" ] || fail "$* exited with $s, not $status"
      grep -qF -- "$expected" "$work/err.txt" || fail "$* said: $(cat "$work/err.txt")"
    }
    # Without a display the window cannot open; that is said, not taken for the console.
    DISPLAY= check_refusal 1 "the gtk user interface cannot start: no display is set" --ui gtk
    head -n 1 "$work/err.txt" | grep -q "no display is set" || fail "the missing display is not said first: $(cat "$work/err.txt")"
    grep -q -- "--save FILE" "$work/help.txt" || fail "--help does not show --save"
    check_refusal 2 "unknown option --bogus" --bogus
    check_refusal 2 "the option --load needs a value" --load
    check_refusal 3 "cannot read the script" --script "$work/none.scr"
    check_refusal 6 "cannot write the transcript" --transcript "$work/no/such/folder/t.txt"
    # Without a script, standard input is the input.
    out="$(printf 'bogus\nQUIT\n' | "$cadhost")" || fail "piped input failed"
    [ "$out" = $'Command: bogus\nUnknown command "BOGUS".\nCommand: QUIT' ] || fail "piped input gave: $out"
    ;;
  drawing_save)
    # A drawing given by its Windows path is read at start and written by --save at QUIT, with
    # its handles, extended data and the entities the database does not model.
    printf '%s\n' 0 SECTION 2 HEADER 9 '$ACADVER' 1 AC1015 9 '$HANDSEED' 5 100 \
      9 '$PROJECTNAME' 1 'project.xml' 0 ENDSEC 0 SECTION 2 TABLES \
      0 TABLE 2 APPID 5 9 330 0 100 AcDbSymbolTable 70 1 \
      0 APPID 5 13 330 9 100 AcDbSymbolTableRecord 100 AcDbRegAppTableRecord 2 ZENTIVO 70 0 \
      0 ENDTAB 0 ENDSEC 0 SECTION 2 ENTITIES \
      0 LINE 5 2A 100 AcDbEntity 8 0 100 AcDbLine 10 1.0 20 2.0 30 0.0 11 4.0 21 6.0 31 0.0 \
      1001 ZENTIVO 1000 'Pipe DN20' 1070 7 \
      0 ARC 5 2B 100 AcDbEntity 8 0 100 AcDbCircle 10 0.0 20 0.0 30 0.0 40 1.5 100 AcDbArc \
      50 0.0 51 90.0 0 ENDSEC 0 EOF >"$work/plan.dxf"
    run 'QUIT' --save "$work/out.dxf" "$(windows "$work/plan.dxf")"
    expect_transcript "Command: QUIT
Drawing saved to $work/out.dxf.
"
    out="$(cat "$work/out.dxf")"
    for kept in $'  0\nLINE\n  5\n2A\n' $'1001\nZENTIVO\n1000\nPipe DN20\n1070\n7\n' \
                $'  0\nARC\n  5\n2B\n' $' 51\n90.0\n' $'$PROJECTNAME\n  1\nproject.xml\n' \
                $'  2\n*Model_Space\n' $'  0\nEOF'; do
      [[ "$out" == *"$kept"* ]] || fail "the saved drawing lacks: $kept"
    done
    # What was saved reads back and saves the same again.
    run '' --save "$work/again.dxf" "$work/out.dxf"
    cmp -s "$work/out.dxf" "$work/again.dxf" || fail "saving the saved drawing changed it"
    # Without a drawing the session has an empty one, which saves as a readable file.
    run '' --save "$work/new.dxf"
    run '' --save "$work/new2.dxf" "$work/new.dxf"
    expect_no_text "Cannot open drawing"
    grep -q "^\*Model_Space$" "$work/new.dxf" || fail "the new drawing has no model space"
    ;;
  drawing_errors)
    # A drawing that cannot be read ends the session before the script or a save can run.
    want=4 run 'QUIT' --load "$fixtures/ArxCmdFixture.arx" "$work/none.dxf"
    expect_transcript "Cannot open drawing $work/none.dxf: the file was not found.
"
    printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n' >"$work/bad.dxf"
    cp "$work/bad.dxf" "$work/kept.dxf"
    want=4 run '' "$work/bad.dxf" --save "$work/bad.dxf"
    expect_transcript "Cannot open drawing $work/bad.dxf: line 8: group 10 needs a number, but the line holds \"abc\".
"
    cmp -s "$work/bad.dxf" "$work/kept.dxf" || fail "the drawing that could not be read was written over"
    set +e
    "$cadhost" --save "$work/no/such/folder/out.dxf" --script /dev/null --transcript "$transcript" \
      </dev/null >/dev/null 2>&1
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "a failed save exited with $status, not 1"
    expect_text "Cannot save the drawing to $work/no/such/folder/out.dxf: "
    ;;
  exit_status)
    # What stopped a session, told apart by the exit status. A module that ARX Load cannot load
    # is a person's error at the prompt, not the program's.
    printf 'QUIT\n' >"$work/quit.scr"
    printf 'ARX\nL\nMissing.arx\n' >"$work/arxload.scr"
    printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n' >"$work/bad.dxf"
    while read -r expected args; do
      set +e
      # shellcheck disable=SC2086 # the arguments of the case are words without blanks
      "$cadhost" $args </dev/null >/dev/null 2>&1
      s=$?
      set -e
      [ "$s" -eq "$expected" ] || fail "cadhost $args exited with $s, not $expected"
    done <<CASES
0 --script $work/quit.scr
0 --script $work/arxload.scr
1 --script $work/quit.scr --save $work/no/such/folder/out.dxf
2 --bogus
3 --script $work/none.scr
4 --script $work/quit.scr $work/none.dxf
4 --script $work/quit.scr $work/bad.dxf
5 --script $work/quit.scr --load $fixtures/Missing.arx
5 --script $work/quit.scr --load $fixtures/ArxFailInit.arx --load $fixtures/ArxCmdFixture.arx
5 --script $work/quit.scr --load $fixtures/Missing.arx --save $work/no/such/folder/out.dxf
6 --script $work/quit.scr --transcript $work/no/such/folder/t.txt
CASES
    "$cadhost" --help | grep -q "^  5  a module given with --load" || fail "--help does not say the codes"
    ;;
  start_folder)
    # The first module makes its own folder the current one, as the plug-in's main module does;
    # every relative path of the command line, and ARX Load's, still starts where cadhost did.
    mkdir -p "$work/start/mods" "$work/start/more" "$work/start/plans"
    cp "$fixtures/ArxChdirFixture.arx" "$fixtures/ArxCmdFixture.arx" "$work/start/mods/"
    cp "$fixtures/ArxLockedFixture.arx" "$work/start/more/"
    printf '%s\n' 0 SECTION 2 ENTITIES 0 LINE 5 2A 8 0 10 1.0 20 2.0 30 0.0 11 4.0 21 6.0 31 0.0 \
      0 ENDSEC 0 EOF >"$work/start/plans/plan.dxf"
    printf 'ARX\nL\nmore/ArxLockedFixture.arx\nARX\n?\n' >"$work/start/run.scr"
    set +e
    (cd "$work/start" && "$cadhost" --load mods/ArxChdirFixture.arx --load 'mods\ArxCmdFixture.arx' \
      --script ./run.scr --transcript t.txt --save saved.dxf 'plans\plan.dxf' </dev/null \
      >"$work/stdout.txt" 2>"$work/stderr.txt")
    status=$?
    set -e
    [ "$status" -eq 0 ] || fail "cadhost exited with $status"
    transcript="$work/start/t.txt"
    expect_in_order "ArxChdirFixture: in its own folder." "ArxCmdFixture: loaded." \
      "ArxLockedFixture.arx successfully loaded." \
      $'  ArxChdirFixture.arx\n  ArxCmdFixture.arx\n  ArxLockedFixture.arx\n' \
      "Drawing saved to $work/start/saved.dxf."
    grep -q "^2A$" "$work/start/saved.dxf" || fail "the drawing was not read or not saved beside the script"
    [ ! -e "$work/start/mods/saved.dxf" ] || fail "the drawing was saved in the module's folder"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

finish

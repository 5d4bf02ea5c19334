# The whole command run once for every N of every kind of call that the Windows personality can
# fail on purpose (WIN32_FAULT=KIND:N), each run checked: no crash, no sanitizer report, an end
# that the run's own output explains, no file of the session left behind, the drawing as it was
# and the project either as it was or whole. Sourced by the tests/plugin/faults_*.sh cases after
# lib.sh; each case defines fault_prepare (fresh files and prefix for one run) and calls
# fault_scenario. VORN_FAULTS_FULL=1 runs every N of every kind; otherwise a kind with more calls
# than the case's sample size runs at that many N spread over its calls, first and last among
# them, so that the suite stays quick. Each kind prints one row: scenario, kind, calls the whole
# command makes, runs, clean endings.

kinds_all=(file-create file-write file-rename file-delete registry-write heap-alloc cotaskmem-alloc global-alloc
           internet-open internet-read)

# The N to fail among `calls` calls: all, or `sample` of them spread evenly.
fault_points() {
  local calls="$1" sample="$2"
  [ "$sample" -gt 0 ] || return 0
  if [ "${VORN_FAULTS_FULL:-0}" = 1 ] || [ "$calls" -le "$sample" ]; then
    seq 1 "$calls"
    return
  fi
  local i
  for ((i = 0; i < sample; i++)); do echo $((1 + i * (calls - 1) / (sample - 1))); done | uniq
}

# One run of cadhost with the fault switch $1 (empty: none); its status in $fault_status.
fault_run() {
  local switch="$1"
  shift
  fault_status=0
  local runner=()
  if [ "${display:-0}" = 1 ]; then runner=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"); fi
  WIN32_FAULT="$switch" WIN32_FAULT_REPORT="$work/report" LSAN_OPTIONS="$(page_engine_lsan_options)" \
    timeout "${VORN_FAULT_RUN_SECONDS:-100}" "${runner[@]}" "$cadhost" "$@" --script "$work/run.scr" --transcript "$transcript" \
    </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt" || fault_status=$?
}

# What is wrong with the run that failed $1 (empty when it ended cleanly), one line per finding.
fault_findings() {
  local switch="$1"
  # A session that could not save the drawing says so and ends with status 1; any other status
  # is a crash, a time-out or a start that failed without a word.
  case "$fault_status" in
    0) ;;
    1) grep -q "could not be saved\|cannot be saved\|Cannot save" "$work/stderr.txt" "$transcript" 2>/dev/null ||
         echo "status 1 without a message" ;;
    # A module of --load that cannot start says why and the session goes on without it.
    5) grep -q "Unable to load" "$transcript" || echo "status 5 without a message" ;;
    *) echo "status $fault_status" ;;
  esac
  if grep -q "Sanitizer\|runtime error:\|terminate called\|Segmentation\|Aborted" "$work/stderr.txt"; then
    echo "stderr: $(grep -m1 "Sanitizer\|runtime error:\|terminate called\|Segmentation\|Aborted" "$work/stderr.txt")"
  fi
  if [ -n "$switch" ] && ! grep -q "^failed " "$work/report" 2>/dev/null; then echo "the fault was not made"; fi
  local left
  left="$(find "$WIN32_PREFIX" -iname 'Vor*' 2>/dev/null | head -3)"
  [ -z "$left" ] || echo "left behind: $left"
  cmp -s "$sample/ground.dxf" "$work/sample/ground.dxf" || echo "the drawing changed"
  python3 - "$work/sample/sample.epj" "$work/sample.epj.before" "$work/saved.dxf" <<'PY' || echo "the project or the saved drawing is not whole"
import sys, os, xml.etree.ElementTree as ET
project, before, saved = sys.argv[1:4]
if open(project, 'rb').read() != open(before, 'rb').read():
    ET.parse(project)  # changed: it must still be a whole project
if os.path.exists(saved):
    lines = [l.strip() for l in open(saved, 'rb').read().decode('latin-1').splitlines()]
    assert lines and lines[-1] == 'EOF', 'the saved drawing is cut'
PY
}

# fault_scenario NAME SAMPLE SCRIPT_TEXT [cadhost arguments...]
fault_scenario() {
  local name="$1" sampleSize="$2" script="$3"
  shift 3
  printf '%s\n' "$script" > "$work/run.scr"
  fault_prepare
  fault_run "" "$@"
  local clean
  clean="$(fault_findings "")"
  [ -z "$clean" ] || fail "$name without a fault: $clean"
  cp "$work/report" "$work/counts"
  local kind calls n runs cleanRuns findings
  for kind in "${kinds_all[@]}"; do
    calls="$(awk -v k="$kind" '$1 == k { print $2 }' "$work/counts")"
    runs=0
    cleanRuns=0
    local size="$sampleSize"
    # Memory runs out rarely, and where it does the paths are the least tried: every N of them.
    case "$kind" in *-alloc) size=1000 ;; esac
    # A case may leave the other kinds to the full run ($fault_only_kinds: the kinds it always runs).
    if [ "${VORN_FAULTS_FULL:-0}" != 1 ] && [ -n "${fault_only_kinds:-}" ] && [[ " $fault_only_kinds " != *" $kind "* ]]; then
      size=0
    fi
    for n in $(fault_points "${calls:-0}" "$size"); do
      fault_prepare
      fault_run "$kind:$n" "$@"
      runs=$((runs + 1))
      findings="$(fault_findings "$kind:$n")"
      if [ -z "$findings" ]; then
        cleanRuns=$((cleanRuns + 1))
      else
        fail "$name, $kind:$n: $(echo "$findings" | tr '\n' ';')"
        if [ -n "${VORN_FAULTS_KEEP:-}" ]; then
          mkdir -p "$VORN_FAULTS_KEEP/$name-$kind-$n"
          cp "$transcript" "$work/stderr.txt" "$VORN_FAULTS_KEEP/$name-$kind-$n/" 2>/dev/null || true
        fi
      fi
    done
    printf 'faults: | %s | %s | %s | %s | %s |\n' "$name" "$kind" "${calls:-0}" "$runs" "$cleanRuns"
  done
}

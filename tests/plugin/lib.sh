# Shared steps of the plug-in's integration tests: a fresh folder and prefix, running the CAD
# host on a script, and checks on its transcript.
set -euo pipefail

build="${VORN_BUILD_DIR:?VORN_BUILD_DIR must name the build tree}"
cadhost="$build/bin/cadhost"
plugin="$build/plugin"
work="$(mktemp -d)"
# The servers a case starts (below), stopped when it ends.
server_pid="" vornweb_pid="" holder_pid=""
stop_servers() {
  local pid
  for pid in "$server_pid" "$vornweb_pid" "$holder_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
}
trap 'stop_servers; rm -rf "$work"' EXIT
export WIN32_PREFIX="$work/prefix"
unset TMP TEMP
transcript="$work/transcript.txt"
# shellcheck source=../support/transcript_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/transcript_checks.sh"
# shellcheck source=../support/waits.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/waits.sh"

# The leak checker's options for a run (the sanitizer tests set LSAN_OPTIONS): with the page engine
# (display=1) without the thread-local storage, which the checker cannot read there, and with the
# suppressions that this asks for (tests/support/lsan_page_engine.supp says why).
page_engine_lsan_options() {
  if [ -n "${LSAN_OPTIONS:-}" ] && [ "${display:-0}" = 1 ]; then
    echo "suppressions=${VORN_SOURCE_DIR}/tests/support/lsan_page_engine.supp:use_tls=0"
  else
    echo "${LSAN_OPTIONS:-}"
  fi
}

# [want=STATUS] [display=1] [screen=WxHxD] run_cad SCRIPT_TEXT [cadhost arguments...]: cadhost
# must exit with STATUS (default 0) within a minute. With display=1 it runs under a virtual
# display of its own (1280 x 1024 unless screen says otherwise), which the web browser's page
# engine needs.
run_cad() {
  local script="$1" status=0
  shift
  printf '%s\n' "$script" > "$work/run.scr"
  local runner=()
  if [ "${display:-0}" = 1 ]; then runner=(with_display "${screen:-1280x1024x24}"); fi
  LSAN_OPTIONS="$(page_engine_lsan_options)" "${runner[@]}" within 60 cadhost "$cadhost" "$@" \
    --script "$work/run.scr" --transcript "$transcript" </dev/null >"$work/stdout.txt" \
    2>"$work/stderr.txt" || status=$?
  if [ "$status" -ne "${want:-0}" ]; then
    echo "cadhost exited with $status, not ${want:-0}"; cat "$work/stderr.txt"; failures=$((failures + 1))
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      echo "--- the transcript's last lines when it was stopped ---"; tail -n 15 "$transcript" 2>/dev/null
    fi
  fi
}

# The Windows form of a Unix path, upper-cased as the loader prints it.
windows_upper() {
  printf 'Z:%s' "$1" | tr '/' '\\' | tr '[:lower:]' '[:upper:]'
}

# A plug-in folder of our own: copies of the modules from the build tree, except the names given.
copy_plugin_folder() {
  local target="$1"
  shift
  mkdir -p "$target"
  cp "$plugin"/* "$target"/
  for skip in "$@"; do rm -f "$target/$skip"; done
}

zentivo="$build/host/Zentivo.arx"
reg_tool="$build/bin/reg"
sample="${VORN_SOURCE_DIR:?VORN_SOURCE_DIR must name the source tree}/data/sample"

# A copy of the sample project and drawings that a run may change.
copy_sample() {
  mkdir -p "$work/sample"
  find "$sample" -maxdepth 1 -type f -exec cp {} "$work/sample"/ \;
}

# Temporary folders of plug-in sessions left under the personality's prefix.
leftover_session_folders() {
  find "$WIN32_PREFIX" -type d -iname 'Vor*' 2>/dev/null || true
}

# A loopback web server on a free port serving the folder $1; sets $server_port. Stopped when the
# case ends.
start_loopserve() {
  local root="$1"
  rm -f "$work/port"
  "$build/bin/loopserve" --root "$root" --port-file "$work/port" >"$work/loopserve.txt" 2>&1 &
  server_pid=$!
  server_port="$(wait_for_file "$work/port" "$server_pid" loopserve "$work/loopserve.txt")" ||
    fail_now "the loopback server did not start"
}

# A plug-in folder of our own in local-data mode: the modules, and in its "Vornweb" folder the
# sample result with its addresses turned to the loopback server ($server_port).
# local_data_plugin FOLDER [sed expressions applied to the result]...
local_data_plugin() {
  local target="$1"
  shift
  copy_plugin_folder "$target"
  mkdir -p "$target/Vornweb"
  sed -e "s#http://localhost:8460/vh/TempFiles/#http://127.0.0.1:$server_port/#g" "$@" \
    "$sample/Vornweb/output.xml" > "$target/Vornweb/output.xml"
}

# The configurator server vornweb on a free loopback port, with its results in the case's folder;
# sets $vornweb_port and $site (its /vh address, https with --tls-cert among the options given).
# Stopped when the case ends, or by stop_vornweb.
start_vornweb() {
  local scheme=http
  case " $* " in *" --tls-cert "*) scheme=https ;; esac
  rm -f "$work/vornweb.port"
  "$build/bin/vornweb" --listen 127.0.0.1:0 --data "$build/data" --results "$work/results" \
    --port-file "$work/vornweb.port" "$@" >"$work/vornweb.txt" 2>&1 &
  vornweb_pid=$!
  vornweb_port="$(wait_for_file "$work/vornweb.port" "$vornweb_pid" vornweb "$work/vornweb.txt")" ||
    fail_now "vornweb did not start"
  site="$scheme://127.0.0.1:$vornweb_port/vh"
}

stop_vornweb() {
  kill "$vornweb_pid" 2>/dev/null || true
  wait "$vornweb_pid" 2>/dev/null || true
}

# A certificate authority of the case's own in $work/tls (authority.pem), trusted by the prefix
# the way an administrator adds one: its file in the prefix's certificate folder.
make_test_authority() {
  mkdir -p "$work/tls" "$WIN32_PREFIX/certificates"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=Vornweb Test Authority" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout "$work/tls/authority.key" -out "$work/tls/authority.pem" 2>/dev/null || fail "no test authority"
  cp "$work/tls/authority.pem" "$WIN32_PREFIX/certificates/"
}

# issue_certificate NAME SUBJECT_ALT_NAMES: $work/tls/NAME.pem (with the authority's) and NAME.key.
issue_certificate() {
  local name="$1" names="$2"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=$name" \
    -keyout "$work/tls/$name.key" -out "$work/tls/$name.csr" 2>/dev/null || fail "no key for $name"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$names" > "$work/tls/$name.ext"
  openssl x509 -req -in "$work/tls/$name.csr" -CA "$work/tls/authority.pem" -CAkey "$work/tls/authority.key" \
    -CAcreateserial -days 1 -extfile "$work/tls/$name.ext" -out "$work/tls/$name.pem" 2>/dev/null \
    || fail "no certificate for $name"
  cat "$work/tls/authority.pem" >> "$work/tls/$name.pem"
}

# A loopback port that refuses every connection, held for the whole case: bound and never
# listening, so that no other test's server (one that never answers, say) can take it in the
# meantime, as it could take a port freed by a stopped server. Sets $dead_port.
reserve_dead_port() {
  rm -f "$work/dead.port"
  python3 -c 'import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
open(sys.argv[1], "w").write("%d\n" % s.getsockname()[1])
time.sleep(600)' "$work/dead.port" &
  holder_pid=$!
  dead_port="$(wait_for_file "$work/dead.port" "$holder_pid" "the port holder")" ||
    fail_now "no port could be held"
}

# The plug-in's two configurator addresses in the registry: the page $1, the result prefix $2.
set_configurator() {
  local key='HKCU\Software\Vornhale\Vornweb\General\Settings'
  "$reg_tool" add "$key" /v ConfiguratorUrl /t REG_SZ /d "$1" /f >/dev/null
  "$reg_tool" add "$key" /v ConfiguratorResponseUrl /t REG_SZ /d "$2" /f >/dev/null
}

# The web browser object registered in the case's prefix, from the module $1 (default the build's).
register_browser() {
  "$build/bin/regsvr32" "${1:-$build/host/WebBrowser.dll}" >/dev/null || fail "regsvr32 failed"
}

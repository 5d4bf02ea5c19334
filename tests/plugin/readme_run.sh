# The README's run by hand, pasted as a newcomer would: its one block of commands runs as it
# stands, with stage/ standing for the build tree and the configurator on a free port in place of
# 8460 (the registry values point the plug-in there); the vessel is placed and the picture drawn.
source "$VORN_TEST_LIB"
source_dir="$VORN_SOURCE_DIR"

# The block under the section's heading, up to its closing fence.
block="$(awk '/^## A run by hand$/{inside=1; next} inside && /^## /{exit}
  inside && /^```$/{fence++; if (fence == 2) exit; next} inside && fence == 1' "$source_dir/README.md")"
[ -n "$block" ] || fail_now "README.md has no block of commands under \"A run by hand\""
for step in 'export WIN32_PREFIX=' 'stage/bin/regsvr32 stage/host/WebBrowser.dll' 'stage/bin/vornweb --listen' \
  'xvfb-run -a stage/bin/cadhost' 'stage/bin/cadhost --plot'; do
  grep -qF -- "$step" <<<"$block" || fail "the run by hand lacks: $step"
done

# stage/ as scripts/build stages it, from the build tree.
mkdir -p "$work/tree/stage/data"
for part in bin host plugin; do ln -s "$build/$part" "$work/tree/stage/$part"; done
cp -r "$source_dir/data/house" "$work/tree/stage/data/house"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
key='HKCU\Software\Vornhale\Vornweb\General\Settings'
point="stage/bin/reg add '$key' /v ConfiguratorUrl /t REG_SZ /d http://127.0.0.1:$port/vh/Dialogs/FamilySelection.aspx /f
stage/bin/reg add '$key' /v ConfiguratorResponseUrl /t REG_SZ /d http://127.0.0.1:$port/vh/TempFiles/ /f"
{
  # The server goes however the run ends.
  printf 'set -e\ntrap '"'"'kill $(jobs -p) 2>/dev/null || true'"'"' EXIT\n'
  # The registry values right after the prefix is chosen; the server on the free port.
  while IFS= read -r line; do
    printf '%s\n' "${line//127.0.0.1:8460/127.0.0.1:$port}"
    case "$line" in export\ WIN32_PREFIX=*) printf '%s\n' "$point" ;; esac
  done <<<"$block"
} >"$work/run.sh"
# The block's own prefix (mktemp) inside the case's folder.
mkdir -p "$work/tmp"
display=1
(cd "$work/tree" && TMPDIR="$work/tmp" LSAN_OPTIONS="$(page_engine_lsan_options)" within 100 "the run by hand" \
  bash "$work/run.sh") >"$work/run.txt" 2>&1 ||
  fail "the run by hand failed: $(tail -5 "$work/run.txt")"
grep -qF "ZENTOTPX: The product VORN1 (VX-EVN, size 2: EV-N 12, 12 l) is placed and connected" "$work/run.txt" ||
  fail "the run by hand placed no vessel: $(grep -i 'error\|warning' "$work/run.txt" | head -5)"
[ -s "$work/tree/build/try/after.png" ] || fail "the run by hand drew no picture"
[ -s "$work/tree/build/try/house/house VORN1 sizing.pdf" ] || fail "the run by hand saved no sizing report"
finish

# A project written by tools/zentsample --parts (what the benchmarks run on): the host reads it
# with the chained pipes in the return of HS1, and the whole command places the vessel on it.
source "$VORN_TEST_LIB"

parts=40
python3 "$VORN_SOURCE_DIR/tools/zentsample/make_sample.py" --parts "$parts" --out "$work/large" >/dev/null ||
  fail_now "the generator failed"
grep -q '<Drawing File="upper.dxf"' "$work/large/sample.epj" || fail "the project lacks its drawings"
# The sample's own drawings and project, with the pipes added to the ground floor only.
cmp -s "$sample/upper.dxf" "$work/large/upper.dxf" || fail "the upper drawing is not the sample's"

# Each chained pipe is 100 mm of 15 mm: HS1 holds the sample's water and theirs.
run_cad $'ZENTATT\n10A\n/Part/SystemVolume/mm3\nZENTATT\n1027\n/Part/Connection[1]/ConnectedTo\nQUIT' \
  --load "$zentivo" "$work/large/ground.dxf"
volume="$(sed -n 's#.*/Part/SystemVolume/mm3 = ##p' "$transcript" | head -1)"
python3 - "$volume" "$parts" <<'EOF' || fail "HS1 holds $volume mm3"
import math, sys
volume, parts = float(sys.argv[1]), int(sys.argv[2])
expected = 56734632.2 + parts * 100 * math.pi * 7.5 ** 2
sys.exit(0 if abs(volume - expected) < 1 else 1)
EOF
expect_text "/Part/Connection[1]/ConnectedTo = 0"  # the last pipe's far end is open
expect_no_text "is left out"

start_loopserve "$build/data"
local_data_plugin "$work/plugin"
run_cad $'VORN_expves\n104\n5200,1000\nQUIT' --load "$zentivo" --load "$work/plugin/Vornhale_Load_R18_x64.arx" \
  "$work/large/ground.dxf"
expect_in_order "Vornhale: Select return pipe:104" "Vornhale Zentivo plugin: Local data used." \
  "ZENTOTPX: The product VORN4 (VX-EVN, size 2" "is placed and connected: the pipe 104 is split into 104 and"
finish

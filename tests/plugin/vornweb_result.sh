# The plug-in with the configurator server vornweb on loopback. With the configurator's addresses
# in the registry the settings are read without a "missing" line and, until the dialog exists,
# the run ends after the pick. The result that a choice in vornweb's page publishes, placed as the
# local result, is taken by the plug-in: the product files come from vornweb, the host registers
# the product and places the vessel.
source "$VORN_TEST_LIB"

start_vornweb() {
  rm -f "$work/vornweb.port"
  "$build/bin/vornweb" --listen 127.0.0.1:0 --data "$build/data" --results "$work/results" \
    --port-file "$work/vornweb.port" >"$work/vornweb.txt" 2>&1 &
  vornweb_pid=$!
  trap 'kill "$vornweb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 100); do
    [ -s "$work/vornweb.port" ] && break
    sleep 0.05
  done
  vornweb_port="$(cat "$work/vornweb.port")"
}
start_vornweb
site="http://127.0.0.1:$vornweb_port/vh"
copy_sample

key='HKCU\Software\Vornhale\Vornweb\General\Settings'
"$reg_tool" add "$key" /v ConfiguratorUrl /t REG_SZ /d "$site/Dialogs/FamilySelection.aspx" /f >/dev/null
"$reg_tool" add "$key" /v ConfiguratorResponseUrl /t REG_SZ /d "$site/TempFiles/" /f >/dev/null
run_cad $'VORN_expves\n104\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" \
  "$work/sample/ground.dxf"
expect_text "Vornhale: Select return pipe:104"
expect_no_text "Registry settings is missing"
expect_no_text "ZENTOTPX"

# A designer chooses the recommended EV-N 12 for the sample's network in vornweb's page.
id=00112233445566778899AABBCCDDEEFF
status="$(curl -s -o "$work/chosen.html" -w '%{http_code}' "$site/TempFiles/$id.xml")"
[ "$status" = 404 ] || fail "a result before the choice: $status"
curl -s -o "$work/page.html" \
  "$site/Dialogs/FamilySelection.aspx?zvsid=$id&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346"
grep -q 'name="size" value="VX-EVN:2" aria-label="EV-N 12" checked' "$work/page.html" ||
  fail "EV-N 12 is not preselected"
curl -s -o "$work/chosen.html" --data "zvsid=$id&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346&choose=VX-EVN%3a2" \
  "$site/Dialogs/FamilySelection.aspx"
grep -q "Chosen: EV-N 12" "$work/chosen.html" || fail "the choice was not confirmed"

# The published result as the local result; the dialog would add the user code.
copy_plugin_folder "$work/plugin"
mkdir -p "$work/plugin/Vornweb"
curl -s -f "$site/TempFiles/$id.xml" | sed -e 's#</device>#<UserCode>VORN7</UserCode></device>#' \
  > "$work/plugin/Vornweb/output.xml" || fail "the result cannot be fetched"
run_cad $'VORN_expves\n104\nYes\n5200,1000\nQUIT' --load "$zentivo" \
  --load "$work/plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved.dxf" "$work/sample/ground.dxf"
expect_in_order "Vornhale: Select return pipe:104" "Vornhale Zentivo plugin: Local data used." \
  "Set the pre-charge to 0.8 bar before filling." "Continue?" "ZENTOTPX" "Drawing saved to"
expect_no_text "Can not"
cmp -s "$work/plugin/Vornweb/output.qpd" "$build/data/products/VX-EVN.qpd" || fail "the database differs"
cmp -s "$work/plugin/Vornweb/output.ddq" "$build/data/products/VX-EVN.ddq" || fail "the dictionary differs"
grep -q 'Usercode="VORN7"' "$work/sample/sample.epj" || fail "the project lacks the product VORN7"
grep -q 'VORN7' "$work/saved.dxf" || fail "the saved drawing lacks the vessel"
grep -q "GET /vh/TempFiles/products/VX-EVN.ddqz 200" "$work/vornweb.txt" || fail "vornweb served no dictionary"
finish

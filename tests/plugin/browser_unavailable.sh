# The dialog without a browser: the browser object not registered in the prefix, or registered
# with its module gone. The control stays empty (and without the module there are no "browser"
# action lines), and OK still fetches the configurator's result: here the designer chooses in
# vornweb's page elsewhere, for the session whose result OK asked for, and the next OK takes the
# product.
source "$VORN_TEST_LIB"

start_vornweb
copy_sample
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"

# The session id of the result that OK asked vornweb for first.
asked_session() {
  sed -n 's#.*GET /vh/TempFiles/\([0-9A-F]\{32\}\)\.xml 404.*#\1#p' "$work/vornweb.txt" | head -n 1
}

# Not registered: the run is driven line by line, so that the choice can be made while the
# dialog is open.
mkfifo "$work/drive.scr"
within 60 cadhost "$cadhost" --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --script "$work/drive.scr" \
  --transcript "$transcript" --save "$work/saved.dxf" "$work/sample/ground.dxf" </dev/null \
  >"$work/stdout.txt" 2>"$work/stderr.txt" &
cad_pid=$!
exec 3>"$work/drive.scr"
printf 'VORN_expves\n105\nbrowser text\npress OK\nOK\n' >&3
id=""
for _ in $(seq 200); do
  id="$(asked_session)"
  [ -n "$id" ] && break
  sleep 0.05
done
[ -n "$id" ] || fail "OK did not ask vornweb for the result"
curl -s -o "$work/chosen.html" \
  --data "zvsid=$id&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346&choose=VX-EVN%3a2" \
  "$site/Dialogs/FamilySelection.aspx"
grep -q "Chosen: EV-N 12" "$work/chosen.html" || fail "the choice was not confirmed"
printf 'press OK\nYes\n5200,1000\nQUIT\n' >&3
exec 3>&-
status=0
wait "$cad_pid" || status=$?
[ "$status" -eq 0 ] || fail "cadhost exited with $status"
expect_in_order "Dialog action: browser text" "\"browser text\" is not a dialog action" "Dialog action: press OK" \
  "Error DownloadFile" "Error: No product exported." "Dialog action: press OK" \
  "Warning: Set the pre-charge to 0.70 bar before filling." "[Vornhale Zentivo plugin 2013.5.1 closed]" \
  "The product VORN2 (VX-EVN, size 2: EV-N 12, 12 l) is placed and connected" "Drawing saved to"
grep -q "GET /vh/TempFiles/$id.xml 200" "$work/vornweb.txt" || fail "the result was not fetched"
grep -q 'Usercode="VORN2"' "$work/sample/sample.epj" || fail "the project lacks the product VORN2"

# Registered, but the module is gone: the same empty control; OK asks for the result again.
mkdir -p "$work/browser"
cp "$build/host/WebBrowser.dll" "$work/browser/"
register_browser "$work/browser/WebBrowser.dll"
rm "$work/browser/WebBrowser.dll"
run_cad $'VORN_expves\n105\nbrowser text\npress OK\nOK\npress Cancel\nQUIT' --load "$zentivo" \
  --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
expect_in_order "\"browser text\" is not a dialog action" "Error DownloadFile" "Error: No product exported." \
  "Dialog action: press Cancel" "[Vornhale Zentivo plugin 2013.5.1 closed]" "Command: QUIT"
expect_no_text "ZENTOTPX"
[ "$(grep -c "GET /vh/TempFiles/[0-9A-F]*\.xml 404" "$work/vornweb.txt")" -eq 2 ] ||
  fail "OK did not ask vornweb for the result without the module"
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish

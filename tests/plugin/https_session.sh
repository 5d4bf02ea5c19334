# The whole command with every address on https: vornweb serves TLS with a certificate of the
# case's own authority, which the prefix trusts; the page shows in the dialog's browser, the
# result and the product files come over https and the vessel is placed. Then the same run
# against a certificate for another host: the browser refuses the page, OK ends the download
# with "Can't open file from internet", and nothing is placed.
source "$VORN_TEST_LIB"

make_test_authority
issue_certificate configurator "IP:127.0.0.1,DNS:localhost"
issue_certificate elsewhere "DNS:configurator.example"
copy_sample
register_browser

start_vornweb --tls-cert "$work/tls/configurator.pem" --tls-key "$work/tls/configurator.key"
[ "${site%%:*}" = https ] || fail "vornweb was not started on https"
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
display=1 run_cad $'VORN_expves\n105\nbrowser wait Choose\nbrowser click Choose\nbrowser wait Chosen\npress OK\nYes
5200,1000\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved.dxf" \
  "$work/sample/ground.dxf"
expect_in_order "Vornhale: Select return pipe:105" "Browser: $site/Dialogs/FamilySelection.aspx?zvsid=" \
  'Browser: the page shows "Choose".' 'Browser: clicked "Choose".' 'Browser: the page shows "Chosen".' \
  "ZENTOTPX" "The product VORN2 (VX-EVN, size 2: EV-N 12, 12 l) is placed and connected" "Drawing saved to"
expect_no_text "Error DownloadFile"
grep -q "<ZVProductDatabaseUrl>https://127.0.0.1:$vornweb_port/" "$work/results"/*/*.xml \
  || fail "the result does not name the product files on https"
grep -q "GET /vh/TempFiles/products/VX-EVN.ddqz 200" "$work/vornweb.txt" || fail "vornweb served no dictionary"
grep -q 'VORN2' "$work/saved.dxf" || fail "the saved drawing lacks the vessel"
stop_vornweb

# A certificate for another host: the page is refused, and so is the result.
cp "$transcript" "$work/first-transcript.txt"
copy_sample
start_vornweb --tls-cert "$work/tls/elsewhere.pem" --tls-key "$work/tls/elsewhere.key"
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
display=1 run_cad $'VORN_expves\n105\nbrowser wait does not trust\npress OK\nOK\npress Cancel\nQUIT' \
  --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved2.dxf" "$work/sample/ground.dxf"
expect_in_order "Vornhale: Select return pipe:105" 'Browser: the page shows "does not trust".' \
  "Dialog action: press OK" "Error DownloadFile: Can't open file from internet" "Error: No product exported." "Dialog action: press Cancel"
expect_no_text "is placed and connected"
expect_no_text "Choose"
if grep -q "GET /vh/" "$work/vornweb.txt"; then fail "a request passed the refused certificate"; fi
grep -q 'VORN2' "$work/saved2.dxf" && fail "a vessel was placed"
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish

# The whole command with the configurator server vornweb on loopback and the web browser object
# under a virtual display: the pick, the dialog with the waiting page and then vornweb's page for
# the network's figures, OK before the choice (nothing published yet: the dialog stays), the
# choice in the page, OK, the result and the product files from vornweb, the product registered
# under the proposed user code, the vessel placed; no session folder is left.
source "$VORN_TEST_LIB"

start_vornweb
copy_sample
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
register_browser
display=1 run_cad $'VORN_expves\n105\npress OK\nOK\nbrowser wait Choose\nbrowser click Choose
browser wait Chosen\nbrowser screenshot '"$work/page.png"$'\npress OK\nYes\n5200,1000\nQUIT' \
  --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved.dxf" "$work/sample/ground.dxf"

id="$(sed -n 's#.*FamilySelection.aspx?zvsid=\([0-9A-F]\{32\}\)&.*#\1#p' "$transcript" | head -n 1)"
[ -n "$id" ] || fail "no configurator page with a session id was opened"
expect_in_order "Vornhale: Select return pipe:105" "[Vornhale Zentivo plugin 2013.5.1]" "User code" \
  "Dialog action: press OK" "Error DownloadFile" "Error: No product exported." "Dialog action: browser wait Choose" \
  "Browser: file://$plugin/please_wait.html" \
  "Browser: $site/Dialogs/FamilySelection.aspx?zvsid=$id&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346" \
  'Browser: the page shows "Choose".' 'Browser: clicked "Choose".' 'Browser: the page shows "Chosen".' \
  "Browser: the page is in $work/page.png." "Warning: Set the pre-charge to 0.70 bar before filling." \
  "[Vornhale Zentivo plugin 2013.5.1 closed]" "ZENTOTPX" "User code of the product in the project: VORN2" \
  "The product VORN2 (VX-EVN, size 2: EV-N 12, 12 l) is placed and connected" \
  "The sizing report is saved as Z:${work//\//\\}\\sample\\ground VORN2 sizing.pdf." "Drawing saved to"
expect_no_text "Registry settings is missing"
expect_no_text "Can not"
head -c 8 "$work/page.png" | od -An -c | grep -q 'P   N   G' || fail "no screenshot of the page"

# What vornweb served: the page, the choice, the result (first not yet there), the product files.
grep -q "GET /vh/TempFiles/$id.xml 404" "$work/vornweb.txt" || fail "OK before the choice did not ask vornweb"
grep -q "POST /vh/Dialogs/FamilySelection.aspx 200" "$work/vornweb.txt" || fail "the choice was not posted"
grep -q "GET /vh/TempFiles/$id.xml 200" "$work/vornweb.txt" || fail "the result was not fetched"
grep -q "GET /vh/TempFiles/products/VX-EVN.ddqz 200" "$work/vornweb.txt" || fail "vornweb served no dictionary"
grep -q 'Usercode="VORN2"' "$work/sample/sample.epj" || fail "the project lacks the product VORN2"
grep -q 'VORN2' "$work/saved.dxf" || fail "the saved drawing lacks the vessel"
# The report beside the drawing holds the page's figures; its first page as a picture in build/.
report="$work/sample/ground VORN2 sizing.pdf"
[ -s "$report" ] || fail "no sizing report beside the drawing"
if command -v pdftotext >/dev/null; then
  pdftotext "$report" "$work/report.txt"
  for part in "EV-N 12" "VX-EVN-12" "Set the pre-charge p0 to 0.70 bar" "pa,min = 1.27 bar to pa,max = 1.87 bar" \
    "Supply temperature" "56.7346 l" "8.3 l" "2.24 %" "0.50 bar" "vornweb 1.1"; do
    grep -qF "$part" "$work/report.txt" || fail "the report lacks \"$part\""
  done
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$report" "$VORN_SOURCE_DIR/build/sizing-report-$(basename "$build")"
fi
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish

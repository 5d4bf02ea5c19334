# The configurator server is down: the browser shows its error page in the dialog; OK reports the
# failed download and "No product exported.", and the dialog stays; Cancel ends the command
# without a product, the project unchanged and no session folder left.
source "$VORN_TEST_LIB"

reserve_dead_port
site="http://127.0.0.1:$dead_port/vh"
copy_sample
cp "$work/sample/sample.epj" "$work/sample.epj.before"
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
register_browser
display=1 run_cad $'VORN_expves\n105\nbrowser wait Could not connect\nbrowser text\npress OK\nOK\nshow
press Cancel\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
expect_in_order "Browser: $site/Dialogs/FamilySelection.aspx?zvsid=" \
  "Could not connect to 127.0.0.1: Connection refused" "Dialog action: press OK" \
  "Vornhale Zentivo plugin: Error DownloadFile: Can't open file from internet" \
  $'** Vornhale Zentivo plugin **\nError: No product exported.' "Dialog action: show" '1102 edit "VORN2"' \
  "Dialog action: press Cancel" "[Vornhale Zentivo plugin 2013.5.1 closed]" "Command: QUIT"
expect_no_text "ZENTOTPX"
cmp -s "$work/sample/sample.epj" "$work/sample.epj.before" || fail "the project changed"
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish

# The configurator server is down: the browser shows its error page in the dialog, in words, with
# Retry; OK reports the
# failed download and "No product exported.", and the dialog stays; Cancel ends the command
# without a product, the project unchanged and no session folder left.
source "$VORN_TEST_LIB"

reserve_dead_port
site="http://127.0.0.1:$dead_port/vh"
copy_sample
cp "$work/sample/sample.epj" "$work/sample.epj.before"
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
register_browser
display=1 run_cad $'VORN_expves\n105\nbrowser wait Could not connect\nbrowser text\nbrowser click Retry
browser wait Could not connect\npress OK\nOK\nshow
press Cancel\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
# The page says in words what failed where, with a Retry that tries the address again.
expect_in_order "Browser: $site/Dialogs/FamilySelection.aspx?zvsid=" "The configurator cannot be reached" \
  "The configurator could not be reached at 127.0.0.1, port $dead_port: nothing answered there." \
  "Could not connect to 127.0.0.1: Connection refused" "Dialog action: browser click Retry" \
  "Browser: $site/Dialogs/FamilySelection.aspx?zvsid=" 'Browser: clicked "Retry".' \
  'Browser: the page shows "Could not connect".' "Dialog action: press OK" \
  "Vornhale Zentivo plugin: Error DownloadFile: Can't open file from internet" \
  $'** Vornhale Zentivo plugin **\nError: No product exported.' "Dialog action: show" '1102 edit "VORN2"' \
  "Dialog action: press Cancel" "[Vornhale Zentivo plugin 2013.5.1 closed]" "Command: QUIT"
expect_no_text "ZENTOTPX"
cmp -s "$work/sample/sample.epj" "$work/sample.epj.before" || fail "the project changed"
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish
